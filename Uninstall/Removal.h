// Removal of what "Uninstall.xml" lists below the installation directory.
#pragma once

#include <string>

// Errno values (as the Windows runtime numbers them) that the removal treats specially.
constexpr int kErrorMissing = 2;          // ENOENT: a missing item counts as removed
constexpr int kErrorAccess = 13;          // EACCES: held open or read-only
constexpr int kErrorOtherFileSystem = 18; // EXDEV: a mount point or junction in the tree
constexpr int kErrorTooLong = 38;         // ENAMETOOLONG
constexpr int kErrorNotEmpty = 41;        // ENOTEMPTY

// Why a removal did not complete, for the sentence the user reads.
enum class RemovalProblem {
  kNone,
  kListUnreadable,   // "Uninstall.xml" missing or unreadable
  kListTooLarge,     // beyond the list's size or line bounds
  kRefusedEntry,     // a listed name reaching outside the installation folder
  kInUse,            // held open by a program, or read-only
  kTooLong,          // a name the file system refuses as too long
  kOtherFileSystem,  // a folder of another file system mounted inside
  kOther,
};

struct RemovalOutcome {
  RemovalProblem problem = RemovalProblem::kNone;
  // The item the problem is about (a name from the list or inside a listed folder).
  std::string item;
  int code = 0;
};

// Reads the list in the installation directory (named in UTF-8, as the list names its items)
// and removes the listed directories, then the listed files. True when every listed item is gone
// or was missing; otherwise `outcome` (when given) names the first problem met.
bool RemoveListedContent(std::string installDir, RemovalOutcome* outcome = nullptr);

// The progress line for a failed removal with runtime errno `code` naming `name`; empty for
// codes that have no line.
std::string RemoveErrorLine(int code, const std::string& name);

// A name from the list that may be joined to the installation directory: one plain path
// component, never empty, ".", "..", absolute or carrying a drive or stream prefix.
bool IsPlainName(const std::string& name);
