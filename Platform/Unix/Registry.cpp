/*
 * Implements the registry calls on top of RegistryHive. The predefined hive handles are fixed
 * numbers that are decoded by arithmetic. Keys that are opened or created get heap HKEY__ records,
 * tracked in a process-wide set under a mutex. Each call resolves its handle and subkey into a
 * hive index and a normalized path, folds that path to upper case, and runs a lambda inside the
 * hive's Read or Update. Those reload the hive file on every call. A handle keeps only a path, so
 * a key deleted through another handle shows up as ERROR_KEY_DELETED on the next value call made
 * through the stale handle.
 */
#include "Platform/Unix/Registry.h"

#include <cstring>
#include <mutex>
#include <set>

#include "Platform/TextConvert.h"
#include "Platform/Unix/Nls.h"
#include "Platform/Unix/RegistryHive.h"

using platform::RegistryHive;

// An open key: its hive, its path below the hive root and the access it was opened with.
struct HKEY__ {
  // Index into kHiveNames, from 0 to kHiveCount - 1.
  int hive;
  // Normalized path in the spelling stored for the key, with "" for the hive root; it is folded
  // again each time it is used.
  std::wstring path;
  // The rights asked for when the key was opened; they are never checked at open time, only by
  // WithKey.
  REGSAM access;
};

namespace {

// Each predefined HKEY is this value plus an index into kHiveNames, so HKEY_LOCAL_MACHINE
// (0x80000002) decodes to index 2, whose name also names the hive's file.
constexpr ULONG_PTR kFirstHive = 0x80000000u;
const char* const kHiveNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                  "HKEY_USERS"};
constexpr int kHiveCount = sizeof kHiveNames / sizeof kHiveNames[0];

// The handles handed out by NewKey and not yet closed; Resolve dereferences a handle only after
// finding it here.
struct OpenKeys {
  std::mutex mutex;
  std::set<HKEY> keys;
};

// Allocated once and never deleted, so the set still exists while static objects are being
// destroyed; the function-local static makes its creation thread-safe.
OpenKeys& Open() {
  static OpenKeys* open = new OpenKeys;
  return *open;
}

// Built per call: the folder follows XDG_CONFIG_HOME at the time of the call.
RegistryHive Hive(int index) { return RegistryHive(kHiveNames[index]); }

// For example, base "Software" with subKey "\\App\\" gives "Software\\App"; a null or empty subKey
// just normalizes the base.
std::wstring Join(const std::wstring& base, LPCWSTR subKey) {
  std::wstring path = base;
  if (subKey != nullptr && *subKey != L'\0') path += std::wstring(L"\\") + subKey;
  return RegistryHive::NormalizePath(path);
}

// Resolves a key handle and a subkey into a hive and a path; false for an unknown handle.
bool Resolve(HKEY key, LPCWSTR subKey, int& hive, std::wstring& path, REGSAM& access) {
  // Predefined handles are decoded without taking the lock and get full access, because they are
  // never opened.
  auto value = reinterpret_cast<ULONG_PTR>(key);
  if (value >= kFirstHive && value < kFirstHive + kHiveCount) {
    hive = static_cast<int>(value - kFirstHive);
    path = Join(L"", subKey);
    access = KEY_ALL_ACCESS;
    return true;
  }
  // Checking membership under the lock turns a closed or foreign pointer into ERROR_INVALID_HANDLE
  // before it is read.
  std::lock_guard<std::mutex> lock(Open().mutex);
  if (key == nullptr || Open().keys.count(key) == 0) return false;
  hive = key->hive;
  path = Join(key->path, subKey);
  access = key->access;
  return true;
}

// MAXIMUM_ALLOWED grants everything; otherwise every needed bit must be present. For example,
// KEY_READ (0x20019) contains KEY_QUERY_VALUE (0x0001) but not KEY_SET_VALUE (0x0002).
bool Allowed(REGSAM granted, REGSAM needed) {
  return (granted & MAXIMUM_ALLOWED) != 0 || (granted & needed) == needed;
}

