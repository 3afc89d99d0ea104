// Removal by handle on Windows: the native API opens every entry relative to the handle of the
// directory that holds it (no path is looked up twice, no MAX_PATH limit below the base), with
// FILE_OPEN_REPARSE_POINT, so a junction, volume mount point or symbolic link is opened as
// itself, never entered, and deleted as itself. Every opened entry is also checked to be that
// entry by the name its handle carries: an opener that followed a link anyway (Wine does, for the
// host's links) names the target, and such an entry is neither entered nor deleted.
#include "Platform/DirectoryRemoval.h"

#include <utility>

#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

namespace platform {
namespace {

// The few native declarations needed, under names of our own.
typedef LONG Status;
struct NativeString {
  USHORT length;
  USHORT maximumLength;
  PWSTR buffer;
};
struct NativeAttributes {
  ULONG length;
  HANDLE rootDirectory;
  NativeString* objectName;
  ULONG attributes;
  PVOID securityDescriptor;
  PVOID securityQualityOfService;
};
struct NativeIoStatus {
  union {
    Status status;
    PVOID pointer;
  };
  ULONG_PTR information;
};
struct DirectoryRecord {  // FILE_DIRECTORY_INFORMATION
  ULONG nextEntryOffset;
  ULONG fileIndex;
  LARGE_INTEGER creationTime, lastAccessTime, lastWriteTime, changeTime, endOfFile, allocationSize;
  ULONG fileAttributes;
  ULONG fileNameLength;
  WCHAR fileName[1];
};

typedef Status(WINAPI* CreateFileFunction)(HANDLE*, ACCESS_MASK, NativeAttributes*,
                                           NativeIoStatus*, LARGE_INTEGER*, ULONG, ULONG, ULONG,
                                           ULONG, PVOID, ULONG);
typedef Status(WINAPI* QueryDirectoryFunction)(HANDLE, HANDLE, PVOID, PVOID, NativeIoStatus*,
                                               PVOID, ULONG, int, BOOLEAN, NativeString*,
                                               BOOLEAN);
typedef Status(WINAPI* SetInformationFunction)(HANDLE, NativeIoStatus*, PVOID, ULONG, int);
typedef Status(WINAPI* QueryInformationFunction)(HANDLE, NativeIoStatus*, PVOID, ULONG, int);

constexpr ULONG kOpen = 1;                          // FILE_OPEN
constexpr ULONG kDirectoryFile = 0x1;               // FILE_DIRECTORY_FILE
constexpr ULONG kSynchronousIo = 0x20;              // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kNonDirectoryFile = 0x40;           // FILE_NON_DIRECTORY_FILE
constexpr ULONG kBackupIntent = 0x4000;             // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG kOpenReparsePoint = 0x200000;       // FILE_OPEN_REPARSE_POINT
constexpr ULONG kCaseInsensitive = 0x40;            // OBJ_CASE_INSENSITIVE
constexpr int kDirectoryInformation = 1;            // FileDirectoryInformation
constexpr int kDispositionInformation = 13;         // FileDispositionInformation
constexpr int kNameInformation = 9;                 // FileNameInformation
constexpr Status kBufferOverflow = static_cast<Status>(0x80000005);
constexpr Status kNoMoreFiles = static_cast<Status>(0x80000006);
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct NativeApi {
  CreateFileFunction createFile = nullptr;
  QueryDirectoryFunction queryDirectory = nullptr;
  SetInformationFunction setInformation = nullptr;
  QueryInformationFunction queryInformation = nullptr;
};

const NativeApi& Api() {
  static const NativeApi api = [] {
    NativeApi a;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr) {
      a.createFile = reinterpret_cast<CreateFileFunction>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "NtCreateFile")));
      a.queryDirectory = reinterpret_cast<QueryDirectoryFunction>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryDirectoryFile")));
      a.setInformation = reinterpret_cast<SetInformationFunction>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "NtSetInformationFile")));
      a.queryInformation = reinterpret_cast<QueryInformationFunction>(
          reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationFile")));
    }
    return a;
  }();
  return api;
}

// The runtime errno for a native status.
int RemovalError(Status status) {
  switch (static_cast<ULONG>(status)) {
    case 0xC0000034:  // STATUS_OBJECT_NAME_NOT_FOUND
    case 0xC000003A:  // STATUS_OBJECT_PATH_NOT_FOUND
    case 0xC0000033:  // STATUS_OBJECT_NAME_INVALID
    case 0xC0000056:  // STATUS_DELETE_PENDING
      return kRemovalMissing;
    case 0xC0000101: return kRemovalNotEmpty;  // STATUS_DIRECTORY_NOT_EMPTY
    case 0xC0000106: return kRemovalTooLong;   // STATUS_NAME_TOO_LONG
    case 0xC00000D4: return kRemovalOtherFileSystem;  // STATUS_NOT_SAME_DEVICE
    default: return kRemovalRefused;  // sharing violation, access denied, cannot delete, ...
  }
}

