// Shared helpers of the archive tests: a scratch folder per test, UTF-8 <-> wide paths, files.
#pragma once

#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace testing_support {

namespace fs = std::filesystem;

inline std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &result[0], length);
  return result;
}

inline fs::path pathOf(const std::string& utf8) { return fs::u8path(utf8); }

inline void writeFile(const std::string& path, const std::string& data) {
  fs::create_directories(pathOf(path).parent_path());
  std::ofstream out(pathOf(path), std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(pathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = (fs::temp_directory_path() / ("zaza-archive-" + name)).u8string();
    fs::remove_all(pathOf(root_));
    fs::create_directories(pathOf(root_));
  }
  void TearDown() override {
    std::error_code ignored;
    // Read-only entries would stop the removal on Windows.
    for (const auto& entry : fs::recursive_directory_iterator(pathOf(root_), ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(pathOf(root_), ignored);
  }

  // A path below the scratch folder.
  std::string at(const std::string& relative) const { return root_ + "/" + relative; }

  std::string root_;
};

}  // namespace testing_support
