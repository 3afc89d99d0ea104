// The installer application component: names InstallerMain as the program's main function.
#pragma once

#include "Framework/Application.h"

class VaveZudovaziVudirerUra : public Application {};

// The installer's main function.
int InstallerMain(int argc, char** argv);

void InstallerAppStartHook();
void InstallerAppExitHook();

ZAZA_MODULE_HOOKS(InstallerAppComponent, InstallerAppStartHook, InstallerAppExitHook)
