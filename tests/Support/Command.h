// Runs a command line through the system's command interpreter (sh here, cmd on Windows) and
// waits for it. Used by tools and tests, not by the shipped programs.
#pragma once

namespace testsupport {

// The command's exit status, or -1 when it could not be run or did not exit normally.
int RunShellCommand(const char* commandLine);

// Sets a variable of this process's environment (inherited by commands it runs); a null value
// removes it.
void SetEnvironment(const char* name, const char* value);

}  // namespace testsupport
