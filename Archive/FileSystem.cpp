/*
 * Path parsing and file-system queries for the archive callbacks, on the platform's wide-character
 * API with both slash kinds as separators. Prefix helpers measure drive, device, "\\?\" and
 * network roots, which bound how far the directory walks may climb. find fills a FileFindInfo by
 * trying, in turn, an alternate stream name, a drive root, a lone root separator and a bare server
 * share, and otherwise a single FindFirstFileW. Stream lookups go through FindFirstStreamW and
 * FindNextStreamW, resolved during static initialisation. createDirectoryTree climbs to the
 * deepest existing level and then makes the rest downward, optionally telling a ChangeRecorder
 * before each level.
 */
#include "Archive/FileSystem.h"

#include "Archive/ArchiveException.h"
#include "Archive/ChangeRecorder.h"
#include "Platform/Paths.h"

#include <cstring>
#include <vector>

namespace archive {

namespace {

typedef HANDLE(WINAPI* FindFirstStreamFunction)(LPCWSTR fileName, STREAM_INFO_LEVELS level,
                                                LPVOID findStreamData, DWORD flags);
typedef BOOL(WINAPI* FindNextStreamFunction)(HANDLE findStream, LPVOID findStreamData);

// Looked up once before main: older systems lack them.
struct StreamFunctions {
  FindFirstStreamFunction findFirst = nullptr;
  FindNextStreamFunction findNext = nullptr;
  // When kernel32 or either export cannot be found the pointers stay null, and findStream then
  // fails with ERROR_CALL_NOT_IMPLEMENTED.
  StreamFunctions() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel == nullptr) return;
    FARPROC first = GetProcAddress(kernel, "FindFirstStreamW");
    FARPROC next = GetProcAddress(kernel, "FindNextStreamW");
    // memcpy moves the FARPROC bits into the typed pointer instead of casting between unrelated
    // function pointer types.
    std::memcpy(&findFirst, &first, sizeof findFirst);
    std::memcpy(&findNext, &next, sizeof findNext);
  }
};
const StreamFunctions streamFunctions;

bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// `at` lets callers test for a drive after a "\\?\" prefix.
bool startsWithDrive(const std::wstring& path, size_t at = 0) {
  return path.size() >= at + 2 && isDriveLetter(path[at]) && path[at + 1] == L':';
}

// "\\?\"
bool startsWithSuperPrefix(const std::wstring& path) {
  return path.size() >= 4 && isPathSeparator(path[0]) && isPathSeparator(path[1]) &&
         path[2] == L'?' && isPathSeparator(path[3]);
}

// "\\.\"
bool startsWithDevicePrefix(const std::wstring& path) {
  return path.size() >= 4 && isPathSeparator(path[0]) && isPathSeparator(path[1]) &&
         path[2] == L'.' && isPathSeparator(path[3]);
}

// ASCII only: 'a' minus 32 is 'A'; every other character is returned as it is.
wchar_t upperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// "\\?\UNC\"
bool startsWithNetworkSuperPrefix(const std::wstring& path) {
  return startsWithSuperPrefix(path) && path.size() >= 8 && upperAscii(path[4]) == L'U' &&
         upperAscii(path[5]) == L'N' && upperAscii(path[6]) == L'C' && isPathSeparator(path[7]);
}

size_t findSeparator(const std::wstring& path, size_t from) {
  for (size_t i = from; i < path.size(); ++i) {
    if (isPathSeparator(path[i])) return i;
  }
  return std::wstring::npos;
}

// Length of "server\share\" at `from`, or 0 when the second separator is missing.
int lengthThroughSecondSeparator(const std::wstring& path, size_t from) {
  size_t first = findSeparator(path, from);
  if (first == std::wstring::npos) return 0;
  size_t second = findSeparator(path, first + 1);
  if (second == std::wstring::npos) return 0;
  // E.g. "\\srv\share\x" from 2: separators at 5 and 11 give 10, the length of "srv\share\".
  return static_cast<int>(second + 1 - from);
}

