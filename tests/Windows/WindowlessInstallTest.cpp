// The Windows half of the install round trip without windows: the package unpacker lays the
// product package out in an installation folder through the real 7z.dll, the record goes into
// the real registry, and the real Uninstall.exe removes it all again.
#include "Framework/InstallContract.h"
#include "Install/ZlibHelper.h"
#include "Platform/Windows.h"
#include "tests/Archive/ArchiveTestSupport.h"
#include "tests/Support/Polling.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testing_support;

namespace {

const std::wstring kRecordKey = ToWide(product::kRecordKey);

bool RecordExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRecordKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

void WriteRecord(const std::wstring& name, const std::wstring& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRecordKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Runs a program with arguments and waits for it; its exit code, or -1.
long RunAndWait(const std::wstring& program, const std::wstring& arguments, const std::wstring& dir) {
  std::wstring commandLine = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(),
                      &startup, &process)) {
    return -1;
  }
  WaitForSingleObject(process.hProcess, 120000);
  DWORD code = static_cast<DWORD>(-1);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

class WindowlessInstall : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    RegDeleteTreeW(HKEY_CURRENT_USER, kRecordKey.c_str());
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kRecordKey.c_str());
    ScratchTest::TearDown();
  }
};

TEST_F(WindowlessInstall, UnpackedPackageAndRecordAreRemovedByTheRealUninstaller) {
  // The product package laid out by the package build's own tool, with the real Windows
  // uninstaller and its list as the packaging tool writes it (one line per top-level name). The
  // product program is not run here: a copy of the uninstaller stands in (the sample product
  // needs Qt).
  const std::string content = at("content");
  ASSERT_TRUE(run("package_content.exe \"" + content + "\" \"" UNINSTALL_PATH "\" 2 60"));
  fs::copy_file(pathOf(UNINSTALL_PATH), pathOf(content + "/Uninstall.exe"));
  std::string list;
  for (const auto& entry : fs::directory_iterator(pathOf(content))) {
    list += (entry.is_directory() ? "<d>" : "<f>") + entry.path().filename().u8string() + "\r\n";
  }
  writeFile(content + "/Uninstall.xml", list);
  const std::string zip = at("Resources/Zaza Zivezuva.zip");
  fs::create_directories(pathOf(at("Resources")));
  ASSERT_TRUE(run(sevenZip("a -tzip \"" + zip + "\" \"" + content + "/*\"")));

  // As the install sequence does: the folder chosen, the unpacker over the package, the record.
  const std::string install = pathOf(at("Programs/Zaza Zivezuva")).make_preferred().u8string();
  fs::create_directories(pathOf(install));
  std::vector<double> ratios;
  {
    ZlibHelper unpacker(zip, install);
    unpacker.progressListener = [&](double ratio) { ratios.push_back(ratio); };
    unpacker.unzip();
  }
  ASSERT_FALSE(ratios.empty());
  EXPECT_EQ(ratios.back(), 1.0);
  ASSERT_EQ(listTree(install), listTree(content));
  WriteRecord(ToWide(product::kInstallDirValue), ToWide(install));
  ASSERT_TRUE(RecordExists());

  const std::wstring uninstaller = ToWide(install) + L"\\Uninstall.exe";
  EXPECT_EQ(RunAndWait(uninstaller, L"/S", ToWide(install)), 0);
  EXPECT_FALSE(RecordExists());
  // Its own file goes last, deleted by the command interpreter after it has ended.
  EXPECT_TRUE(testsupport::WaitFor([&] { return !fs::exists(pathOf(install + "\\Uninstall.exe")); },
                                   std::chrono::seconds(60)));
  // Nothing of the package is left; the emptied folder itself may remain. The interpreter may
  // be removing it right now, and a folder being deleted cannot be listed: wait for a state.
  EXPECT_TRUE(testsupport::WaitFor(
      [&] {
        std::error_code error;
        if (!fs::exists(pathOf(install), error) && !error) return true;
        const bool empty = fs::is_empty(pathOf(install), error);
        return !error && empty;
      },
      std::chrono::seconds(60)));
}

}  // namespace
