/*
 * Stores one hive as a text file in the configuration folder, next to a ".lock" file whose flock
 * coordinates processes: Read takes a shared lock and Update an exclusive one. Nothing is cached
 * between calls. Each call loads the whole file into a Keys map and runs the callback. Update then
 * writes the map back through a temporary file and a rename. The text format itself is handled by
 * ReadHiveText and WriteHiveText.
 */
#include "Platform/Unix/RegistryHive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <sstream>

#include "Platform/Unix/RegistryText.h"

namespace platform {
namespace {

// Far beyond any real hive: a larger file is not read into memory.
constexpr off_t kLargestHive = 16 << 20;

// A relative XDG_CONFIG_HOME is ignored; without HOME the folder becomes "/.config".
std::string ConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config";
}

// Creates every prefix that ends before a slash, and the whole path. For "/h/u/x" that is "/h",
// "/h/u" and "/h/u/x". Errors, including folders that already exist, are ignored; a real failure
// shows up when the lock file is opened.
void MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
  }
}

}  // namespace

RegistryHive::RegistryHive(const std::string& hiveName)
    : hiveName_(hiveName),
      folder_(ConfigFolder() + "/zaza-registry"),
      file_(folder_ + "/" + hiveName + ".reg") {}

std::wstring RegistryHive::Fold(const std::wstring& name) {
  std::wstring out(name);
  // towupper depends on the current C locale, so folding of non-ASCII names follows it.
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return out;
}

// For example, "\\a\\\\b\\" becomes "a\\b".
std::wstring RegistryHive::NormalizePath(const std::wstring& path) {
  std::wstring out;
  std::wstringstream parts(path);
  std::wstring part;
  while (std::getline(parts, part, L'\\')) {
    if (part.empty()) continue;
    if (!out.empty()) out += L'\\';
    out += part;
  }
  return out;
}

// Returns a descriptor that holds the lock until it is closed, or -1 on failure; a signal that
// interrupts the wait restarts it.
int RegistryHive::LockFile(int operation) const {
  MakeFolders(folder_);
  // A link in the lock's place is not followed: nothing outside the store is created or locked.
  int fd = ::open((file_ + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

// A missing file is an empty hive holding only the root. Any other stat error, an oversized file,
// a read error or unreadable text returns false, so Update never overwrites a file it could not
// parse.
bool RegistryHive::Load(Keys& keys, bool& outdated) const {
  keys.clear();
  keys[L""].path = L"";
  outdated = false;
  struct stat st;
  if (::stat(file_.c_str(), &st) != 0) return errno == ENOENT;
  if (st.st_size > kLargestHive) return false;
  std::ifstream in(file_, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return false;
  HiveTextFormat format = HiveTextFormat::Export;
  if (!ReadHiveText(hiveName_, text.str(), keys, format)) return false;
  outdated = format != HiveTextFormat::Export;
  return true;
}

bool RegistryHive::Save(const Keys& keys) const {
  std::string text;
  if (!WriteHiveText(hiveName_, keys, text)) return false;
  // Written beside the hive and renamed over it: a reader sees the old or the new hive whole.
  std::string temporary = file_ + ".tmp." + std::to_string(::getpid());
  ::unlink(temporary.c_str());  // left by a writer that died; never written through
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  // Loops over partial writes and retries after EINTR; an error or a zero-length write stops the
  // loop, and the size check below then fails.
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // fsync before rename, so the new name never points at data that is not yet on disk.
  bool ok = written == text.size() && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), file_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Syncing the folder makes the rename itself durable; a failure here is ignored because the hive
  // has already been replaced.
  int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

LONG RegistryHive::Read(const std::function<LONG(const Keys&)>& read) const {
  int lock = LockFile(LOCK_SH);
  if (lock < 0) return ERROR_CANTOPEN;
  Keys keys;
  bool outdated = false;
  bool loaded = Load(keys, outdated);
  // flock locks belong to each open file description, so Update's exclusive lock on a new
  // descriptor would wait for this shared lock; it is released first.
  if (loaded && outdated) {
    // A store in the first format is rewritten once, under the writers' lock; a store that
    // cannot be written is still read as it is.
    ::close(lock);
    Update([](Keys&) { return ERROR_SUCCESS; });
    lock = LockFile(LOCK_SH);
    if (lock < 0) return ERROR_CANTOPEN;
    // If the rewrite failed, the file is still in the first format and is read as it is.
    loaded = Load(keys, outdated);
  }
  LONG result = loaded ? read(keys) : ERROR_CANTREAD;
  ::close(lock);
  return result;
}

LONG RegistryHive::Update(const std::function<LONG(Keys&)>& change) const {
  int lock = LockFile(LOCK_EX);
  if (lock < 0) return ERROR_CANTOPEN;
  Keys keys;
  bool outdated = false;
  LONG result = ERROR_CANTREAD;
  if (Load(keys, outdated)) {
    // A copy is kept only for outdated files, so that even a failed change still rewrites the
    // file, unchanged, in the export format; the result of that Save is ignored.
    Keys original = outdated ? keys : Keys();
    result = change(keys);
    if (result == ERROR_SUCCESS) {
      if (!Save(keys)) result = ERROR_CANTWRITE;
    } else if (outdated) {
      Save(original);
    }
  }
  ::close(lock);
  return result;
}

}  // namespace platform
