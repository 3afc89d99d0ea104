#include "Platform/RegularFile.h"

#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

namespace platform {

std::FILE* OpenRegularFile(const std::string& path, uint64_t& size) {
  size = 0;
  const std::wstring wide = ToWide(path);
  if (wide.empty()) return nullptr;
  // The wide runtime calls: the narrow ones read the path in the ANSI code page.
  struct _stat64 info;
  if (_wstat64(wide.c_str(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return nullptr;
  size = static_cast<uint64_t>(info.st_size);
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
  if (file == nullptr) return nullptr;
  // A device name ("CON", "NUL") passes the look by name; the open file tells.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace platform
