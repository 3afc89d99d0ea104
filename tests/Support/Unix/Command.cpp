/*
 * Runs a command line through std::system and sets or removes environment variables with the POSIX
 * calls.
 */
#include "tests/Support/Command.h"

#include <sys/wait.h>

#include <cstdlib>

namespace testsupport {

int RunShellCommand(const char* commandLine) {
  int status = std::system(commandLine);
  // The result is -1 when the shell could not run or the child did not exit normally, for example
  // when a signal ended it.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void SetEnvironment(const char* name, const char* value) {
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

}  // namespace testsupport
