#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/InstallContract.h"
#include "UninstallerHarness.h"
#include "tests/WineQuirks.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::MakeFile;
using namespace uninstalltest;

const wchar_t kCompatibilityKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\"
    L"Persisted";
const std::string kRunning = "Zaza Zivezuva is running. Please turn off and try again!";

// A copy of the real uninstaller in an installation folder whose name has a blank.
class UninstallRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteInstallRecord();
    install_ = root_.path() / "Zaza Zivezuva";
    fs::create_directories(install_);
    fs::copy_file(UNINSTALL_PROGRAM, install_ / "Uninstall.exe");
    // No display: the failure box answers on standard error instead of waiting for a user.
    SetEnvironmentVariableW(L"DISPLAY", nullptr);
    SetEnvironmentVariableW(L"COMSPEC", nullptr);
  }
  void TearDown() override {
    for (int fd : held_) _close(fd);
    DeleteInstallRecord();
  }

  void Make(const std::string& relative) { MakeFile(install_ / fs::path(relative), "content"); }
  bool Exists(const std::string& relative) const {
    return fs::exists(fs::symlink_status(install_ / fs::path(relative)));
  }
  void Hold(const std::string& relative) {
    Make(relative);
    int fd = -1;
    ASSERT_EQ(0, _sopen_s(&fd, (install_ / fs::path(relative)).string().c_str(), _O_RDONLY,
                          _SH_DENYNO, _S_IREAD));
    held_.push_back(fd);
  }
  RunResult Run() { return RunProgram(install_ / "Uninstall.exe", install_, root_.path()); }
  std::string DirLine() const { return "Get Install Dir Success! Dir: " + install_.string(); }

  TempDir root_;
  fs::path install_;
  std::vector<int> held_;
};

TEST_F(UninstallRunTest, NoUsableInstallDirTouchesNothing) {
  struct Case {
    const char* label;
    std::string value;
    DWORD type;
  } cases[] = {
      {"no record", "", REG_NONE},
      {"expandable string", "", REG_EXPAND_SZ},
      {"file-system root", "/", REG_SZ},
      {"drive root", "C:\\", REG_SZ},
      {"blank", "   ", REG_SZ},
  };
  Make("ZazaZivezuva.exe");
  MakeFile(install_ / "Uninstall.xml", "<f>ZazaZivezuva.exe\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteInstallRecord();
    if (c.type != REG_NONE) {
      WriteRecordValue(product::kInstallDirValue, c.type == REG_EXPAND_SZ ? install_.string() : c.value, c.type);
    }
    RunResult run = Run();
    EXPECT_EQ(0, run.status);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ("Get Install Dir Failed!", run.lines.back());
    EXPECT_LE(run.lines.size(), 2u);
    EXPECT_TRUE(Exists("ZazaZivezuva.exe"));
    EXPECT_TRUE(Exists("Uninstall.xml"));
    EXPECT_TRUE(run.errors.empty());
  }
}

TEST_F(UninstallRunTest, SuccessReportsEachShortcutValueAndKeepsTheProgramWithoutInterpreter) {
  Make("ZazaZivezuva.exe");
  Make("bin/core.dll");
  Make("user notes.txt");
  MakeFile(install_ / "Uninstall.xml", "<f>ZazaZivezuva.exe\r\n<f>Uninstall.exe\r\n<d>bin\r\n");
  // Stored without its NUL, read whole; the start-menu shortcut no longer exists.
  WriteRecordValue(product::kInstallDirValue, install_.string(), REG_SZ, false);
  const std::string startLink = (root_.path() / "menu" / "ZazaZivezuva.lnk").string();
  WriteRecordValue(product::kStartMenuLinkValue, startLink);

  RunResult run = Run();
  EXPECT_EQ(0, run.status);
  EXPECT_EQ((std::vector<std::string>{DirLine(), "Get Desktop Link Path Failed!",
                                      "Get Start Menu Link Path Success! Path: " + startLink,
                                      "Delete Install Dir Sucess!"}),
            run.lines);
  EXPECT_FALSE(Exists("ZazaZivezuva.exe"));
  EXPECT_FALSE(Exists("bin"));
  EXPECT_FALSE(Exists("Uninstall.xml"));
  EXPECT_FALSE(InstallRecordExists());
  EXPECT_TRUE(Exists("user notes.txt"));
  EXPECT_TRUE(Exists("Uninstall.exe"));
}

TEST_F(UninstallRunTest, FailureShowsTheBoxAndKeepsEverythingForTheNextRun) {
  Make("ZazaZivezuva.exe");
  Hold("bin/core.dll");
  MakeFile(install_ / "Uninstall.xml", "<d>bin\n<f>ZazaZivezuva.exe\n");
  const fs::path desktopLink = root_.path() / "Desktop" / "ZazaZivezuva.lnk";
  MakeFile(desktopLink, "link");
  WriteRecordValue(product::kInstallDirValue, install_.string());
  WriteRecordValue(product::kDesktopLinkValue, desktopLink.string());

  RunResult run = Run();
  EXPECT_EQ(0, run.status);
  EXPECT_EQ((std::vector<std::string>{
                DirLine(), "core.dll had been opend by some application, can't delete.",
                "Given path is not a directory, the directory is not empty, or the directory is "
                "either the current working directory or the root directory.",
                "Delete Install Dir Failed!"}),
            run.lines);
  if (!winequirks::MessageBoxWithoutDisplayFailsAtOnce()) {
    EXPECT_NE(std::string::npos, run.errors.find("Installed Failed"));
    EXPECT_NE(std::string::npos, run.errors.find(kRunning));
  }
  EXPECT_TRUE(InstallRecordExists());
  EXPECT_TRUE(Exists("Uninstall.xml"));
  EXPECT_TRUE(Exists("Uninstall.exe"));
  EXPECT_TRUE(Exists("ZazaZivezuva.exe"));
  EXPECT_TRUE(fs::exists(desktopLink));

  // The product is closed: the next run completes.
  for (int fd : held_) _close(fd);
  held_.clear();
  run = Run();
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ("Delete Install Dir Sucess!", run.lines.back());
  EXPECT_FALSE(Exists("bin"));
  EXPECT_FALSE(fs::exists(desktopLink));
  EXPECT_FALSE(InstallRecordExists());
}

TEST_F(UninstallRunTest, MissingListIsReportedAsFailure) {
  WriteRecordValue(product::kInstallDirValue, install_.string());
  RunResult run = Run();
  EXPECT_EQ(0, run.status);
  EXPECT_EQ((std::vector<std::string>{DirLine(), "Parse Uninstall Config File Failed!",
                                      "Delete Install Dir Failed!"}),
            run.lines);
  EXPECT_TRUE(InstallRecordExists());
}

TEST_F(UninstallRunTest, CompatibilityRecordIsWrittenOnlyIntoAnExistingList) {
  HKEY key = nullptr;
  bool existed =
      RegOpenKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (existed) RegCloseKey(key);
  if (!existed) {
    Run();
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, KEY_READ, &key));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
  }
  Run();
  const std::wstring name = fs::canonical(install_ / "Uninstall.exe").wstring();
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, KEY_ALL_ACCESS, &key));
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE*>(&value), &size));
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
  EXPECT_EQ(1u, value);
  RegDeleteValueW(key, name.c_str());
  RegCloseKey(key);
  if (!existed) RegDeleteKeyW(HKEY_CURRENT_USER, kCompatibilityKey);
}

}  // namespace
