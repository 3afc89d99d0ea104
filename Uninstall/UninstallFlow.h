// One uninstall run: the compatibility record, the registry record of the installation, the
// removal, the shortcuts and the program's own deletion.
#pragma once

#include <cstdint>
#include <string>

// Marks the running program as handled in the Program Compatibility Assistant's list, when
// that list exists. True when the value was written.
bool MarkCompatibilityHandled();

// One REG_SZ value under HKEY_CURRENT_USER; empty for any other type or any failure.
std::string ReadUserRegistryString(const std::string& keyPath, const std::string& valueName);

// An installation directory that must never be the base of a removal: blank, or the root of a
// drive, share or file system.
bool IsRootOrBlank(const std::string& installDir);

void RunUninstall();

void DeleteShortcut(const std::string& path);

// Has the command interpreter named by COMSPEC delete the program file after the program has
// ended. 0, or the last-error code when the interpreter cannot be started.
uint32_t ScheduleSelfDelete();
