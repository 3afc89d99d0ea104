// The Windows C runtime's directory search, directory removal and errno numbering.
//
// Windows removal semantics are kept: `remove` refuses directories, read-only files and files
// another opener holds without delete sharing (EACCES); `_rmdir` removes a directory link as a
// link. Files opened through `_sopen_s` deny deletion to others as they do on Windows.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Platform/Unix/Types.h"

typedef int errno_t;
typedef int64_t __time64_t;
typedef uint32_t _fsize_t;

#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

struct _finddata64i32_t {
  unsigned attrib;
  __time64_t time_create;
  __time64_t time_access;
  __time64_t time_write;
  _fsize_t size;
  char name[260];
};

// Share modes and open flags of `_sopen_s`.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
#define _O_RDONLY 0x0000
#define _O_WRONLY 0x0001
#define _O_RDWR 0x0002
#define _O_CREAT 0x0100
#define _O_TRUNC 0x0200
#define _O_BINARY 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

// Searches a directory: the pattern's last component may hold '*' and '?' (matched without
// regard to case); the other components name the directory. "." and ".." come first, as on
// NTFS. Returns -1 and sets errno (ENOENT when nothing matches) on failure.
intptr_t _findfirst64i32(const char* pattern, _finddata64i32_t* data);
int _findnext64i32(intptr_t handle, _finddata64i32_t* data);
int _findclose(intptr_t handle);
int _rmdir(const char* path);
// The calling thread's errno in the Windows runtime's numbering (ENOTEMPTY is 41 there).
errno_t _get_errno(int* value);
errno_t _sopen_s(int* fd, const char* path, int openFlag, int shareFlag, int permission);
int _close(int fd);

// `remove` keeps its standard declaration from <cstdio>. Every program linked with the platform
// library is linked with --wrap=remove, so the calls in the program's own code reach the
// Windows behaviour above, while shared libraries (the C++ library's std::filesystem, the
// toolkit) keep the POSIX one.

namespace platform {
// The Windows runtime's errno number for a POSIX errno value.
int CrtErrnoFromErrno(int error);
// Deletes one file without following a final link, as DeleteFile does on Windows; returns 0 or
// the POSIX errno of the refusal (EACCES for a read-only, held-open or directory entry).
int DeleteFileNoFollow(const char* path);
}  // namespace platform