int ErrorFromLastError() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return kRemovalMissing;
    case ERROR_DIR_NOT_EMPTY: return kRemovalNotEmpty;
    case ERROR_FILENAME_EXCED_RANGE: return kRemovalTooLong;
    default: return kRemovalRefused;
  }
}

// Opens `name` relative to `parent`; the entry itself, never what a reparse point names.
Status OpenRelative(HANDLE parent, const std::string& name, ACCESS_MASK access, ULONG options,
                    HANDLE* handle) {
  const NativeApi& api = Api();
  if (api.createFile == nullptr) return static_cast<Status>(0xC0000002);  // NOT_IMPLEMENTED
  std::wstring wide = ToWide(name);
  if (wide.empty() || wide.size() > 32767) return static_cast<Status>(0xC0000033);
  NativeString objectName{static_cast<USHORT>(wide.size() * sizeof(wchar_t)),
                          static_cast<USHORT>(wide.size() * sizeof(wchar_t)), &wide[0]};
  NativeAttributes attributes{static_cast<ULONG>(sizeof(NativeAttributes)), parent, &objectName, kCaseInsensitive,
                              nullptr, nullptr};
  NativeIoStatus io{};
  return api.createFile(handle, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, kShareAll,
                        kOpen, options | kSynchronousIo | kOpenReparsePoint | kBackupIntent,
                        nullptr, 0);
}

// The name the file system gives what `handle` holds, from its volume's root; empty when it
// gives none.
std::wstring NameOf(HANDLE handle) {
  const NativeApi& api = Api();
  if (api.queryInformation == nullptr) return std::wstring();
  std::vector<ULONG> buffer(130);  // FILE_NAME_INFORMATION: length, then the name
  for (;;) {
    NativeIoStatus io{};
    ULONG bytes = static_cast<ULONG>(buffer.size() * sizeof(ULONG));
    Status status = api.queryInformation(handle, &io, buffer.data(), bytes, kNameInformation);
    ULONG length = buffer[0];
    if (status == kBufferOverflow && length + sizeof(ULONG) > bytes && length < 0x20000) {
      buffer.resize(length / sizeof(ULONG) + 2);
      continue;
    }
    if (status < 0) return std::wstring();
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + 1), length / sizeof(WCHAR));
  }
}

// Whether `handle`, opened as `name` inside the directory whose name is `parentName`, holds that
// entry itself rather than what a link there names. Without names to compare, the opener's own
// FILE_OPEN_REPARSE_POINT is trusted.
bool IsEntryItself(HANDLE handle, const std::wstring& parentName, const std::string& name) {
  if (parentName.empty()) return true;
  std::wstring actual = NameOf(handle);
  if (actual.empty()) return true;
  std::wstring expected = parentName;
  if (expected.back() != L'\\') expected += L'\\';
  expected += ToWide(name);
  return CompareStringOrdinal(actual.c_str(), static_cast<int>(actual.size()), expected.c_str(),
                              static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

bool Describe(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(handle, &info) != FALSE;
}

// Deletes what `handle` names (opened with DELETE access) when it is closed.
int DeleteByHandle(HANDLE handle) {
  const NativeApi& api = Api();
  if (api.setInformation == nullptr) {
    CloseHandle(handle);
    return kRemovalRefused;
  }
  NativeIoStatus io{};
  BOOLEAN remove = TRUE;
  Status status = api.setInformation(handle, &io, &remove, sizeof remove, kDispositionInformation);
  CloseHandle(handle);
  return status >= 0 ? kRemovalDone : RemovalError(status);
}

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

RemovalDirectory::~RemovalDirectory() {
  if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

RemovalDirectory::RemovalDirectory(RemovalDirectory&& other) noexcept { *this = std::move(other); }

RemovalDirectory& RemovalDirectory::operator=(RemovalDirectory&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) CloseHandle(AsHandle(handle_));
    handle_ = other.handle_;
    fileSystem_ = other.fileSystem_;
    device_ = other.device_;
    name_ = std::move(other.name_);
    other.handle_ = -1;
  }
  return *this;
}

int RemovalDirectory::OpenBase(const std::string& path) {
  std::wstring wide = ToWide(path);
  if (wide.empty()) return kRemovalMissing;
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return ErrorFromLastError();
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  full.resize(size);
  // The long form: no MAX_PATH limit for the base either.
  if (full.compare(0, 4, L"\\\\?\\") != 0) {
    full = full.compare(0, 2, L"\\\\") == 0 ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
  }
  HANDLE handle = CreateFileW(full.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrorFromLastError();
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(handle, info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    return kRemovalMissing;
  }
  *this = RemovalDirectory();
  handle_ = reinterpret_cast<intptr_t>(handle);
  fileSystem_ = info.dwVolumeSerialNumber;
  name_ = NameOf(handle);
  return kRemovalDone;
}

int RemovalDirectory::OpenChild(const RemovalDirectory& parent, const std::string& name) {
  HANDLE handle = nullptr;
  Status status = OpenRelative(AsHandle(parent.handle_), name,
                               FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, 0, &handle);
  if (status < 0) return RemovalError(status);
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(handle, info)) {
    CloseHandle(handle);
    return kRemovalRefused;
  }
  // Checked on the opened entry itself before anything inside it is touched.
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      !IsEntryItself(handle, parent.name_, name)) {
    CloseHandle(handle);
    return kRemovalIsLink;
  }
  if (info.dwVolumeSerialNumber != parent.fileSystem_) {
    CloseHandle(handle);
    return kRemovalOtherFileSystem;
  }
  *this = RemovalDirectory();
  handle_ = reinterpret_cast<intptr_t>(handle);
  fileSystem_ = info.dwVolumeSerialNumber;
  name_ = parent.name_.empty() ? std::wstring() : NameOf(handle);
  return kRemovalDone;
}

