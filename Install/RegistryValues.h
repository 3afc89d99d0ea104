// The installation record in the user's registry, and the shortcuts that make the product
// reachable. Key paths name their hive first: "HKEY_CURRENT_USER\Software\Zaza Zivezuva".
#pragma once

#include <string>

// The value as UTF-8 in `out`; true when it is non-empty. A missing key or value gives false.
bool ReadRegistryValue(const std::string& keyPath, const std::string& name, std::string& out);

// Stores `value` (UTF-8) as a string value, creating the key when needed.
bool WriteRegistryValue(const std::string& keyPath, const std::string& name,
                        const std::string& value);

// Where the two helpers below put their links.
std::string DesktopShortcutPath();
std::string StartMenuShortcutPath(const std::string& linkName);

// "<desktop>/ZazaZivezuva.lnk" pointing at `target`; the link path goes to `link` first. An
// existing link at that path is replaced, so a reinstall points at the new installation.
bool CreateDesktopShortcut(const std::string& target, std::string& link);

// "<start menu programs>/Zaza Zivezuva/<linkName>" pointing at `target`; the folder is created
// with its parents. The link path goes to `link` first.
bool CreateStartMenuShortcut(const std::string& target, const std::string& linkName,
                             std::string& link);

// Starts `exe` (UTF-8, named as the program; the command line is the path alone, quoted) in
// `dir` without waiting. A path that does not fit the platform's path buffers is not started;
// the line says so.
bool LaunchProduct(const std::string& exe, const std::string& dir);
