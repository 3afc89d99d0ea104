// One uninstall run: the compatibility record, the installation it belongs to, the question,
// the removal, the record and shortcuts of that installation, the answer, and the program's
// own deletion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Exit statuses of a run.
constexpr int kUninstallRemoved = 0;
constexpr int kUninstallFailed = 1;
constexpr int kUninstallProductRunning = 2;
constexpr int kUninstallDeclined = 3;
constexpr int kUninstallNothingFound = 4;

struct UninstallOptions {
  // "/S": no question and no box; the exit status and a line on standard error answer.
  bool silent = false;
};

// Reads the command line: "/S" (any letter case) asks for a silent run; anything else is
// ignored, as a start-menu shortcut passes nothing.
UninstallOptions ParseUninstallArguments(const std::vector<std::string>& arguments);

// Marks the running program as handled in the Program Compatibility Assistant's list, when
// that list exists. True when the value was written.
bool MarkCompatibilityHandled();

// Paths and texts here are UTF-8, converted to wide text for every system call: on Windows a
// folder named outside the ANSI code page is reached as well.

// One REG_SZ value under HKEY_CURRENT_USER; empty for any other type or any failure.
std::string ReadUserRegistryString(const std::string& keyPath, const std::string& valueName);

// An installation directory that must never be the base of a removal: blank, or the root of a
// drive, share or file system.
bool IsRootOrBlank(const std::string& installDir);

// Whether the product runs: a process holds its instance key ("ZazaZivezuva", the shared
// memory the installer also looks for).
bool ProductIsRunning();

// The whole run; returns the exit status.
int RunUninstall(const UninstallOptions& options);

void DeleteShortcut(const std::string& path);

// Has the command interpreter named by COMSPEC delete the program file after the program has
// ended, and then `folder` when that is empty. 0, or the last-error code when the interpreter
// cannot be started.
uint32_t ScheduleSelfDelete(const std::string& folder);
