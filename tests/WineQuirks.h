// The places where Wine, which runs the Windows build's tests here, is known to behave unlike
// Windows. Each answer is true only when the test runs under Wine; a test that meets one of
// these asks here rather than deciding for itself.
#pragma once

#include "tests/Support/Wine.h"

namespace winequirks {

// WideCharToMultiByte to UTF-8 accepts a default character and the "used" flag; Windows refuses
// them with ERROR_INVALID_PARAMETER.
inline bool Utf8TakesDefaultChar() { return testsupport::RunningUnderWine(); }

// MessageBoxA with no display to show it on returns -1 at once and writes nothing anywhere;
// Windows always has a desktop and waits for the answer.
inline bool MessageBoxWithoutDisplayFailsAtOnce() { return testsupport::RunningUnderWine(); }

// GetModuleFileNameW into too small a buffer fills it without a terminating NUL (as Windows XP
// did); Windows since Vista truncates the name to leave room for the NUL.
inline bool TruncatedModuleNameHasNoNul() { return testsupport::RunningUnderWine(); }

// The read-only attribute is only the file's Unix write permission, and opening is left to the
// host: a process with root rights opens a read-only file for writing. Windows refuses
// (ERROR_ACCESS_DENIED). Deletion does check the attribute.
inline bool ReadOnlyOpensForWritingAsRoot() { return testsupport::RunningUnderWine(); }

// FindFirstStreamW fails (ERROR_HANDLE_EOF) even for a file's own data stream; Windows lists
// "::$DATA".
inline bool AlternateStreamsAlwaysFail() { return testsupport::RunningUnderWine(); }

// Short (8.3) names carry a hash ("ZAZA~5AA"); Windows derives them from the long name
// ("ZAZAZI~1"). Both are free of blanks and name the same file.
inline bool HashedShortNames() { return testsupport::RunningUnderWine(); }

// A priority class given to CreateProcess is ignored (the child runs at normal priority);
// SetPriorityClass afterwards works as on Windows.
inline bool CreationPriorityIgnored() { return testsupport::RunningUnderWine(); }

// No link can be made from inside: FSCTL_SET_REPARSE_POINT fails (ERROR_NOT_SUPPORTED) and
// CreateSymbolicLinkW reports success but makes nothing. A link made on the host is shown as a
// link, one to a folder as a reparse point.
inline bool LinksAreMadeOnlyByTheHost() { return testsupport::RunningUnderWine(); }

// Opening a link itself (FILE_OPEN_REPARSE_POINT) opens what it names, and a delete through that
// handle deletes the target: no link can be deleted as itself, so removal refuses and keeps it.
inline bool LinksOpenAsTheirTarget() { return testsupport::RunningUnderWine(); }

}  // namespace winequirks
