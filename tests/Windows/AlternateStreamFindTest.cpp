// The archive layer's find on a path naming an alternate data stream ("file:stream"): Windows
// enumerates the file's streams; Wine's enumeration always fails, and find then reports the
// stream as not found, as for a file without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Archive/FileSystem.h"
#include "Platform/Windows.h"
#include "tests/Support/Files.h"
#include "tests/Support/TempDir.h"
#include "tests/WineQuirks.h"

namespace {

namespace fs = std::filesystem;

TEST(AlternateStreamFind, NamedStreamIsFoundWithItsSizeOrReportedMissing) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "data.bin";
  testsupport::WriteFile(file, "12345");
  archive::FileFindInfo info;

  if (winequirks::AlternateStreamsAlwaysFail()) {
    for (const wchar_t* stream : {L":extra", L":extra:$DATA", L"::$DATA"}) {
      SCOPED_TRACE(fs::path(stream).string());
      EXPECT_FALSE(info.find(file.wstring() + stream));
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
      EXPECT_FALSE(info.isAlternateStream);
    }
    // The file itself is still found as a file.
    ASSERT_TRUE(info.find(file.wstring()));
    EXPECT_EQ(info.size, 5u);
    return;
  }

  // Windows (NTFS): a stream written beside the file's data.
  HANDLE stream = CreateFileW((file.wstring() + L":extra").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(stream, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(stream, "abc", 3, &written, nullptr));
  CloseHandle(stream);

  for (const wchar_t* name : {L":extra", L":extra:$DATA", L":EXTRA"}) {
    SCOPED_TRACE(fs::path(name).string());
    ASSERT_TRUE(info.find(file.wstring() + name));
    EXPECT_TRUE(info.isAlternateStream);
    EXPECT_EQ(info.size, 3u);
    EXPECT_EQ(info.name, L"data.bin:extra");
    EXPECT_FALSE(info.isDirectory());
  }
  EXPECT_FALSE(info.find(file.wstring() + L":missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
