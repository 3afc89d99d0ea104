/*
 * Gives the program InstallerMain as its main function and owns the application object from the
 * start hook to the exit hook.
 */
#include "App/InstallerApp.h"

namespace {
Application* application = nullptr;
}

void InstallerAppStartHook() {
  SetMainFunction(InstallerMain);
  application = new VaveZudovaziVudirerUra;
}

void InstallerAppExitHook() {
  delete application;
  application = nullptr;
}
