#include "Platform/RegularFile.h"

#include <sys/stat.h>

namespace platform {

std::FILE* OpenRegularFile(const std::string& path, uint64_t& size) {
  size = 0;
  // Looked at before it is opened: opening a pipe would wait for a writer.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  size = static_cast<uint64_t>(info.st_size);
  return std::fopen(path.c_str(), "rb");
}

}  // namespace platform
