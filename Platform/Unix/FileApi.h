// Files and directories.
#pragma once

#include "Platform/Unix/Types.h"

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Creates one directory (no parents). Fails with ERROR_ALREADY_EXISTS when the name exists,
// whatever it is, and with ERROR_PATH_NOT_FOUND when a parent is missing.
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))

// Deletes a file, or a link as the link. A directory, a read-only file and a file another
// opener holds without delete sharing are refused (ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION).
BOOL DeleteFileW(LPCWSTR fileName);
// Only the read-only bit has a home here: it is the owner's write permission.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
DWORD GetFileAttributesW(LPCWSTR fileName);
