// The uninstaller's entry. A plain main on every platform: the Windows GUI-subsystem build
// reaches it through the runtime's startup code, and the program reads no arguments anyway.
#include "Uninstall/UninstallFlow.h"

int main() {
  MarkCompatibilityHandled();
  RunUninstall();
  return 0;
}
