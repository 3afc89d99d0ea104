#include "App/InstallerApp.h"

int InstallerMain(int, char**) { return 0; }
