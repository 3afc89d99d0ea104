// Files in nested folders, made in one call.
#pragma once

#include <filesystem>
#include <string>

#include "tests/Support/TempDir.h"

namespace testsupport {

// Writes the file, making its missing folders first.
inline void MakeFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  WriteFile(path, content);
}

}  // namespace testsupport
