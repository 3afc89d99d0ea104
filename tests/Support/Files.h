// Files in nested folders, made in one call.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/Support/TempDir.h"

namespace testsupport {

// Writes the file, making its missing folders first.
inline void MakeFile(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  WriteFile(path, content);
}

// Zips `members` of `folder` as stored into `zip` (which must not exist yet) and turns the first
// "MARK" in it into "WARK": the item holding the mark then fails its check while it is unpacked.
inline void ZipWithDamagedMark(const std::filesystem::path& folder, const std::string& members,
                               const std::filesystem::path& zip,
                               const std::filesystem::path& outputFile) {
  ASSERT_EQ(RunCommand("cd \"" + folder.string() + "\" && 7z a -tzip -mx=0 \"" + zip.string() +
                           "\" " + members,
                       outputFile),
            0);
  std::string bytes = ReadFile(zip);
  auto mark = bytes.find("MARK");
  ASSERT_NE(mark, std::string::npos);
  bytes[mark] = 'W';
  std::filesystem::remove(zip);
  WriteFile(zip, bytes);
}

}  // namespace testsupport
