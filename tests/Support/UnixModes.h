// The permission bits of a file, for the tests that run on Linux only.
#pragma once

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

namespace testsupport {

inline mode_t ModeOf(const std::string& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

}  // namespace testsupport
