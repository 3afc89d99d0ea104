// The installer application component: names InstallerMain as the program's main function.
#pragma once

#include "Framework/Application.h"

class VaveZudovaziVudirerUra : public Application {};

// The installer's main function: 0 after the windows closed, kRunningInstanceStatus when the
// product is running, kMissingWindowStatus when a window document is missing or broken.
int InstallerMain(int argc, char** argv);

constexpr int kRunningInstanceStatus = -1;
constexpr int kMissingWindowStatus = 2;

void InstallerAppStartHook();
void InstallerAppExitHook();

ZAZA_MODULE_HOOKS(InstallerAppComponent, InstallerAppStartHook, InstallerAppExitHook)
