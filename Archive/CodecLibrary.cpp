#include "Archive/CodecLibrary.h"

#include "Archive/ArchiveException.h"

#include <cstring>

namespace archive {

namespace {
bool isBareName(const std::wstring& path) {
  return path.find_first_of(L"/\\:") == std::wstring::npos;
}
}  // namespace

CodecLibrary::CodecLibrary(const std::wstring& path) {
  // A bare name is looked for beside the program only: a copy planted in the current folder,
  // on PATH or in a system folder is never taken, and a missing one is told as missing.
  module_ = isBareName(path)
                ? LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR)
                : LoadLibraryW(path.c_str());
  if (module_ == nullptr) {
    throw ArchiveException("Cannot load 7-zip library (error " + std::to_string(GetLastError()) + ")");
  }
  FARPROC entry = GetProcAddress(module_, "CreateObject");
  if (entry == nullptr) {
    DWORD error = GetLastError();
    FreeLibrary(module_);
    throw ArchiveException("Cannot get CreateObject (error " + std::to_string(error) + ")");
  }
  std::memcpy(&createObject_, &entry, sizeof createObject_);
}

CodecLibrary::~CodecLibrary() { FreeLibrary(module_); }

void CodecLibrary::createObject(const GUID& classId, const GUID& interfaceId, void** object) const {
  if (createObject_(&classId, &interfaceId, object) != S_OK) {
    throw ArchiveException("Cannot get class object");
  }
}

}  // namespace archive
