#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Framework/InstallContract.h"
#include "UninstallerHarness.h"
#include "tests/Support/Polling.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WaitFor;
using testsupport::MakeFile;
using namespace uninstalltest;

std::string EnvironmentOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The list the package carries: every file and folder below the package root, with
// backslashes, the list itself left out.
std::string ListOf(const fs::path& package) {
  std::string list;
  for (const auto& entry : fs::recursive_directory_iterator(package)) {
    std::string relative = fs::relative(entry.path(), package).generic_string();
    if (relative == "Uninstall.xml") continue;
    for (char& c : relative) c = c == '/' ? '\\' : c;
    list += (entry.is_directory() ? "<d>" : "<f>") + relative + "\r\n";
  }
  return list;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteInstallRecord();
    SetEnvironmentVariableW(L"DISPLAY", nullptr);
    scratch_ = root_.path() / "scratch";
    fs::create_directories(scratch_);
  }
  void TearDown() override { DeleteInstallRecord(); }

  bool Run7z(const std::string& arguments) {
    return testsupport::RunCommand("7z " + arguments, scratch_ / "7z.txt") == 0;
  }

  // The product package as the build makes it: the program, the uninstaller, its list, payload.
  fs::path MakePackage() {
    fs::path package = root_.path() / "package";
    MakeFile(package / "ZazaZivezuva.exe", "product");
    MakeFile(package / "readme.txt", "readme");
    MakeFile(package / "plugins" / "codec.dll", "codec");
    MakeFile(package / "plugins" / "platforms" / "qoffscreen.dll", "platform");
    MakeFile(package / "Resources" / "QML" / "Main.qml", "qml");
    fs::copy_file(UNINSTALL_PROGRAM, package / "Uninstall.exe");
    MakeFile(package / "Uninstall.xml", ListOf(package));
    fs::path zip = root_.path() / "Zaza Zivezuva.zip";
    EXPECT_TRUE(Run7z("a -tzip \"" + zip.string() + "\" \"" + package.string() + "/*\""));
    return zip;
  }

  // What the installer does after the user's click: unpack into the installation folder, make
  // the shortcuts where its toolkit puts them and record the installation.
  void InstallLikeTheInstaller(const fs::path& zip) {
    ASSERT_TRUE(Run7z("x -y \"-o" + install_.string() + "\" \"" + zip.string() + "\""));
    fs::permissions(install_ / "Uninstall.exe", fs::perms::owner_exec, fs::perm_options::add);
    const std::string home = EnvironmentOr("HOME", root_.path().string());
    desktopLink_ = fs::path(home) / "Desktop" / "ZazaZivezuva.lnk";
    fs::path menu = fs::path(EnvironmentOr("XDG_DATA_HOME", home + "/.local/share")) /
                    "applications" / "Zaza Zivezuva";
    startLink_ = menu / "ZazaZivezuva.lnk";
    uninstallLink_ = menu / "Uninstall.lnk";
    for (const auto& link : {desktopLink_, startLink_, uninstallLink_}) {
      fs::create_directories(link.parent_path());
      fs::remove(link);
    }
    fs::create_symlink(install_ / "ZazaZivezuva.exe", desktopLink_);
    fs::create_symlink(install_ / "ZazaZivezuva.exe", startLink_);
    fs::create_symlink(install_ / "Uninstall.exe", uninstallLink_);
    WriteRecordValue(product::kDesktopLinkValue, desktopLink_.string());
    WriteRecordValue(product::kInstallDirValue, install_.string());
    WriteRecordValue(product::kStartMenuLinkValue, startLink_.string());
  }

  void InstallAndUninstall(const fs::path& zip);

  TempDir root_;
  fs::path scratch_;
  fs::path install_ = root_.path() / "Programme \xc3\xbc" / "Zaza Zivezuva";
  fs::path desktopLink_, startLink_, uninstallLink_;
};

// Installs the package, runs the installed uninstaller from the installation folder and finds
// nothing of the product left but the user's own file.
void RoundTrip::InstallAndUninstall(const fs::path& zip) {
  InstallLikeTheInstaller(zip);
  MakeFile(install_ / "my settings.ini", "the user's own");

  const fs::path log = scratch_ / "interpreter.log";
  SetEnvironmentVariableW(L"COMSPEC", fs::path(FAKE_INTERPRETER).wstring().c_str());
  SetEnvironmentVariableW(L"INTERPRETER_LOG", log.wstring().c_str());
  RunResult run = RunProgram(install_ / "Uninstall.exe", install_, scratch_);
  SetEnvironmentVariableW(L"COMSPEC", nullptr);

  EXPECT_EQ(0, run.status);
  EXPECT_EQ((std::vector<std::string>{
                "Get Install Dir Success! Dir: " + install_.string(),
                "Get Desktop Link Path Success! Path: " + desktopLink_.string(),
                "Get Start Menu Link Path Success! Path: " + startLink_.string(),
                "Delete Install Dir Sucess!"}),
            run.lines);
  EXPECT_TRUE(WaitFor([&] { return !fs::exists(install_ / "Uninstall.exe"); }))
      << "the program was not deleted";
  EXPECT_EQ(std::set<std::string>{"my settings.ini"}, Names(install_));
  EXPECT_EQ("the user's own", ReadFile(install_ / "my settings.ini"));
  for (const auto& link : {desktopLink_, startLink_, uninstallLink_}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << link;
  }
  // The start-menu folder went with its last shortcut.
  EXPECT_FALSE(fs::exists(startLink_.parent_path()));
  EXPECT_FALSE(InstallRecordExists());
  // Where a running program may delete its own file it does; otherwise the interpreter does.
  if (RunningProgramDeletesItself()) {
    EXPECT_FALSE(fs::exists(log));
  } else {
    EXPECT_EQ("/c del " + (install_ / "Uninstall.exe").string() + "\n", ReadFile(log));
  }
}

TEST_F(RoundTrip, SmallPackageIsRemovedWithTheUninstallersOwnFile) {
  if (!Run7z("i")) GTEST_SKIP() << "7z is not installed";
  InstallAndUninstall(MakePackage());
}

TEST_F(RoundTrip, ProductPackageOfTheBuildIsRemovedWithTheUninstallersOwnFile) {
  const fs::path package = PRODUCT_PACKAGE;
  if (package.empty() || !fs::exists(package)) GTEST_SKIP() << "no product package in this build";
  if (!Run7z("i")) GTEST_SKIP() << "7z is not installed";
  InstallAndUninstall(package);
}

}  // namespace
