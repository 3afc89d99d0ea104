// The uninstaller's entry. A plain main on every platform: the Windows GUI-subsystem build
// reaches it through the runtime's startup code. "/S" runs it silently.
#include "Platform/ProgramArguments.h"
#include "Uninstall/UninstallFlow.h"

int main(int argc, char** argv) {
  MarkCompatibilityHandled();
  return RunUninstall(ParseUninstallArguments(platform::ProgramArguments(argc, argv)));
}
