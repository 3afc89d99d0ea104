#include "Platform/Command.h"

#include <windows.h>

#include <cstdlib>

namespace platform {

int RunShellCommand(const char* commandLine) { return std::system(commandLine); }

void SetEnvironment(const char* name, const char* value) {
  // Both copies: the C runtime's (getenv) and the process's (inherited by children).
  _putenv_s(name, value != nullptr ? value : "");
  SetEnvironmentVariableA(name, value);
}

}  // namespace platform
