#include "Platform/Windows.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <string>

#include "Platform/Unix/Crt.h"
#include "Platform/Unix/Utf8.h"

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (pathName == nullptr || *pathName == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (::mkdir(pathName, 0777) == 0) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  // Windows says "path not found" for a missing parent, not "file not found".
  if (errno == ENOENT) {
    SetLastError(ERROR_PATH_NOT_FOUND);
  } else {
    platform::SetLastErrorFromErrno();
  }
  return FALSE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = platform::ToUtf8(fileName);
  struct stat st;
  bool regular = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR);
  int error = platform::DeleteFileNoFollow(path.c_str());
  if (error == 0) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  // A writable file refused with EACCES is one that somebody holds open.
  SetLastError(error == EACCES && regular ? ERROR_SHARING_VIOLATION
                                          : platform::Win32ErrorFromErrno(error));
  return FALSE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  std::string path = platform::ToUtf8(fileName);
  struct stat st;
  if (fileName == nullptr || ::stat(path.c_str(), &st) != 0) {
    SetLastError(fileName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  if (::chmod(path.c_str(), mode) != 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  std::string path = platform::ToUtf8(fileName);
  struct stat st;
  if (fileName == nullptr || ::lstat(path.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISLNK(st.st_mode)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  struct stat target;
  if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else if ((st.st_mode & S_IWUSR) == 0 && !S_ISLNK(st.st_mode)) {
    attributes |= FILE_ATTRIBUTE_READONLY;
  }
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}
