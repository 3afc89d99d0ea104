#include "tests/Support/Command.h"

#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

#include <cstdlib>
#include <string>

namespace testsupport {

int RunShellCommand(const char* commandLine) {
  // system() hands the line to "cmd /c", which drops the first and the last quote of a line that
  // starts with one ("\"a b.exe\" > \"out\"" would lose both ends): one more pair keeps it whole.
  // The line is UTF-8 and goes to the interpreter as wide text: the narrow system() would read it
  // in the ANSI code page and lose the paths outside it.
  std::wstring line = L"\"" + platform::ToWide(commandLine) + L"\"";
  return _wsystem(line.c_str());
}

void SetEnvironment(const char* name, const char* value) {
  // Both copies: the C runtime's (getenv) and the process's (inherited by children).
  _putenv_s(name, value != nullptr ? value : "");
  SetEnvironmentVariableA(name, value);
}

}  // namespace testsupport