wchar_t foldCase(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
  if (c >= 128) {
    // CharUpperW takes a single character packed into the low word of its pointer argument and
    // returns it upper-cased the same way.
    return static_cast<wchar_t>(reinterpret_cast<uintptr_t>(
        CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c)))));
  }
  return c;
}

// `a` ends at its terminator and `b` at its size; they match only when both end together, and case
// is folded only where the raw characters differ.
bool equalNoCase(const wchar_t* a, const std::wstring& b) {
  size_t i = 0;
  for (; i < b.size(); ++i) {
    if (a[i] == L'\0') return false;
    if (a[i] != b[i] && foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return a[i] == L'\0';
}

// The tail is upper-cased before comparing, so ":$data" matches as well.
bool endsWithDataSuffix(const std::wstring& name) {
  static const wchar_t kSuffix[] = L":$DATA";
  const size_t length = 6;
  if (name.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (upperAscii(name[name.size() - length + i]) != kSuffix[i]) return false;
  }
  return true;
}

}  // namespace

bool isPathSeparator(wchar_t c) { return c == L'/' || c == platform::kWidePathSeparator; }

size_t findLastSeparator(const std::wstring& path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (isPathSeparator(path[i - 1])) return i - 1;
  }
  return std::wstring::npos;
}

std::wstring lastComponent(const std::wstring& path) {
  size_t separator = findLastSeparator(path);
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// 0 gives E_FAIL so a missing error never reads as success; a value already negative as a 32-bit
// number is taken as an HRESULT and passed on; otherwise the low 16 bits go into a Win32 failure
// code, e.g. 5 gives 0x80070005.
HRESULT hresultFromError(DWORD error) {
  auto code = static_cast<int32_t>(error);
  if (code == 0) return E_FAIL;
  if (code < 0) return code;
  return static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu));
}

HRESULT hresultFromLastError() { return hresultFromError(GetLastError()); }

// A drive colon is skipped and each separator resets the search, so the result is the first colon
// of the last component; e.g. "C:\a:b\c:d" gives 8.
int streamColonIndex(const std::wstring& path) {
  size_t start = startsWithDrive(path) ? 2 : 0;
  int result = -1;
  for (size_t i = start; i < path.size(); ++i) {
    if (isPathSeparator(path[i])) {
      result = -1;
    } else if (path[i] == L':' && result < 0) {
      result = static_cast<int>(i);
    }
  }
  return result;
}

// E.g. "\\srv\share" gives 6 and "\\?\UNC\srv\share" gives 12; "\\.\" and other "\\?\" paths give
// 0.
int serverPrefixLength(const std::wstring& path) {
  if (path.size() < 2 || !isPathSeparator(path[0]) || !isPathSeparator(path[1])) return 0;
  size_t start;
  if (startsWithNetworkSuperPrefix(path)) {
    start = 8;
  } else {
    if (path.size() > 2 && (path[2] == L'.' || path[2] == L'?')) return 0;
    start = 2;
  }
  size_t separator = findSeparator(path, start);
  return separator == std::wstring::npos ? 0 : static_cast<int>(separator + 1);
}

// The network "\\?\UNC\" test must come before the plain "\\?\" one, which it would also match;
// e.g. "\\?\C:\x" gives 7 for "\\?\C:\".
int rootPrefixLength(const std::wstring& path) {
  if (startsWithDevicePrefix(path)) return 4;
  if (startsWithNetworkSuperPrefix(path)) {
    int rest = lengthThroughSecondSeparator(path, 8);
    return rest == 0 ? 0 : 8 + rest;
  }
  if (startsWithSuperPrefix(path)) {
    size_t separator = findSeparator(path, 4);
    return separator == std::wstring::npos ? 0 : static_cast<int>(separator + 1);
  }
  // A drive without a separator, as in "C:x", is relative and falls through to 0.
  if (startsWithDrive(path) && path.size() >= 3 && isPathSeparator(path[2])) return 3;
  if (path.size() >= 2 && isPathSeparator(path[0]) && isPathSeparator(path[1])) {
    int rest = lengthThroughSecondSeparator(path, 2);
    return rest == 0 ? 0 : 2 + rest;
  }
  // A single leading separator names the root of the current drive.
  if (!path.empty() && isPathSeparator(path[0])) return 1;
  return 0;
}