HKEY NewKey(int hive, const std::wstring& path, REGSAM access) {
  HKEY key = new HKEY__{hive, path, access};
  std::lock_guard<std::mutex> lock(Open().mutex);
  Open().keys.insert(key);
  return key;
}

// Keys is ordered by folded path, so every descendant of "A" sorts at or after "A\\". The trailing
// backslash keeps a sibling such as "AB" from matching.
bool HasSubkeys(const RegistryHive::Keys& keys, const std::wstring& folded) {
  std::wstring prefix = folded + L"\\";
  auto it = keys.lower_bound(prefix);
  return it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Runs a query on the key's stored data, with ERROR_KEY_DELETED when the key is gone.
template <class Action>
LSTATUS WithKey(HKEY key, REGSAM needed, bool change, Action action) {
  int hive;
  std::wstring path;
  REGSAM access;
  if (!Resolve(key, nullptr, hive, path, access)) return ERROR_INVALID_HANDLE;
  if (!Allowed(access, needed)) return ERROR_ACCESS_DENIED;
  std::wstring folded = RegistryHive::Fold(path);
  if (change) {
    // Update saves the hive only when the action returns ERROR_SUCCESS, so a failed change leaves
    // the file as it was.
    return Hive(hive).Update([&](RegistryHive::Keys& keys) -> LONG {
      auto it = keys.find(folded);
      return it == keys.end() ? ERROR_KEY_DELETED : action(it->second);
    });
  }
  return Hive(hive).Read([&](const RegistryHive::Keys& keys) -> LONG {
    auto it = keys.find(folded);
    return it == keys.end() ? ERROR_KEY_DELETED
                            : action(const_cast<platform::RegistryKeyData&>(it->second));
  });
}

// A null name stands for the key's default value, stored under "".
std::wstring ValueName(LPCWSTR name) { return name == nullptr ? std::wstring() : name; }

}  // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  int hive;
  std::wstring path;
  REGSAM access;
  if (!Resolve(key, subKey, hive, path, access)) return ERROR_INVALID_HANDLE;
  std::wstring folded = RegistryHive::Fold(path);
  LSTATUS status = Hive(hive).Read([&](const RegistryHive::Keys& keys) -> LONG {
    auto it = keys.find(folded);
    // Opening never creates a key: only RegCreateKeyExW does.
    if (it == keys.end()) return ERROR_FILE_NOT_FOUND;
    // The handle takes the stored spelling, so opening "software\\app" after it was created as
    // "Software\\App" yields the path "Software\\App".
    path = it->second.path;
    return ERROR_SUCCESS;
  });
  // desired is stored without any check; value calls check it later.
  if (status == ERROR_SUCCESS) *result = NewKey(hive, path, desired);
  return status;
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM desired,
                        LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  int hive;
  std::wstring path;
  REGSAM access;
  if (!Resolve(key, subKey, hive, path, access)) return ERROR_INVALID_HANDLE;
  bool created = false;
  LSTATUS status = Hive(hive).Update([&](RegistryHive::Keys& keys) -> LONG {
    // Every missing level is created, each keeping the spelling it was created with.
    size_t end = 0;
    while (end != std::wstring::npos) {
      end = path.find(L'\\', end + 1);
      std::wstring prefix = path.substr(0, end);
      auto& entry = keys[RegistryHive::Fold(prefix)];
      if (entry.path.empty() && !prefix.empty()) {
        entry.path = prefix;
        created = true;
      }
    }
    // An existing key keeps its first spelling, whatever case the caller used.
    path = keys[RegistryHive::Fold(path)].path;
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewKey(hive, path, desired);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
  // A buffer needs a size; with no buffer, a non-null dataSize receives the needed size.
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  std::wstring folded = RegistryHive::Fold(ValueName(valueName));
  return WithKey(key, KEY_QUERY_VALUE, false, [&](platform::RegistryKeyData& stored) -> LONG {
    auto it = stored.values.find(folded);
    if (it == stored.values.end()) return ERROR_FILE_NOT_FOUND;
    const platform::RegistryValue& value = it->second;
    if (type != nullptr) *type = value.type;
    DWORD size = static_cast<DWORD>(value.data.size());
    LONG status = ERROR_SUCCESS;
    if (data != nullptr) {
      // When the buffer is too small nothing is copied, but the needed size is still written
      // below.
      if (*dataSize < size) {
        status = ERROR_MORE_DATA;
      } else if (size > 0) {
        std::memcpy(data, value.data.data(), size);
      }
    }
    if (dataSize != nullptr) *dataSize = size;
    return status;
  });
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD dataSize) {
  // Empty data (null with size 0) is accepted and stores a value with no bytes.
  if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
  std::wstring name = ValueName(valueName);
  return WithKey(key, KEY_SET_VALUE, true, [&](platform::RegistryKeyData& stored) -> LONG {
    platform::RegistryValue& value = stored.values[RegistryHive::Fold(name)];
    // The first spelling of a value name is kept; later sets that differ only in case replace the
    // type and data only.
    if (value.name.empty()) value.name = name;
    value.type = type;
    // The bytes are stored exactly as given, so for REG_SZ the caller's size decides whether the
    // terminator is kept.
    value.data.assign(data, data + dataSize);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  std::wstring folded = RegistryHive::Fold(ValueName(valueName));
  return WithKey(key, KEY_SET_VALUE, true, [&](platform::RegistryKeyData& stored) -> LONG {
    return stored.values.erase(folded) == 1 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
  });
}

namespace {

LSTATUS DeleteKey(HKEY key, LPCWSTR subKey, bool withSubkeys) {
  int hive;
  std::wstring path;
  REGSAM access;
  if (!Resolve(key, subKey, hive, path, access)) return ERROR_INVALID_HANDLE;
  // The hive root cannot be deleted.
  if (path.empty()) return ERROR_ACCESS_DENIED;
  std::wstring folded = RegistryHive::Fold(path);
  return Hive(hive).Update([&](RegistryHive::Keys& keys) -> LONG {
    if (keys.count(folded) == 0) return ERROR_FILE_NOT_FOUND;
    // No access rights are checked for deletion; only whether there are subkeys matters.
    if (HasSubkeys(keys, folded)) {
      if (!withSubkeys) return ERROR_ACCESS_DENIED;
      std::wstring prefix = folded + L"\\";
      auto it = keys.lower_bound(prefix);
      while (it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
        it = keys.erase(it);
      }
    }
    // Handles still open on the deleted key remain valid and report ERROR_KEY_DELETED.
    keys.erase(folded);
    return ERROR_SUCCESS;
  });
}

}  // namespace

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, subKey, false); }

LSTATUS SHDeleteKeyW(HKEY key, LPCWSTR subKey) { return DeleteKey(key, subKey, true); }

LSTATUS SHDeleteKeyA(HKEY key, LPCSTR subKey) {
  std::wstring wide;
  if (subKey != nullptr && *subKey != '\0') {
    wide = platform::ToWide(subKey, CP_ACP);
    // A non-empty subkey that converts to nothing is rejected; otherwise it would reach
    // SHDeleteKeyW as "" and delete the handle's own key.
    if (wide.empty()) return ERROR_INVALID_PARAMETER;
  }
  return SHDeleteKeyW(key, wide.c_str());
}

LSTATUS RegCloseKey(HKEY key) {
  auto value = reinterpret_cast<ULONG_PTR>(key);
  // Predefined handles are never allocated, so closing one does nothing.
  if (value >= kFirstHive && value < kFirstHive + kHiveCount) return ERROR_SUCCESS;
  {
    std::lock_guard<std::mutex> lock(Open().mutex);
    // Erasing under the lock before deleting means a second close of the same handle gets
    // ERROR_INVALID_HANDLE instead of a double delete.
    if (key == nullptr || Open().keys.erase(key) == 0) return ERROR_INVALID_HANDLE;
  }
  delete key;
  return ERROR_SUCCESS;
}
