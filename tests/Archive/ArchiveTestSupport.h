// Shared helpers of the archive tests: a scratch folder per test, files.
#pragma once

#include "tests/Support/Command.h"
#include "Platform/TextConvert.h"
#include "Platform/Windows.h"
#include "tests/Support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace testing_support {

namespace fs = std::filesystem;

using platform::ToWide;

inline fs::path pathOf(const std::string& utf8) { return fs::u8path(utf8); }

inline void writeFile(const std::string& path, const std::string& data) {
  fs::create_directories(pathOf(path).parent_path());
  testsupport::WriteFile(pathOf(path), data);
}

inline std::string readFile(const std::string& path) { return testsupport::ReadFile(pathOf(path)); }

// Runs a shell command line; true when it exits with 0.
inline bool run(const std::string& command) { return testsupport::RunShellCommand(command.c_str()) == 0; }

// A command line of the 7-Zip program with `arguments`, quiet: "7z" found on the path on Linux,
// "7z.exe" beside the test programs on Windows (the current folder, which cmd searches first).
inline std::string sevenZip(const std::string& arguments) {
  return "7z " + arguments + " -bd -bso0 -bsp0";
}

// Every entry below `root`, as '/'-separated relative UTF-8 paths, directories ending in '/'.
inline std::set<std::string> listTree(const std::string& root) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(pathOf(root))) {
    std::string relative = fs::relative(entry.path(), pathOf(root)).generic_u8string();
    entries.insert(entry.is_directory() ? relative + "/" : relative);
  }
  return entries;
}

// Bytes that do not compress.
inline std::string noise(size_t size, uint32_t seed) {
  std::string data(size, '\0');
  for (char& c : data) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return data;
}

// A fresh folder per test, removed afterwards.
class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<testsupport::TempDir>();
    root_ = dir_->path().u8string();
  }
  void TearDown() override { dir_.reset(); }

  // A path below the scratch folder.
  std::string at(const std::string& relative) const { return root_ + "/" + relative; }

  std::unique_ptr<testsupport::TempDir> dir_;
  std::string root_;
};

}  // namespace testing_support
