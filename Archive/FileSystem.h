// File-system helpers for the callbacks: finding a path (alternate data streams included),
// creating directories with their parents, deleting read-only files, and path prefixes.
// A backslash and a forward slash both separate where the platform treats them so.
#pragma once

#include "Platform/Windows.h"

#include <cstdint>
#include <string>

namespace archive {

class ChangeRecorder;

bool isPathSeparator(wchar_t c);
// Position of the last separator, or npos.
size_t findLastSeparator(const std::wstring& path);
// The text after the last separator.
std::wstring lastComponent(const std::wstring& path);

// The platform error of GetLastError() as an HRESULT: 0 gives E_FAIL.
HRESULT hresultFromLastError();
HRESULT hresultFromError(DWORD error);

// Position of the colon that starts an alternate stream name ("file:stream"), or -1.
int streamColonIndex(const std::wstring& path);
// Length of "\\server\" in "\\server\share" (and "\\?\UNC\server\"), or 0.
int serverPrefixLength(const std::wstring& path);
// Length of the part of the path that names its root ("C:\", "\\server\share\", "\"), or 0.
int rootPrefixLength(const std::wstring& path);
bool isDriveRoot(const std::wstring& path);

struct FileFindInfo {
  uint64_t size = 0;
  FILETIME creationTime = {};
  FILETIME lastAccessTime = {};
  FILETIME lastWriteTime = {};
  uint32_t attributes = 0;
  bool isAlternateStream = false;
  std::wstring name;

  bool isDirectory() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  // Fills the record for `path`; false (with the platform's last error) when nothing is there.
  bool find(const std::wstring& path);

 private:
  void clear();
  void fill(const WIN32_FIND_DATAW& data);
  bool findStream(const std::wstring& filePath, const std::wstring& streamName);
};

// One directory; true when it exists afterwards as a directory.
bool createDirectory(const std::wstring& path);
// A directory with every missing parent.
bool createDirectoryTree(const std::wstring& path);
// The same, telling `recorder` (when not null) before each level it creates.
bool createDirectoryTree(const std::wstring& path, ChangeRecorder* recorder);
// The bytes free to this user on the file system that holds `path` (or, when it does not exist
// yet, its nearest existing parent). False when that cannot be learnt.
bool freeSpaceAt(const std::wstring& path, uint64_t& bytes);
// Deletes a file even when it is read-only.
bool deleteFileForce(const std::wstring& path);

// The archive file as the open callback describes it to the codec library.
class ArchiveFileEntry {
 public:
  // Raises ArchiveException "Invalid path '<path>'!" when nothing is found there.
  explicit ArchiveFileEntry(const std::wstring& path);

  const std::wstring& path() const { return path_; }
  std::wstring name() const { return data_.cFileName; }
  bool isDirectory() const { return (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  uint64_t size() const {
    return (static_cast<uint64_t>(data_.nFileSizeHigh) << 32) | data_.nFileSizeLow;
  }
  uint32_t attributes() const { return data_.dwFileAttributes; }
  const FILETIME& creationTime() const { return data_.ftCreationTime; }
  const FILETIME& lastAccessTime() const { return data_.ftLastAccessTime; }
  const FILETIME& lastWriteTime() const { return data_.ftLastWriteTime; }

 private:
  std::wstring path_;
  WIN32_FIND_DATAW data_;
};

}  // namespace archive
