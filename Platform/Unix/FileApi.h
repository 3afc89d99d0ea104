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
