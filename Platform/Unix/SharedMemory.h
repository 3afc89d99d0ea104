// Named shared memory, as far as the system asks about it: whether another process holds a
// segment under a name. The names are the native keys Qt's QSharedMemory gives its segments.
#pragma once

#include "Platform/Unix/Types.h"

#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

// Opens the segment a process created under `name` and still holds attached: Qt's System V
// segment keyed by the file of that name in the temporary folder (TMPDIR, else /tmp). Null
// with ERROR_FILE_NOT_FOUND when there is none. The handle only answers that question.
HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
