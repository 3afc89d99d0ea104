#include "Platform/Unix/Crt.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// One search in progress: the synthesized "." and "..", then the directory's own entries.
struct FindState {
  DIR* directory = nullptr;
  std::string folder;
  std::string pattern;
  int dotsLeft = 0;  // 2: "." still to come, 1: "..", 0: entries from readdir
  bool exhausted = false;
};

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Attributes as the Windows runtime reports them. Links carry the reparse-point bit and the
// directory bit when they point at a directory, as directory junctions and symbolic links do.
unsigned AttributesOf(const std::string& name, const struct stat& st, bool targetIsDirectory) {
  unsigned attributes = 0;
  if (S_ISLNK(st.st_mode)) {
    attributes = 0x400 | (targetIsDirectory ? _A_SUBDIR : _A_ARCH);
  } else if (S_ISDIR(st.st_mode)) {
    attributes = _A_SUBDIR;
  } else {
    attributes = _A_ARCH;
    if ((st.st_mode & S_IWUSR) == 0) attributes |= _A_RDONLY;
  }
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= _A_HIDDEN;
  return attributes;
}

// Fills the record for one entry; false when the entry vanished meanwhile.
bool Describe(int folderFd, const std::string& name, _finddata64i32_t* data) {
  struct stat st;
  if (::fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  bool targetIsDirectory = false;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    targetIsDirectory =
        ::fstatat(folderFd, name.c_str(), &target, 0) == 0 && S_ISDIR(target.st_mode);
  }
  data->attrib = AttributesOf(name, st, targetIsDirectory);
  data->time_create = static_cast<__time64_t>(st.st_ctime);
  data->time_access = static_cast<__time64_t>(st.st_atime);
  data->time_write = static_cast<__time64_t>(st.st_mtime);
  data->size = static_cast<_fsize_t>(st.st_size);
  std::memset(data->name, 0, sizeof data->name);
  name.copy(data->name, sizeof data->name - 1);
  return true;
}

bool NextEntry(FindState* state, _finddata64i32_t* data) {
  if (state->exhausted) {
    errno = ENOENT;
    return false;
  }
  while (state->dotsLeft > 0) {
    std::string name = state->dotsLeft == 2 ? "." : "..";
    --state->dotsLeft;
    if (::fnmatch(state->pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0 &&
        Describe(dirfd(state->directory), name, data)) {
      return true;
    }
  }
  int savedErrno = errno;
  while (struct dirent* entry = ::readdir(state->directory)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (::fnmatch(state->pattern.c_str(), entry->d_name, FNM_CASEFOLD) != 0) continue;
    if (Describe(dirfd(state->directory), entry->d_name, data)) {
      errno = savedErrno;
      return true;
    }
  }
  state->exhausted = true;
  errno = ENOENT;
  return false;
}

}  // namespace

namespace platform {

int CrtErrnoFromErrno(int error) {
  // 1 to 34 share their numbers; the rest differ.
  switch (error) {
    case EDEADLK: return 36;
    case ENAMETOOLONG: return 38;
    case ENOLCK: return 39;
    case ENOSYS: return 40;
    case ENOTEMPTY: return 41;
    case EILSEQ: return 42;
    case ELOOP: return 114;
    case EOVERFLOW: return 132;
    default: return error;
  }
}

int DeleteFileNoFollow(const char* path) {
  // Opened first, without following a link: the type and the read-only bit then come from the
  // open file, and the same descriptor probes for other openers.
  int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) return errno;
    // A link (ELOOP) or an entry we may not read: judged by the entry itself.
    struct stat st;
    if (::lstat(path, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EACCES;
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return EACCES;
    return ::unlink(path) == 0 ? 0 : errno;
  }
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EACCES;
  } else if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
    error = EACCES;
  } else if (S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    // Another opener without delete sharing holds a shared lock.
    error = EACCES;
  } else if (::unlink(path) != 0) {
    error = errno;
  }
  ::close(fd);
  return error;
}

}  // namespace platform

