// The Windows file, find and module functions the archive layer calls, with the error codes
// Windows gives.
#include "tests/Archive/ArchiveTestSupport.h"
#include "tests/WineQuirks.h"

using namespace testing_support;

namespace {

class PlatformFiles : public ScratchTest {};

// Distinguishes a missing file (ERROR_FILE_NOT_FOUND) from a missing parent folder
// (ERROR_PATH_NOT_FOUND). A folder opened as a file gives ERROR_ACCESS_DENIED for reading and for
// writing, and CREATE_NEW on an existing file gives ERROR_FILE_EXISTS.
TEST_F(PlatformFiles, OpeningAndCreatingReportWindowsErrors) {
  struct Case {
    std::string path;
    DWORD access;
    DWORD disposition;
    DWORD error;
  };
  writeFile(at("file"), "x");
  fs::create_directories(pathOf(at("dir")));
  const Case cases[] = {
      {"missing", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {"nowhere/missing", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"nowhere/new", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"dir", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {"dir", GENERIC_WRITE, CREATE_ALWAYS, ERROR_ACCESS_DENIED},
      {"file", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HANDLE file = CreateFileW(ToWide(at(c.path)).c_str(), c.access, FILE_SHARE_READ, nullptr, c.disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // The folder calls follow the same split: an existing folder gives ERROR_ALREADY_EXISTS, a
  // missing parent gives ERROR_PATH_NOT_FOUND, and DeleteFileW on a folder gives
  // ERROR_ACCESS_DENIED.
  EXPECT_FALSE(CreateDirectoryW(ToWide(at("dir")).c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(ToWide(at("a/b")).c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(DeleteFileW(ToWide(at("dir")).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetFileAttributesW(ToWide(at("missing")).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PlatformFiles, ReadOnlyFilesCannotBeWrittenUntilCleared) {
  std::wstring path = ToWide(at("file"));
  writeFile(at("file"), "x");
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_NE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  HANDLE refused = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // An open that succeeds is tolerated only where winequirks reports that a read-only file opens
  // for writing as root; everywhere else it must fail with ERROR_ACCESS_DENIED.
  if (refused != INVALID_HANDLE_VALUE && winequirks::ReadOnlyOpensForWritingAsRoot()) {
    CloseHandle(refused);
  } else {
    EXPECT_EQ(refused, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // CREATE_ALWAYS on an existing file succeeds but still sets ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(CloseHandle(file));
  // Truncating with zero attributes leaves neither the read-only bit nor the directory bit.
  EXPECT_EQ(GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY), 0u);
}

// The same file is made fresh on each round. Without FILE_SHARE_DELETE, deletion fails with
// ERROR_SHARING_VIOLATION and succeeds only after the handle is closed. With it, deletion works
// while the handle is still open.
TEST_F(PlatformFiles, OpenFilesCanBeDeletedOnlyWithDeleteSharing) {
  for (DWORD share : {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_DELETE}}) {
    SCOPED_TRACE(share);
    std::wstring path = ToWide(at("held"));
    writeFile(at("held"), "x");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    bool shared = (share & FILE_SHARE_DELETE) != 0;
    EXPECT_EQ(DeleteFileW(path.c_str()) != FALSE, shared);
    if (!shared) EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_TRUE(CloseHandle(file));
    if (!shared) EXPECT_TRUE(DeleteFileW(path.c_str()));
  }
}

TEST_F(PlatformFiles, HandlesReadWriteSeekAndKeepTimes) {
  std::wstring path = ToWide(at("data"));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);
  // With high set to 1 the target is 4 GiB + 3, beyond the 10 bytes written. The call returns the
  // low part, 3, and leaves high at 1.
  LONG high = 1;  // 4 GiB + 3: past the end is allowed
  EXPECT_EQ(SetFilePointer(file, 3, &high, FILE_BEGIN), 3u);
  EXPECT_EQ(high, 1);
  high = 0;
  // Moving back to 4 and calling SetEndOfFile cuts the file to "0123".
  EXPECT_EQ(SetFilePointer(file, 4, &high, FILE_BEGIN), 4u);
  EXPECT_TRUE(SetEndOfFile(file));
  const FILETIME time = {0xD53E8000, 0x01D5C4A9};  // 2020-01-01 00:00:00 UTC
  // Only the last-write time is set, and both of its halves must read back unchanged.
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(file, &info));
  EXPECT_EQ(info.nFileSizeLow, 4u);
  EXPECT_EQ(info.ftLastWriteTime.dwHighDateTime, time.dwHighDateTime);
  EXPECT_EQ(info.ftLastWriteTime.dwLowDateTime, time.dwLowDateTime);
  EXPECT_EQ(info.nNumberOfLinks, 1u);
  EXPECT_TRUE(CloseHandle(file));
  // Closing the same handle a second time fails with ERROR_INVALID_HANDLE.
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // Starts at 7 so the check proves GetFileSize overwrote it with 0.
  DWORD sizeHigh = 7;
  EXPECT_EQ(GetFileSize(file, &sizeHigh), 4u);
  EXPECT_EQ(sizeHigh, 0u);
  char buffer[8] = {};
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "0123");
  // Reading at end of file succeeds with zero bytes instead of failing.
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));  // end of file
  EXPECT_EQ(done, 0u);
  // With a null high part, -1 is a signed 32-bit offset, so FILE_BEGIN - 1 is negative and refused
  // with ERROR_NEGATIVE_SEEK.
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  CloseHandle(file);
}

TEST_F(PlatformFiles, FindFirstFileMatchesNamesAndPatterns) {
  writeFile(at("dir/one.txt"), "1");
  writeFile(at("dir/two.txt"), "22");
  writeFile(at("dir/three.bin"), "333");
  // Returns an empty set when FindFirstFileW fails and leaves the error code for the caller.
  // Otherwise it collects names until FindNextFileW fails, which must be with ERROR_NO_MORE_FILES.
  auto names = [&](const std::string& pattern) {
    std::set<std::wstring> found;
    WIN32_FIND_DATAW data;
    HANDLE search = FindFirstFileW(ToWide(at(pattern)).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
      found.insert(data.cFileName);
    } while (FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return found;
  };
  EXPECT_EQ(names("dir/*"), (std::set<std::wstring>{L".", L"..", L"one.txt", L"two.txt", L"three.bin"}));
  EXPECT_EQ(names("dir/t*.txt"), (std::set<std::wstring>{L"two.txt"}));
  // Each ? matches exactly one character, so both three-letter .txt names match.
  EXPECT_EQ(names("dir/???.txt"), (std::set<std::wstring>{L"one.txt", L"two.txt"}));
  EXPECT_EQ(names("dir/two.txt"), (std::set<std::wstring>{L"two.txt"}));
  // A pattern without wildcards names the folder itself, not its contents, and a trailing
  // separator matches nothing.
  EXPECT_EQ(names("dir"), (std::set<std::wstring>{L"dir"}));
  EXPECT_TRUE(names("dir/").empty());
  EXPECT_TRUE(names("dir/*.none").empty());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(PlatformModule, LibrariesLoadByBareNameAndCountTheirLoads) {
  EXPECT_EQ(LoadLibraryW(L"no-such-library.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_NE(GetModuleHandleA("kernel32.dll"), nullptr);

  // The Windows build has no codec library beside its tests.
  if (!fs::exists("7z.dll")) GTEST_SKIP() << "no codec library beside the tests";
  // A second load by the same bare name returns the same handle. One FreeLibrary only lowers the
  // count, so entry points can still be looked up afterwards.
  HMODULE first = LoadLibraryW(L"7z.dll");
  ASSERT_NE(first, nullptr);
  HMODULE second = LoadLibraryW(L"7z.dll");
  EXPECT_EQ(first, second);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_NE(GetProcAddress(first, "CreateObject"), nullptr);  // still loaded
  EXPECT_EQ(GetProcAddress(first, "NoSuchEntry"), nullptr);
  // An unknown export gives null and ERROR_PROC_NOT_FOUND.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(first));
}

}  // namespace
