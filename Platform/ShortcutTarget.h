// What a shortcut made by the installer points at.
#pragma once

#include <string>

namespace platform {

// The target path of the shortcut file `link` (paths in UTF-8): Windows reads
// the shell link, elsewhere the symbolic link. False when `link` is no shortcut or unreadable.
bool ReadShortcutTarget(const std::string& link, std::string& target);

// Makes the shortcut file `link` pointing at `target`, as the installer's toolkit does (a shell
// link on Windows, a symbolic link elsewhere). Used by tests and tools.
bool CreateShortcut(const std::string& link, const std::string& target);

}  // namespace platform