// Programs linked with the platform library reach this through the linker's --wrap=remove: their
// own calls get the Windows behaviour, while the C++ library and the toolkit keep the POSIX one.
extern "C" int __wrap_remove(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  int error = platform::DeleteFileNoFollow(path);
  if (error == 0) return 0;
  errno = error;
  return -1;
}

intptr_t _findfirst64i32(const char* pattern, _finddata64i32_t* data) {
  if (pattern == nullptr || data == nullptr || *pattern == '\0') {
    errno = EINVAL;
    return -1;
  }
  std::string text(pattern);
  size_t slash = text.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  if (last.empty()) {
    errno = ENOENT;
    return -1;
  }
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) {
    // The Windows runtime reports a missing or non-directory folder as "no such entry".
    if (errno == ENOTDIR) errno = ENOENT;
    return -1;
  }
  auto* state = new FindState;
  state->directory = directory;
  state->folder = folder;
  state->pattern = last;
  if (!HasWildcard(last)) {
    // A plain name finds that one entry; it is not followed when it is a link.
    state->dotsLeft = 0;
    std::string name = last;
    if (!Describe(dirfd(directory), name, data)) {
      ::closedir(directory);
      delete state;
      errno = ENOENT;
      return -1;
    }
    // Nothing more matches an exact name.
    state->exhausted = true;
    return reinterpret_cast<intptr_t>(state);
  }
  // A file-system root has no "." and "..".
  state->dotsLeft = folder == "/" ? 0 : 2;
  if (!NextEntry(state, data)) {
    ::closedir(directory);
    delete state;
    errno = ENOENT;
    return -1;
  }
  return reinterpret_cast<intptr_t>(state);
}

int _findnext64i32(intptr_t handle, _finddata64i32_t* data) {
  auto* state = reinterpret_cast<FindState*>(handle);
  if (handle == -1 || state == nullptr || data == nullptr) {
    errno = EINVAL;
    return -1;
  }
  return NextEntry(state, data) ? 0 : -1;
}

int _findclose(intptr_t handle) {
  auto* state = reinterpret_cast<FindState*>(handle);
  if (handle == -1 || state == nullptr) {
    errno = EINVAL;
    return -1;
  }
  ::closedir(state->directory);
  delete state;
  return 0;
}

int _rmdir(const char* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  struct stat st;
  if (::lstat(path, &st) != 0) return -1;
  if (S_ISLNK(st.st_mode)) {
    // A link to a directory is removed as the link; its target stays untouched.
    struct stat target;
    if (::stat(path, &target) != 0 || !S_ISDIR(target.st_mode)) {
      errno = ENOTDIR;
      return -1;
    }
    return ::unlink(path);
  }
  return ::rmdir(path);
}

errno_t _get_errno(int* value) {
  if (value == nullptr) return EINVAL;
  *value = platform::CrtErrnoFromErrno(errno);
  return 0;
}

errno_t _sopen_s(int* fd, const char* path, int openFlag, int shareFlag, int permission) {
  if (fd == nullptr) return EINVAL;
  *fd = -1;
  if (path == nullptr) return errno = EINVAL;
  int flags = O_CLOEXEC;
  switch (openFlag & 3) {
    case _O_WRONLY: flags |= O_WRONLY; break;
    case _O_RDWR: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
  }
  if (openFlag & _O_CREAT) flags |= O_CREAT;
  if (openFlag & _O_TRUNC) flags |= O_TRUNC;
  mode_t mode = (permission & _S_IWRITE) ? 0666 : 0444;
  int handle = ::open(path, flags, mode);
  if (handle < 0) return errno;
  // No runtime share mode includes delete sharing: hold the lock that `remove` respects.
  ::flock(handle, LOCK_SH | LOCK_NB);
  *fd = handle;
  return 0;
}

int _close(int fd) { return ::close(fd); }