int RemovalDirectory::List(std::vector<RemovalEntry>& entries) const {
  entries.clear();
  const NativeApi& api = Api();
  if (api.queryDirectory == nullptr) return kRemovalRefused;
  std::vector<unsigned char> buffer(64 * 1024);
  BOOLEAN restart = TRUE;
  for (;;) {
    NativeIoStatus io{};
    Status status = api.queryDirectory(AsHandle(handle_), nullptr, nullptr, nullptr, &io,
                                       buffer.data(), static_cast<ULONG>(buffer.size()),
                                       kDirectoryInformation, FALSE, nullptr, restart);
    restart = FALSE;
    if (status == kNoMoreFiles) break;
    if (status < 0) return RemovalError(status);
    size_t offset = 0;
    for (;;) {
      const auto* record = reinterpret_cast<const DirectoryRecord*>(buffer.data() + offset);
      size_t length = record->fileNameLength / sizeof(WCHAR);
      std::wstring name(record->fileName, length);
      if (name != L"." && name != L"..") {
        RemovalEntry entry;
        entry.name = ToNarrow(name);
        DWORD attributes = record->fileAttributes;
        entry.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        entry.directory = !entry.link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.systemDirectory =
            attributes == (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);
        entries.push_back(std::move(entry));
      }
      if (record->nextEntryOffset == 0) break;
      offset += record->nextEntryOffset;
    }
  }
  return kRemovalDone;
}

int RemovalDirectory::Inspect(const std::string& name, RemovalEntry& entry) const {
  HANDLE handle = nullptr;
  Status status = OpenRelative(AsHandle(handle_), name, FILE_READ_ATTRIBUTES, 0, &handle);
  if (status < 0) return RemovalError(status);
  BY_HANDLE_FILE_INFORMATION info;
  bool described = Describe(handle, info);
  bool itself = described && IsEntryItself(handle, name_, name);
  CloseHandle(handle);
  if (!described) return kRemovalRefused;
  entry = RemovalEntry();
  entry.name = name;
  entry.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !itself;
  entry.directory = !entry.link && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.systemDirectory =
      info.dwFileAttributes == (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);
  return kRemovalDone;
}

int RemovalDirectory::RemoveEntry(const std::string& name) const {
  HANDLE handle = nullptr;
  Status status = OpenRelative(AsHandle(handle_), name, DELETE | FILE_READ_ATTRIBUTES, 0, &handle);
  if (status < 0) return RemovalError(status);
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(handle, info)) {
    CloseHandle(handle);
    return kRemovalRefused;
  }
  // A real directory is not a file: refused as the runtime's remove() refuses it. What a link
  // names, opened in the link's place, is never deleted.
  if (((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
       (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) ||
      !IsEntryItself(handle, name_, name)) {
    CloseHandle(handle);
    return kRemovalRefused;
  }
  return DeleteByHandle(handle);
}

int RemovalDirectory::RemoveSubdirectory(const std::string& name) const {
  HANDLE handle = nullptr;
  Status status = OpenRelative(AsHandle(handle_), name, DELETE | FILE_READ_ATTRIBUTES, 0, &handle);
  if (status < 0) return RemovalError(status);
  if (!IsEntryItself(handle, name_, name)) {
    CloseHandle(handle);
    return kRemovalRefused;
  }
  return DeleteByHandle(handle);
}

int RemovalDirectory::RemoveSelf(const RemovalDirectory& parent, const std::string& name) {
  // Windows deletes a directory only when no handle to it is left open.
  *this = RemovalDirectory();
  return parent.RemoveSubdirectory(name);
}

bool SameDirectory(const std::string& first, const std::string& second) {
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE handle = CreateFileW(ToWide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool described = Describe(handle, info);
    CloseHandle(handle);
    return described && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  };
  BY_HANDLE_FILE_INFORMATION a, b;
  return identity(first, a) && identity(second, b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace platform
