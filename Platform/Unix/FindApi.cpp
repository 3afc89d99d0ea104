/*
 * Implements Windows-style find over a snapshot. FindFirstFileW collects the stat data of every
 * matching entry into a FindObject, either for one literal name or for each directory entry that
 * fnmatch accepts, and registers it as a handle. FindNextFileW then hands out the stored entries
 * one by one, so later changes to the directory are not seen. FindClose checks that the handle is
 * a search before passing it to CloseHandle.
 */
#include "Platform/Unix/FindApi.h"
#include "Platform/Unix/FileSupport.h"
#include "Platform/TextConvert.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// entries is filled once by FindFirstFileW. next is the index of the next entry FindNextFileW
// returns.
class FindObject : public KernelObject {
 public:
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

bool FillFindData(const std::string& native, const std::string& name, WIN32_FIND_DATAW& data) {
  struct stat status;
  bool isLink;
  if (!StatEntry(native, status, isLink)) return false;
  std::wstring wideName = platform::ToWide(name);
  // The name needs MAX_PATH - 1 wide characters at most, which leaves room for the terminator that
  // wmemcpy copies below.
  if (wideName.size() >= MAX_PATH) {  // cannot be reported; Windows never has one
    errno = ENAMETOOLONG;
    return false;
  }
  std::memset(&data, 0, sizeof data);
  // Directories report size 0.
  uint64_t size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
  data.dwFileAttributes = AttributesFromStat(status, isLink);
  data.ftCreationTime = FileTimeFromUnix(status.st_ctim.tv_sec, status.st_ctim.tv_nsec);
  data.ftLastAccessTime = FileTimeFromUnix(status.st_atim.tv_sec, status.st_atim.tv_nsec);
  data.ftLastWriteTime = FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  std::wmemcpy(data.cFileName, wideName.c_str(), wideName.size() + 1);
  return true;
}

// Only '*' and '?' turn on pattern search, so a name containing only '[' is looked up literally.
bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace
}  // namespace platform

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findData) {
  std::string native;
  if (!platform::NativePath(fileName, native)) return INVALID_HANDLE_VALUE;
  if (findData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Windows finds nothing for a name ending in a separator.
  if (native.back() == '/') {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  size_t slash = native.rfind('/');
  std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  std::string pattern = slash == std::string::npos ? native : native.substr(slash + 1);

  auto search = std::make_unique<platform::FindObject>();
  WIN32_FIND_DATAW data;
  struct stat status;
  // errno from a failed literal lookup replaces this, so SetLastErrorForPath can map it.
  int missing = ENOENT;
  // Names here may hold '*' or '?' themselves: an entry of exactly that name wins.
  if (!platform::HasWildcards(pattern) || ::lstat(native.c_str(), &status) == 0) {
    if (platform::FillFindData(native, pattern, data)) {
      search->entries.push_back(data);
    } else {
      missing = errno;
    }
  } else if (DIR* dir = ::opendir(directory.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      // With fnmatch flags 0, '*' also matches names with a leading dot.
      if (::fnmatch(pattern.c_str(), entry->d_name, 0) != 0) continue;
      std::string path = directory == "/" ? "/" + std::string(entry->d_name)
                                          : directory + "/" + entry->d_name;
      // An entry that vanished or has a name that is too long is skipped silently.
      if (platform::FillFindData(path, entry->d_name, data)) search->entries.push_back(data);
    }
    ::closedir(dir);
  }
  if (search->entries.empty()) {
    platform::SetLastErrorForPath(native, missing);
    return INVALID_HANDLE_VALUE;
  }
  *findData = search->entries[0];
  // The first entry is returned now, so FindNextFileW starts at index 1.
  search->next = 1;
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW findData) {
  auto* search = platform::HandleObject<platform::FindObject>(find);
  if (search == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (search->next >= search->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findData = search->entries[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // Checking the type first keeps FindClose from closing a file or process handle.
  if (platform::HandleObject<platform::FindObject>(find) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(find);
}
