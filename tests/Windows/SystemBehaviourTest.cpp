// Windows behaviour the uninstaller and the archive layer build on, where Wine is known to
// differ: the difference is asserted as a quirk, so a change on either side shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/Windows.h"
#include "tests/Support/TempDir.h"
#include "tests/WineQuirks.h"

namespace {

namespace fs = std::filesystem;

class SystemBehaviour : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.path() / "Zaza Zivezuva");
    testsupport::WriteFile(program(), "x");
  }
  fs::path program() const { return dir_.path() / "Zaza Zivezuva" / "Uninstall Program.exe"; }
  testsupport::TempDir dir_;
};

// The self-deletion passes the short path to "del" without quotes.
TEST_F(SystemBehaviour, ShortPathHasNoBlanksAndNamesTheSameFile) {
  wchar_t path[MAX_PATH];
  ASSERT_LT(program().wstring().size(), static_cast<size_t>(MAX_PATH));
  wcscpy(path, program().wstring().c_str());
  DWORD length = GetShortPathNameW(path, path, MAX_PATH);  // in place, as the uninstaller does
  ASSERT_GT(length, 0u);
  std::wstring shortPath(path, length);
  EXPECT_EQ(std::wstring::npos, shortPath.find(L' ')) << fs::path(shortPath).string();
  EXPECT_TRUE(fs::equivalent(fs::path(shortPath), program()));
  std::wstring name = fs::path(shortPath).filename().wstring();
  if (winequirks::HashedShortNames()) {
    EXPECT_NE(L"UNINST~1.EXE", name);
  } else if (name != program().filename().wstring()) {  // 8.3 names may be off on a volume
    EXPECT_EQ(L"UNINST~1.EXE", name);
  }
}

TEST_F(SystemBehaviour, DataStreamIsListedAsTheFilesOwn) {
  WIN32_FIND_STREAM_DATA stream{};
  HANDLE search =
      FindFirstStreamW(program().wstring().c_str(), FindStreamInfoStandard, &stream, 0);
  if (winequirks::AlternateStreamsAlwaysFail()) {
    EXPECT_EQ(INVALID_HANDLE_VALUE, search);
    EXPECT_EQ(static_cast<DWORD>(ERROR_HANDLE_EOF), GetLastError());
    return;
  }
  ASSERT_NE(INVALID_HANDLE_VALUE, search);
  EXPECT_STREQ(L"::$DATA", stream.cStreamName);
  EXPECT_EQ(1, stream.StreamSize.QuadPart);
  FindClose(search);
}

// The self-deletion starts the interpreter suspended, then orders the two processes by class.
TEST_F(SystemBehaviour, PriorityClassesOfASuspendedChild) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  wchar_t command[] = L"cmd.exe /c exit 0";
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE,
                             CREATE_SUSPENDED | CREATE_NO_WINDOW | IDLE_PRIORITY_CLASS, nullptr,
                             nullptr, &startup, &process));
  DWORD given = GetPriorityClass(process.hProcess);
  if (winequirks::CreationPriorityIgnored()) {
    EXPECT_EQ(static_cast<DWORD>(NORMAL_PRIORITY_CLASS), given);
  } else {
    EXPECT_EQ(static_cast<DWORD>(IDLE_PRIORITY_CLASS), given);
  }
  EXPECT_TRUE(SetPriorityClass(process.hProcess, IDLE_PRIORITY_CLASS));
  EXPECT_EQ(static_cast<DWORD>(IDLE_PRIORITY_CLASS), GetPriorityClass(process.hProcess));
  EXPECT_EQ(1u, ResumeThread(process.hThread));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 30000));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace
