// Helpers shared by the file and find functions. Internal to Platform/Unix.
#pragma once

#include "Platform/Windows.h"

#include <sys/stat.h>

#include <string>

namespace platform {

// The UTF-8 form of a wide path; false (ERROR_PATH_NOT_FOUND) for a null or empty one.
bool NativePath(LPCWSTR path, std::string& native);
// lstat, then the target's status for a symbolic link (kept when the link dangles).
bool StatEntry(const std::string& native, struct stat& status, bool& isLink);
// Windows attributes for an entry; a symbolic link reports its target's kind plus the
// reparse-point bit.
DWORD AttributesFromStat(const struct stat& status, bool isLink);
// Sets the last error for a failed path operation: a missing entry is "file not found" when its
// parent directory exists and "path not found" otherwise, as Windows tells them apart.
void SetLastErrorForPath(const std::string& native, int error);

}  // namespace platform
