// Runs a command line through the system's command interpreter (sh here, cmd on Windows) and
// waits for it. Used by tools and tests, not by the shipped programs.
#pragma once

#include <filesystem>

namespace testsupport {

// The command's exit status, or -1 when it could not be run or did not exit normally. The line
// is UTF-8.
int RunShellCommand(const char* commandLine);

// Sets a variable of this process's environment (inherited by commands it runs); a null value
// removes it.
void SetEnvironment(const char* name, const char* value);

// The home folder of this process and of the programs it starts: HOME and the configuration and
// data folders below it (the registry store, shortcuts, the product's start log).
inline void UseHome(const std::filesystem::path& home) {
  SetEnvironment("HOME", home.string().c_str());
  SetEnvironment("XDG_CONFIG_HOME", (home / ".config").string().c_str());
  SetEnvironment("XDG_DATA_HOME", (home / ".local/share").string().c_str());
}

}  // namespace testsupport
