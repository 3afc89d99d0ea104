// Files and directories.
//
// Paths are UTF-8 on disk; wide paths are converted. The read-only attribute is the absence of
// the owner's write bit, and is honoured as Windows does: such a file cannot be opened for
// writing or deleted until the attribute is cleared. Of the sharing modes only delete sharing
// is kept: a file opened without FILE_SHARE_DELETE holds a shared lock that DeleteFileW respects.
#pragma once

#include "Platform/Unix/Types.h"

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef LONG* PLONG;

// Only its presence matters here: I/O is synchronous.
typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
// Not a Windows attribute: set by the 7-Zip codec library on items made on Unix, whose mode
// then sits in the high 16 bits of the attribute value.
#define FILE_ATTRIBUTE_UNIX_EXTENSION 0x00008000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))
#define INVALID_FILE_SIZE (static_cast<DWORD>(0xFFFFFFFF))
#define INVALID_SET_FILE_POINTER (static_cast<DWORD>(-1))
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define ERROR_NEGATIVE_SEEK 131L

// Creates one directory (no parents). Fails with ERROR_ALREADY_EXISTS when the name exists,
// whatever it is, and with ERROR_PATH_NOT_FOUND when a parent is missing.
BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
// A directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS (ERROR_ACCESS_DENIED), as on
// Windows. CREATE_ALWAYS and OPEN_ALWAYS leave ERROR_ALREADY_EXISTS when the file was there.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
              LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED overlapped);
// Writes what the system holds of the file to the disk (fsync).
BOOL FlushFileBuffers(HANDLE file);
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);
// The creation time cannot be set here and is ignored.
BOOL SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime);
DWORD GetFileAttributesW(LPCWSTR fileName);
// With FILE_ATTRIBUTE_UNIX_EXTENSION the permission bits in the high 16 bits become the mode
// (set-id, sticky, group- and world-write bits dropped; a directory keeps its owner's rwx so
// items can land in it).
// Read-only then clears every write bit of a file; without a Unix mode its absence gives the
// owner the write bit back. Directories ignore read-only, as on Windows.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes);
// Deletes a file, or a link as the link. A directory, a read-only file and a file another
// opener holds without delete sharing are refused (ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION).
BOOL DeleteFileW(LPCWSTR fileName);
// Deletes an empty directory, or a link to a directory as the link (as `_rmdir` does).
BOOL RemoveDirectoryW(LPCWSTR pathName);
// Bytes free to this user, the size and the free bytes of the file system holding the directory.
BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes);

namespace platform {
// Between FILETIME (100 ns since 1601) and Unix seconds + nanoseconds.
FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds);
void UnixFromFileTime(const FILETIME& time, int64_t& seconds, long& nanoseconds);
}  // namespace platform
