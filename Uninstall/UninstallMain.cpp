// The uninstaller's entry. A plain main on every platform: the Windows GUI-subsystem build
// reaches it through the runtime's startup code. "/S" runs it silently.
#include <string>
#include <vector>

#include "Uninstall/UninstallFlow.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  MarkCompatibilityHandled();
  return RunUninstall(ParseUninstallArguments(arguments));
}
