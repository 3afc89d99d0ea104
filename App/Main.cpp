// The installer's main translation unit: it names every component, in registration order, before
// any other translation unit does.
#include "Framework/SearchPaths.h"
#include "App/InstallerApp.h"
