/*
 * Implements the Windows file calls on POSIX descriptors. Wide paths become UTF-8 through
 * NativePath, CreateFileW opens a descriptor and registers it as a FileObject in the handle table,
 * and every handle-based call gets the descriptor back through FileDescriptor before acting on it.
 * Failures become Windows last-error codes, with SetLastErrorForPath telling a missing file from a
 * missing parent. AttributesFromStat and FileTimeFromUnix turn stat results into Windows
 * attributes and FILETIME values, and the find functions use them too. Of the sharing modes only
 * delete sharing is kept, as a shared flock on regular files.
 */
#include "Platform/Unix/FileApi.h"
#include "Platform/Unix/Crt.h"
#include "Platform/Unix/FileSupport.h"
#include "Platform/TextConvert.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform {
namespace {

constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in FILETIME units

// Owns one descriptor. fd becomes -1 once Close has released it, so the destructor that runs after
// CloseHandle does not close it a second time.
class FileObject : public KernelObject {
 public:
  explicit FileObject(int descriptor) : fd(descriptor) {}
  ~FileObject() override {
    if (fd >= 0) ::close(fd);
  }
  bool Close() override {
    // fd is cleared before close() runs, so the descriptor is never handed to close() twice, even
    // when close() fails; an EINTR failure is not reported.
    int descriptor = fd;
    fd = -1;
    if (::close(descriptor) != 0 && errno != EINTR) {
      SetLastErrorFromErrno();
      return false;
    }
    return true;
  }
  int fd;
};

// Retries an open() that a signal interrupted. Mode 0666 only matters when O_CREAT makes a new
// file, and the process umask narrows it further.
int OpenRetrying(const std::string& native, int flags) {
  int fd;
  do {
    fd = ::open(native.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Gives -1 and ERROR_INVALID_HANDLE both for an unknown handle and for a handle naming another
// kind of object, because the cast in HandleObject then yields null.
int FileDescriptor(HANDLE handle) {
  auto* file = HandleObject<FileObject>(handle);
  if (file == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return file != nullptr ? file->fd : -1;
}

bool IsReadOnly(const struct stat& status) {
  // Directories never count as read-only. A file is read-only when its owner write bit is clear,
  // whatever its group and other bits are.
  return !S_ISDIR(status.st_mode) && (status.st_mode & S_IWUSR) == 0;
}

}  // namespace

bool NativePath(LPCWSTR path, std::string& native) {
  // Cleared first, so a failed call leaves native empty.
  native.clear();
  if (path == nullptr || *path == L'\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  native = platform::ToNarrow(path);
  return true;
}

bool StatEntry(const std::string& native, struct stat& status, bool& isLink) {
  // When lstat fails, errno is left for the caller, which passes it to SetLastErrorForPath.
  if (::lstat(native.c_str(), &status) != 0) return false;
  isLink = S_ISLNK(status.st_mode);
  struct stat target;
  // A dangling link fails stat(), so the link's own lstat status is kept while isLink stays true.
  if (isLink && ::stat(native.c_str(), &target) == 0) status = target;
  return true;
}

DWORD AttributesFromStat(const struct stat& status, bool isLink) {
  DWORD attributes = S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (IsReadOnly(status) && !isLink) attributes |= FILE_ATTRIBUTE_READONLY;
  if (isLink) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  // A plain writable file sets no bit and reports FILE_ATTRIBUTE_NORMAL. A link to a directory
  // reports DIRECTORY|REPARSE_POINT and never READONLY.
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

void SetLastErrorForPath(const std::string& native, int error) {
  if (error == ENOENT) {
    std::string parent = native;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    size_t slash = parent.rfind('/');
    // Trailing slashes are stripped first, then the last component is cut off: "a/b/" gives "a",
    // "/c" gives "/", and "c" gives ".".
    parent = slash == std::string::npos ? "." : slash == 0 ? "/" : parent.substr(0, slash);
    struct stat status;
    // stat() follows links, so a link to a directory counts as an existing parent.
    bool parentIsDirectory = ::stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    SetLastError(parentIsDirectory ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  } else if (error == ENOTDIR) {
    SetLastError(ERROR_PATH_NOT_FOUND);
  } else {
    SetLastError(Win32ErrorFromErrno(error));
  }
}

FILETIME FileTimeFromUnix(int64_t seconds, long nanoseconds) {
  // Example: 1 second and 250 ns gives 10000000 + 2 + kFileTimeUnixEpoch. The remainder under 100
  // ns is dropped.
  int64_t value = seconds * 10000000LL + nanoseconds / 100 + kFileTimeUnixEpoch;
  // Times before 1601 are clamped to 0, because FILETIME is unsigned.
  if (value < 0) value = 0;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(value));
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(value) >> 32);
  return time;
}

void UnixFromFileTime(const FILETIME& time, int64_t& seconds, long& nanoseconds) {
  int64_t value = static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                       time.dwLowDateTime) -
                  kFileTimeUnixEpoch;
  seconds = value / 10000000LL;
  int64_t rest = value % 10000000LL;
  // Turns truncating division into floor division for times before 1970. Example: a value one tick
  // below the epoch gives -1, so seconds becomes -1 and nanoseconds 999999900 instead of 0 and
  // -100.
  if (rest < 0) {
    rest += 10000000LL;
    --seconds;
  }
  nanoseconds = static_cast<long>(rest * 100);
}

}  // namespace platform

using platform::NativePath;
using platform::SetLastErrorForPath;

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  if (pathName == nullptr || *pathName == '\0') {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The requested mode 0777 is narrowed by the process umask.
  if (::mkdir(pathName, 0777) == 0) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  // Windows says "path not found" for a missing parent, not "file not found".
  if (errno == ENOENT) {
    SetLastError(ERROR_PATH_NOT_FOUND);
  } else {
    SetLastErrorForPath(pathName, errno);
  }
  return FALSE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes) {
  std::string native;
  if (!NativePath(pathName, native)) return FALSE;
  return CreateDirectoryA(native.c_str(), securityAttributes);
}

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
  std::string native;
  if (!NativePath(fileName, native)) return INVALID_HANDLE_VALUE;
  int flags = O_CLOEXEC;
  bool reading = (desiredAccess & GENERIC_READ) != 0;
  bool writing = (desiredAccess & GENERIC_WRITE) != 0;
  // When neither GENERIC bit is set, the file opens read-only.
  flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
  switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING: flags |= O_TRUNC; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // A new file needs no checks: creating it exclusively first also spares a lookup.
  int fd = -1;
  if (flags & O_CREAT) {
    // Example: OPEN_ALWAYS on an existing file fails here with EEXIST and falls through to the
    // stat path below, so existed can be set. CREATE_NEW on a missing name succeeds here and skips
    // that path.
    fd = platform::OpenRetrying(native, flags | O_EXCL);
    if (fd < 0 && errno != EEXIST) {
      // A missing parent is "path not found" whatever Windows finds of the rest.
      if (errno == ENOENT) {
        SetLastError(ERROR_PATH_NOT_FOUND);
      } else {
        SetLastErrorForPath(native, errno);
      }
      return INVALID_HANDLE_VALUE;
    }
  }
  struct stat before;
  bool existed = false;
  if (fd < 0) {
    // stat() follows links, so the checks below apply to a link's target.
    existed = ::stat(native.c_str(), &before) == 0;
    if (existed) {
      if (S_ISDIR(before.st_mode) && (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
      if (writing && platform::IsReadOnly(before)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
      }
      if (creationDisposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      // A directory cannot be opened for writing, so the access mode is dropped to read-only.
      if (S_ISDIR(before.st_mode)) flags = (flags & ~(O_WRONLY | O_RDWR)) | O_RDONLY;
    }
    fd = platform::OpenRetrying(native, flags);
    if (fd < 0) {
      // This is reached when O_EXCL finds the name taken but stat() cannot follow it, as with a
      // dangling link under CREATE_NEW.
      if (errno == EEXIST) {
        SetLastError(ERROR_FILE_EXISTS);
      } else {
        SetLastErrorForPath(native, errno);
      }
      return INVALID_HANDLE_VALUE;
    }
  }
  // Without delete sharing the file may not be deleted while open: DeleteFileW honours the lock.
  bool regular = !existed || S_ISREG(before.st_mode);
  if ((shareMode & FILE_SHARE_DELETE) == 0 && regular) {
    ::flock(fd, LOCK_SH | LOCK_NB);
  }
  HANDLE handle = platform::RegisterHandle(std::make_unique<platform::FileObject>(fd));
  // Example: OPEN_ALWAYS on an existing file succeeds but leaves ERROR_ALREADY_EXISTS, and
  // OPEN_EXISTING leaves ERROR_SUCCESS.
  bool reportExisting = existed && (creationDisposition == CREATE_ALWAYS ||
                                    creationDisposition == OPEN_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED) {
  if (bytesRead != nullptr) *bytesRead = 0;
  int fd = platform::FileDescriptor(file);
  if (fd < 0) return FALSE;
  // Capped at SSIZE_MAX, the largest count read() is defined for.
  size_t wanted = std::min<size_t>(bytesToRead, SSIZE_MAX);
  ssize_t count;
  do {
    count = ::read(fd, buffer, wanted);
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  // At end of file, count is 0 and the call still returns TRUE.
  if (bytesRead != nullptr) *bytesRead = static_cast<DWORD>(count);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED) {
  if (bytesWritten != nullptr) *bytesWritten = 0;
  int fd = platform::FileDescriptor(file);
  if (fd < 0) return FALSE;
  // Windows writes a file's whole buffer or fails; write(2) may stop short.
  auto data = static_cast<const char*>(buffer);
  DWORD done = 0;
  // Example: for 300 bytes, if write() takes 100, the next pass writes the other 200 from data +
  // 100.
  while (done < bytesToWrite) {
    ssize_t count = ::write(fd, data + done, bytesToWrite - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      platform::SetLastErrorFromErrno();
      // On failure the bytes already written are still reported.
      if (bytesWritten != nullptr) *bytesWritten = done;
      return FALSE;
    }
    if (count == 0) break;
    done += static_cast<DWORD>(count);
  }
  if (bytesWritten != nullptr) *bytesWritten = done;
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  int fd = platform::FileDescriptor(file);
  if (fd < 0) return FALSE;
  if (::fsync(fd) != 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh,
                     DWORD moveMethod) {
  int fd = platform::FileDescriptor(file);
  if (fd < 0) return INVALID_SET_FILE_POINTER;
  // With a high part, the two halves form one signed 64-bit offset: a high part of 1 and a low
  // part of 0x10 give 0x100000010. Without one, distanceToMove is sign-extended, so -5 moves back
  // 5 bytes.
  int64_t offset = distanceToMoveHigh != nullptr
                       ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(
                                                   *distanceToMoveHigh))
                                               << 32) |
                                              static_cast<uint32_t>(distanceToMove))
                       : static_cast<int64_t>(distanceToMove);
  int whence;
  switch (moveMethod) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
  }
  off_t position = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (position < 0) {
    // lseek gives EINVAL for a result before the start of the file, which Windows reports as a
    // negative seek.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : platform::Win32ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part only 32-bit positions can be reported.
  if (distanceToMoveHigh == nullptr && static_cast<uint64_t>(position) > 0xFFFFFFFEu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceToMoveHigh != nullptr) {
    *distanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<uint64_t>(position));
}

BOOL SetEndOfFile(HANDLE file) {
  int fd = platform::FileDescriptor(file);
  if (fd < 0) return FALSE;
  // Cuts or extends the file at the current position, which SetFilePointer moves.
  off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(fd, position) != 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
  int fd = platform::FileDescriptor(file);
  struct stat status;
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    // When the handle is invalid, FileDescriptor has already set ERROR_INVALID_HANDLE, so errno is
    // used only when fstat fails.
    if (fd >= 0) platform::SetLastErrorFromErrno();
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(status.st_size);
  // Example: a size of 0x100000005 stores 1 in *fileSizeHigh and returns 5.
  if (fileSizeHigh != nullptr) *fileSizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
  int fd = platform::FileDescriptor(file);
  struct stat status;
  if (fd < 0) return FALSE;
  if (information == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (::fstat(fd, &status) != 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  uint64_t size = static_cast<uint64_t>(status.st_size);
  uint64_t index = static_cast<uint64_t>(status.st_ino);
  // fstat on an open descriptor describes the file itself, never a link, so isLink is false.
  information->dwFileAttributes = platform::AttributesFromStat(status, false);
  // The status-change time st_ctim stands in for the creation time.
  information->ftCreationTime = platform::FileTimeFromUnix(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
  information->ftLastAccessTime = platform::FileTimeFromUnix(status.st_atim.tv_sec, status.st_atim.tv_nsec);
  information->ftLastWriteTime = platform::FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  information->dwVolumeSerialNumber = static_cast<DWORD>(status.st_dev);
  information->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  information->nFileSizeLow = static_cast<DWORD>(size);
  information->nNumberOfLinks = static_cast<DWORD>(status.st_nlink);
  information->nFileIndexHigh = static_cast<DWORD>(index >> 32);
  information->nFileIndexLow = static_cast<DWORD>(index);
  return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime) {
  int fd = platform::FileDescriptor(file);
  if (fd < 0) return FALSE;
  struct timespec times[2];
  const FILETIME* given[2] = {lastAccessTime, lastWriteTime};
  // futimens takes the access time at index 0 and the modification time at index 1. UTIME_OMIT
  // leaves a time that was not given unchanged.
  for (int i = 0; i < 2; ++i) {
    if (given[i] == nullptr) {
      times[i].tv_sec = 0;
      times[i].tv_nsec = UTIME_OMIT;
    } else {
      int64_t seconds;
      long nanoseconds;
      platform::UnixFromFileTime(*given[i], seconds, nanoseconds);
      times[i].tv_sec = static_cast<time_t>(seconds);
      times[i].tv_nsec = nanoseconds;
    }
  }
  if (::futimens(fd, times) != 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  std::string native;
  if (!NativePath(fileName, native)) return INVALID_FILE_ATTRIBUTES;
  struct stat status;
  bool isLink;
  // StatEntry leaves errno from lstat, so a missing parent reads as ERROR_PATH_NOT_FOUND.
  if (!platform::StatEntry(native, status, isLink)) {
    SetLastErrorForPath(native, errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  return platform::AttributesFromStat(status, isLink);
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes) {
  std::string native;
  if (!NativePath(fileName, native)) return FALSE;
  struct stat status;
  if (::stat(native.c_str(), &status) != 0) {
    SetLastErrorForPath(native, errno);
    return FALSE;
  }
  bool directory = S_ISDIR(status.st_mode);
  // Only the permission, set-id and sticky bits are compared and changed, never the file type.
  mode_t mode = status.st_mode & 07777;
  // Archives carry modes from anywhere: no set-id, sticky, group- or world-writable bits.
  mode_t unixMode = static_cast<mode_t>(fileAttributes >> 16) & 0755;
  // A Unix mode of 0 counts as no mode, so the read-only rules alone decide.
  bool withMode = (fileAttributes & FILE_ATTRIBUTE_UNIX_EXTENSION) != 0 && unixMode != 0;
  if (withMode) {
    mode = unixMode;
    // Later items must still be able to land inside.
    if (directory) mode |= S_IRWXU;
  }
  if (!directory) {
    if (fileAttributes & FILE_ATTRIBUTE_READONLY) {
      mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    } else if (!withMode) {
      mode |= S_IWUSR;
    }
  }
  // chmod runs only when the mode changes, so an entry that already has the right mode needs no
  // permission to change it.
  if (mode != (status.st_mode & 07777) && ::chmod(native.c_str(), mode) != 0) {
    SetLastErrorForPath(native, errno);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = platform::ToNarrow(fileName);
  struct stat st;
  // This is measured before deleting, with lstat, so a link is judged as the link itself.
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

BOOL RemoveDirectoryW(LPCWSTR pathName) {
  if (pathName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (_rmdir(platform::ToNarrow(pathName).c_str()) != 0) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
                         PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes) {
  std::string native;
  if (!NativePath(directoryName, native)) return FALSE;
  struct statvfs status;
  if (::statvfs(native.c_str(), &status) != 0) {
    SetLastErrorForPath(native, errno);
    return FALSE;
  }
  // Block counts are in f_frsize units. f_bsize is used only when that field is 0.
  const ULONGLONG unit = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
  // f_bavail leaves out blocks reserved for privileged users, while f_bfree counts them, so the
  // two totals can differ.
  if (freeBytesAvailableToCaller != nullptr) freeBytesAvailableToCaller->QuadPart = unit * status.f_bavail;
  if (totalNumberOfBytes != nullptr) totalNumberOfBytes->QuadPart = unit * status.f_blocks;
  if (totalNumberOfFreeBytes != nullptr) totalNumberOfFreeBytes->QuadPart = unit * status.f_bfree;
  return TRUE;
}
