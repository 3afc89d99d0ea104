#include "Platform/Windows.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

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
