// Removal of what "Uninstall.xml" lists below the installation directory.
#pragma once

#include <string>

// Errno values (as the Windows runtime numbers them) that the removal treats specially.
constexpr int kErrorMissing = 2;     // ENOENT: a missing item counts as removed
constexpr int kErrorAccess = 13;     // EACCES: held open or read-only
constexpr int kErrorNotEmpty = 41;   // ENOTEMPTY
constexpr int kErrorTooLong = 38;    // ENAMETOOLONG: the path does not fit the path buffer

// Size of the path buffers, terminating NUL included: longer paths are refused with a line.
constexpr size_t kPathBufferSize = 260;

// Reads the list in the installation directory and removes the listed directories, then the
// listed files. True when every listed item is gone or was missing.
bool RemoveListedContent(std::string installDir);

// Empties the directory that `pattern` (directory, separator, "*") searches, without removing
// the directory itself. Returns kErrorMissing when nothing failed, otherwise the code of the
// last failed removal at this level. Links are removed as links, never followed.
int RemoveTree(std::string pattern);

// Prints the line for the current errno value (naming `name`) and returns the value.
int ReportRemoveError(const std::string& name);

// A name from the list that may be joined to the installation directory: one plain path
// component, never empty, ".", "..", absolute or carrying a drive or stream prefix.
bool IsPlainName(const std::string& name);