// True only for "C:\" or "\\?\C:\" shapes; "C:" and "C:\x" are false.
bool isDriveRoot(const std::wstring& path) {
  size_t at = startsWithSuperPrefix(path) ? 4 : 0;
  return path.size() == at + 3 && startsWithDrive(path, at) && isPathSeparator(path[at + 2]);
}

void FileFindInfo::clear() { *this = FileFindInfo(); }

// Clearing first resets isAlternateStream and any name a stream lookup appended.
void FileFindInfo::fill(const WIN32_FIND_DATAW& data) {
  clear();
  attributes = data.dwFileAttributes;
  creationTime = data.ftCreationTime;
  lastAccessTime = data.ftLastAccessTime;
  lastWriteTime = data.ftLastWriteTime;
  size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  name = data.cFileName;
}

bool FileFindInfo::findStream(const std::wstring& filePath, const std::wstring& streamName) {
  if (streamFunctions.findFirst == nullptr || streamFunctions.findNext == nullptr) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  WIN32_FIND_STREAM_DATA data;
  HANDLE search = streamFunctions.findFirst(filePath.c_str(), FindStreamInfoStandard, &data, 0);
  if (search == INVALID_HANDLE_VALUE) {
    // A file with no streams at all reports file-not-found.
    if (GetLastError() == ERROR_HANDLE_EOF) SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  bool found;
  // Stream names come as ":name:$DATA" and are compared case-insensitively with the full form.
  while (!(found = equalNoCase(data.cStreamName, streamName))) {
    if (!streamFunctions.findNext(search, &data)) break;
  }
  // Read before FindClose can change it; a search that ran out of streams ends with
  // ERROR_HANDLE_EOF, reported as file-not-found.
  DWORD error = GetLastError();
  FindClose(search);
  if (!found) {
    SetLastError(error == ERROR_HANDLE_EOF ? ERROR_FILE_NOT_FOUND : error);
    return false;
  }
  std::wstring foundName = data.cStreamName;
  // Drops ":$DATA" and appends ":name" to the file's name, e.g. "a.txt" becomes "a.txt:s"; a
  // 7-character name such as "::$DATA" is kept whole.
  if (foundName.size() > 7) foundName.resize(foundName.size() - 6);
  name += foundName;
  size = static_cast<uint64_t>(data.StreamSize.QuadPart);
  isAlternateStream = true;
  return true;
}

bool FileFindInfo::find(const std::wstring& path) {
  int colon = streamColonIndex(path);
  // A colon as the last character names no stream.
  if (colon >= 0 && static_cast<size_t>(colon) + 1 < path.size()) {
    std::wstring streamName = path.substr(static_cast<size_t>(colon));
    std::wstring filePath = path.substr(0, static_cast<size_t>(colon));
    // E.g. ":s" becomes ":s:$DATA"; a name already ending in the suffix is kept.
    if (streamName.size() < 7 || !endsWithDataSuffix(streamName)) streamName += L":$DATA";
    // A stream straight on a drive ("C:s") or on its root ("C:\:s") has no file record to find, so
    // the record is cleared and only "C:" is named for the first form.
    bool onDrive = startsWithDrive(filePath) &&
                   (colon == 2 || (colon == 3 && isPathSeparator(path[2])));
    bool located = true;
    if (onDrive) {
      clear();
      if (colon == 2) name = filePath.substr(0, 2);
    } else {
      // The recursion ends because the first colon of the last component was cut off, so
      // filePath's last component has no colon.
      located = find(filePath);
    }
    if (located) {
      // The stream is plain data, so directory and reparse flags go and the size waits for the
      // stream's own; when the file is not found the whole path falls through to the lookups
      // below.
      attributes &= ~static_cast<uint32_t>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
      size = 0;
      return findStream(filePath, streamName);
    }
  }

  // Drive roots are answered from GetFileAttributesW, named by letter and colon, e.g. "C:" from
  // "\\?\C:\".
  if (isDriveRoot(path)) {
    DWORD driveAttributes = GetFileAttributesW(path.c_str());
    if (driveAttributes != INVALID_FILE_ATTRIBUTES && (driveAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      clear();
      attributes = driveAttributes;
      size_t at = startsWithSuperPrefix(path) ? 4 : 0;
      name = path.substr(at, 2);
      return true;
    }
  }

  if (!path.empty() && isPathSeparator(path[0])) {
    // A lone separator gets only attributes; its name stays empty.
    if (path.size() == 1) {
      DWORD rootAttributes = GetFileAttributesW(path.c_str());
      if (rootAttributes != INVALID_FILE_ATTRIBUTES && (rootAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        clear();
        attributes = rootAttributes;
        return true;
      }
    } else {
      size_t server = static_cast<size_t>(serverPrefixLength(path));
      // A bare share such as "\\srv\share" is listed as "\\srv\share\*"; a first entry "."
      // supplies the share's own data.
      if (server != 0 && server < path.size() && findSeparator(path, server) == std::wstring::npos) {
        std::wstring share = path.substr(server);
        std::wstring pattern = path + platform::kWidePathSeparator + L"*";
        WIN32_FIND_DATAW data;
        HANDLE search = FindFirstFileW(pattern.c_str(), &data);
        bool foundSomething = search != INVALID_HANDLE_VALUE;
        if (foundSomething && std::wcscmp(data.cFileName, L".") == 0) {
          fill(data);
          name = share;
          FindClose(search);
          return true;
        }
        DWORD shareAttributes = GetFileAttributesW(path.c_str());
        bool directory = shareAttributes != INVALID_FILE_ATTRIBUTES &&
                         (shareAttributes & FILE_ATTRIBUTE_DIRECTORY);
        bool closed = !foundSomething || FindClose(search);
        // Otherwise a share that listed anything, or whose attributes say directory, is taken as a
        // directory named by the share.
        if (foundSomething || directory) {
          clear();
          attributes = shareAttributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_DIRECTORY
                                                                  : shareAttributes;
          name = share;
          return true;
        }
        if (!closed) return false;
      }
    }
  }

  // Everything else is one FindFirstFileW lookup of the path as given.
  WIN32_FIND_DATAW data;
  HANDLE search = FindFirstFileW(path.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return false;
  fill(data);
  FindClose(search);
  return true;
}

bool createDirectory(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  FileFindInfo info;
  bool directory = info.find(path) && info.isDirectory();
  // find may change the last error, so it is set again; callers tell an existing non-directory
  // from other failures by it.
  SetLastError(ERROR_ALREADY_EXISTS);
  return directory;
}

bool createDirectoryTree(const std::wstring& path, ChangeRecorder* recorder) {
  // With no recorder the plain overload does the work.
  if (recorder == nullptr) return createDirectoryTree(path);
  auto isDirectory = [](const std::wstring& candidate) {
    DWORD attributes = GetFileAttributesW(candidate.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  std::wstring target = path;
  while (target.size() > 1 && isPathSeparator(target.back())) target.pop_back();
  if (isDirectory(target)) return true;
  // The missing levels, deepest first, up to the first one that exists.
  const size_t prefix = static_cast<size_t>(rootPrefixLength(target));
  std::vector<std::wstring> missing;
  std::wstring current = target;
  while (!isDirectory(current)) {
    // Something there that is not a directory stops the walk with ERROR_ALREADY_EXISTS.
    if (GetFileAttributesW(current.c_str()) != INVALID_FILE_ATTRIBUTES) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return false;
    }
    missing.push_back(current);
    size_t separator = findLastSeparator(current);
    // The walk never enters the root prefix; e.g. "C:\a\b" with prefix 3 collects "C:\a\b", then
    // "C:\a", and stops before "C:\".
    if (separator == std::wstring::npos || separator == 0 || prefix >= separator + 1) break;
    current.resize(separator);
  }
  // Each level is told to the recorder before it is made.
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    // Levels are made from the top down; a refusal or a failed create returns false, keeping the
    // levels already made.
    if (!recorder->directoryCreating(*level)) return false;
    if (!CreateDirectoryW(level->c_str(), nullptr)) return false;
  }
  return true;
}

bool createDirectoryTree(const std::wstring& path) {
  DWORD existing = GetFileAttributesW(path.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) return true;
  // A drive root that is missing cannot be created.
  if (isDriveRoot(path)) return false;
  const size_t prefix = static_cast<size_t>(rootPrefixLength(path));
  std::wstring target = path;
  if (!target.empty() && isPathSeparator(target.back())) {
    if (target.size() == 1) return true;
    target.pop_back();
  }
  std::wstring current = target;
  // Climbs until a level is created; ERROR_ALREADY_EXISTS there means a non-directory blocks the
  // path, and the climb also stops at the root prefix or a leading "\\".
  while (!createDirectory(current)) {
    if (GetLastError() == ERROR_ALREADY_EXISTS) return false;
    size_t separator = findLastSeparator(current);
    if (separator == std::wstring::npos || separator == 0 ||
        (separator == 1 && isPathSeparator(current[0])) || prefix >= separator + 1) {
      return false;
    }
    current.resize(separator);
  }
  // Then makes each deeper level; e.g. for "C:\a\b\c" after "C:\a" exists, "C:\a\b" and then
  // "C:\a\b\c".
  while (current.size() < target.size()) {
    size_t next = findSeparator(target, current.size() + 1);
    current = target.substr(0, next == std::wstring::npos ? target.size() : next);
    if (!CreateDirectoryW(current.c_str(), nullptr)) return false;
  }
  return true;
}

bool freeSpaceAt(const std::wstring& path, uint64_t& bytes) {
  std::wstring current = path.empty() ? std::wstring(L".") : path;
  // Climbs to the nearest existing parent; a path with no separator falls back to "." and a
  // leading separator to the root.
  while (GetFileAttributesW(current.c_str()) == INVALID_FILE_ATTRIBUTES) {
    size_t separator = findLastSeparator(current);
    if (separator == std::wstring::npos) {
      current = L".";
      break;
    }
    current.resize(separator == 0 ? 1 : separator);
    if (separator == 0) break;
  }
  ULARGE_INTEGER available;
  if (!GetDiskFreeSpaceExW(current.c_str(), &available, nullptr, nullptr)) return false;
  bytes = available.QuadPart;
  return true;
}

bool deleteFileForce(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      (attributes & FILE_ATTRIBUTE_READONLY)) {
    // DeleteFileW refuses read-only files, so the flag is cleared first.
    if (!SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
      return false;
    }
  }
  return DeleteFileW(path.c_str()) != FALSE;
}

ArchiveFileEntry::ArchiveFileEntry(const std::wstring& path) : path_(path) {
  std::memset(&data_, 0, sizeof data_);
  DWORD attributes = GetFileAttributesW(path_.c_str());
  // A trailing separator on a directory is dropped so FindFirstFileW looks up the directory
  // itself.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      !path_.empty() && isPathSeparator(path_.back())) {
    path_.pop_back();
  }
  HANDLE search = FindFirstFileW(path_.c_str(), &data_);
  // The message quotes the path as passed in, before any separator was dropped.
  if (search == INVALID_HANDLE_VALUE) throw ArchiveException(L"Invalid path '" + path + L"'!");
  FindClose(search);
}

}  // namespace archive
