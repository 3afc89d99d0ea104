// One hive of the registry as stored on disk, for the Unix registry calls only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/Unix/Types.h"

namespace platform {

struct RegistryValue {
  std::wstring name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RegistryKeyData {
  std::wstring path;                             // as first created
  std::map<std::wstring, RegistryValue> values;  // by folded name
};

class RegistryHive {
 public:
  // Keys by folded path ("" is the hive's root, which always exists).
  using Keys = std::map<std::wstring, RegistryKeyData>;

  explicit RegistryHive(const std::string& hiveName);

  // Runs `read` on the stored keys under a shared lock.
  LONG Read(const std::function<LONG(const Keys&)>& read) const;
  // Runs `change` under an exclusive lock and stores the result when it returns ERROR_SUCCESS.
  LONG Update(const std::function<LONG(Keys&)>& change) const;

  // Case folding used for key paths and value names.
  static std::wstring Fold(const std::wstring& name);
  // "a\\b\\" becomes "a\\b": empty components are dropped.
  static std::wstring NormalizePath(const std::wstring& path);

 private:
  std::string hiveName_;
  std::string folder_;
  std::string file_;

  // `outdated` tells that the file is in the store's first format and wants rewriting.
  bool Load(Keys& keys, bool& outdated) const;
  bool Save(const Keys& keys) const;
  int LockFile(int operation) const;
};

}  // namespace platform
