#include "Platform/DirectoryRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "Platform/Unix/Crt.h"

#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x00001000U
#endif

namespace platform {
namespace {

int Fd(intptr_t handle) { return static_cast<int>(handle); }

// Errno of a failed removal step in the runtime's numbering; refusals of every kind are 13.
int RemovalError(int error) {
  switch (error) {
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY: return kRemovalRefused;
    case EEXIST:
    case ENOTEMPTY: return kRemovalNotEmpty;
    case ENOTDIR: return kRemovalMissing;
    default: return CrtErrnoFromErrno(error);
  }
}

// The mount a descriptor lies on: a bind mount of a folder of the same file system has a mount
// id of its own but the same device, so both are kept.
bool FileSystemOf(int fd, uint64_t& mount, uint64_t& device) {
  struct statx info;
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID | STATX_INO, &info) != 0) return false;
  mount = (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0;
  device = (static_cast<uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
  return true;
}

// Files that other openers hold with a whole-file lock (Crt.h: how `_sopen_s` denies deletion
// to others), as (device, inode), read once per removal: probing every file by opening and
// locking it would cost four calls per file.
using HeldFiles = std::set<std::pair<uint64_t, uint64_t>>;

std::shared_ptr<const void> ReadHeldFiles() {
  auto held = std::make_shared<HeldFiles>();
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string field;
    bool flock = false;
    while (fields >> field) {
      if (field == "FLOCK") flock = true;
      unsigned major = 0, minor = 0;
      unsigned long long inode = 0;
      if (flock && std::sscanf(field.c_str(), "%x:%x:%llu", &major, &minor, &inode) == 3) {
        held->emplace(static_cast<uint64_t>(makedev(major, minor)), inode);
        break;
      }
    }
  }
  return held;
}

bool IsHeld(const std::shared_ptr<const void>& shared, const struct stat& st) {
  const auto* held = static_cast<const HeldFiles*>(shared.get());
  return held != nullptr && !held->empty() &&
         held->count({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}) != 0;
}

RemovalEntry EntryFromMode(const std::string& name, mode_t mode) {
  RemovalEntry entry;
  entry.name = name;
  entry.link = S_ISLNK(mode);
  entry.directory = S_ISDIR(mode);
  return entry;
}

}  // namespace

RemovalDirectory::~RemovalDirectory() {
  if (handle_ != -1) ::close(Fd(handle_));
}

RemovalDirectory::RemovalDirectory(RemovalDirectory&& other) noexcept { *this = std::move(other); }

RemovalDirectory& RemovalDirectory::operator=(RemovalDirectory&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) ::close(Fd(handle_));
    handle_ = other.handle_;
    fileSystem_ = other.fileSystem_;
    device_ = other.device_;
    shared_ = std::move(other.shared_);
    other.handle_ = -1;
  }
  return *this;
}

int RemovalDirectory::OpenBase(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return RemovalError(errno);
  uint64_t mount = 0, device = 0;
  if (!FileSystemOf(fd, mount, device)) {
    int error = errno;
    ::close(fd);
    return RemovalError(error);
  }
  *this = RemovalDirectory();
  handle_ = fd;
  fileSystem_ = mount;
  device_ = device;
  shared_ = ReadHeldFiles();
  return kRemovalDone;
}

int RemovalDirectory::OpenChild(const RemovalDirectory& parent, const std::string& name) {
  int fd = ::openat(Fd(parent.handle_), name.c_str(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int error = errno;
    struct stat st;
    if ((error == ELOOP || error == ENOTDIR) &&
        ::fstatat(Fd(parent.handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
      return kRemovalIsLink;
    }
    return RemovalError(error);
  }
  uint64_t mount = 0, device = 0;
  if (!FileSystemOf(fd, mount, device)) {
    int error = errno;
    ::close(fd);
    return RemovalError(error);
  }
  // Checked on the opened directory itself: what was mounted there cannot change under it.
  if (mount != parent.fileSystem_ || device != parent.device_) {
    ::close(fd);
    return kRemovalOtherFileSystem;
  }
  *this = RemovalDirectory();
  handle_ = fd;
  fileSystem_ = mount;
  device_ = device;
  shared_ = parent.shared_;
  return kRemovalDone;
}

int RemovalDirectory::List(std::vector<RemovalEntry>& entries) const {
  entries.clear();
  // The listing gets a descriptor of its own: closedir closes it, the handle stays open.
  int fd = ::openat(Fd(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return RemovalError(errno);
  DIR* directory = ::fdopendir(fd);
  if (directory == nullptr) {
    int error = errno;
    ::close(fd);
    return RemovalError(error);
  }
  errno = 0;
  while (struct dirent* item = ::readdir(directory)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    RemovalEntry entry;
    entry.name = item->d_name;
    if (item->d_type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(Fd(handle_), item->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      entry = EntryFromMode(item->d_name, st.st_mode);
    } else {
      entry.link = item->d_type == DT_LNK;
      entry.directory = item->d_type == DT_DIR;
    }
    entries.push_back(std::move(entry));
  }
  int error = errno;
  ::closedir(directory);
  return error == 0 ? kRemovalDone : RemovalError(error);
}

int RemovalDirectory::Inspect(const std::string& name, RemovalEntry& entry) const {
  struct stat st;
  if (::fstatat(Fd(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return RemovalError(errno);
  }
  entry = EntryFromMode(name, st.st_mode);
  return kRemovalDone;
}

int RemovalDirectory::RemoveEntry(const std::string& name) const {
  const int dir = Fd(handle_);
  // The entry itself, never what a link points at; the name is then removed relative to the
  // same directory, so whatever stands there by then is removed as itself, never followed.
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return RemovalError(errno);
  if (S_ISDIR(st.st_mode)) return kRemovalRefused;
  if (S_ISREG(st.st_mode) && ((st.st_mode & S_IWUSR) == 0 || IsHeld(shared_, st))) {
    return kRemovalRefused;
  }
  return ::unlinkat(dir, name.c_str(), 0) == 0 ? kRemovalDone : RemovalError(errno);
}

int RemovalDirectory::RemoveSubdirectory(const std::string& name) const {
  const int dir = Fd(handle_);
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return RemovalError(errno);
  if (S_ISLNK(st.st_mode)) {
    return ::unlinkat(dir, name.c_str(), 0) == 0 ? kRemovalDone : RemovalError(errno);
  }
  if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0) return kRemovalDone;
  // A directory something is mounted on cannot be removed: it belongs to another file system.
  return errno == EBUSY ? kRemovalOtherFileSystem : RemovalError(errno);
}

int RemovalDirectory::RemoveSelf(const RemovalDirectory& parent, const std::string& name) {
  int result = parent.RemoveSubdirectory(name);
  *this = RemovalDirectory();
  return result;
}

bool SameDirectory(const std::string& first, const std::string& second) {
  struct stat a, b;
  if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
  return S_ISDIR(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
