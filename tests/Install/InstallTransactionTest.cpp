// An installation completes, or the machine is as it was: the real installer process, the real
// package and codec library, cancelled through the window close, failing on a damaged item or a
// full disk, killed at points spread over the unpacking; each compared with full snapshots of
// the trees it touches (target side, registry store, shortcut folders, the user's data folder).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Framework/InstallContract.h"
#include "Install/RegistryValues.h"
#include "Platform/TextConvert.h"
#include "Platform/Windows.h"
#include "tests/Support/Command.h"
#include "tests/Support/Files.h"
#include "tests/Support/Polling.h"
#include "tests/Support/Snapshot.h"
#include "tests/Support/StandInWindows.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::Snapshot;
using testsupport::SnapshotOptions;
using testsupport::StageDir;
using testsupport::WriteFile;

namespace {

const std::string& kRecordKey = product::kRecordKeyPath;

// The quick window logs that it is shown and when it becomes active, then runs `actions`.
std::string QuickDocument(const std::string& actions) {
  return testsupport::QuickWindowDocument("console.log(\"shown\"); " + actions,
                                          "    onActiveChanged: if (active) console.log(\"quick window active\")\n");
}

// The custom window installs into `dir` whenever it is shown and not installing (again after a
// failure, as a user would try again) and, with `closeAt` >= 0, closes itself once the progress
// reaches that ratio (a user closing the window while it installs).
std::string CustomDocument(const std::string& dir, double closeAt) {
  testsupport::CustomWindowPlay custom;
  custom.installDir = dir;
  custom.installAgainWhenIdle = true;
  custom.closeAt = closeAt;
  return testsupport::CustomWindowDocument(custom);
}

class Transaction : public ::testing::Test {
 protected:
  void SetUp() override {
    work = root.path() / "work";
    home = root.path() / "home";
    documents = root.path() / "qml";
    place = root.path() / "place";
    target = place / "Zaza Zivezuva";
    fs::create_directories(work / "Resources");
    fs::create_directories(home / "Desktop");
    fs::create_directories(home / ".local/share/applications");
    fs::create_directories(home / ".config");
    fs::create_directories(documents);
    fs::create_directories(place);
    for (const char* entry : {"QML", "Locale"}) {
      fs::create_symlink(StageDir() / "Resources" / entry, work / "Resources" / entry);
    }
    UsePackage(StageDir() / "Resources" / "Zaza Zivezuva.zip");
    testsupport::UseHome(home);
    testsupport::SetEnvironment("DAZI_ZAR_ADOR", (documents.string() + "/").c_str());
    // Reading the record makes the store's folder and lock file (the installer reads it at
    // every start): part of the picture before.
    RecordedDir();
  }

  void TearDown() override {
    StopProduct();
    std::system(("pkill -f \"" + root.path().string() + "/\" 2>/dev/null").c_str());
  }

  void UsePackage(const fs::path& zip) {
    fs::remove(work / "Resources" / "Zaza Zivezuva.zip");
    fs::create_symlink(zip, work / "Resources" / "Zaza Zivezuva.zip");
  }

  void Documents(const std::string& quickActions, const std::string& dir, double closeAt = -1) {
    WriteFile(documents / "QuickInstallWndView.qml", QuickDocument(quickActions));
    WriteFile(documents / "CustomInstalWndView.qml", CustomDocument(dir, closeAt));
  }

  // Everything an installation may touch, for a before/after comparison.
  std::string Picture(SnapshotOptions options = {}) {
    std::ostringstream out;
    for (const fs::path& tree : {place, home / "Desktop", home / ".local/share"}) {
      Snapshot snapshot(tree, options);
      out << "[" << tree.string() << "]\n" << Snapshot().difference(snapshot);
    }
    // The registry as the programs see it: a rollback of the record rewrites the store's file
    // (its time changes, an empty store stays), its content is what counts.
    HKEY key = nullptr;
    out << "[registry] key="
        << (RegOpenKeyExW(HKEY_CURRENT_USER, platform::ToWide(product::kRecordKey).c_str(), 0,
                          KEY_READ, &key) == ERROR_SUCCESS);
    if (key != nullptr) RegCloseKey(key);
    for (const char* name :
         {product::kInstallDirValue, product::kDesktopLinkValue, product::kStartMenuLinkValue}) {
      std::string value;
      out << " " << name << "=" << (ReadRegistryValue(kRecordKey, name, value) ? value : "-");
    }
    return out.str() + "\n";
  }

  std::string Run(const fs::path& program, int& status, const char* output = "run.txt") {
    testsupport::ScopedCurrentDir cwd(work);
    status = testsupport::RunCommand("timeout 300 \"" + program.string() + "\"",
                                     root.path() / output);
    return ReadFile(root.path() / output);
  }
  // The installer reads the Resources beside its program (and logs there): a copy of the program
  // in the working folder, with its codec library, runs on this folder's package.
  fs::path InstallerProgram() {
    const fs::path program = work / "ZazaZivezuvaInstall";
    if (!fs::exists(program)) {
      std::error_code linked;
      fs::create_hard_link(StageDir() / "ZazaZivezuvaInstall", program, linked);
      if (linked) fs::copy_file(StageDir() / "ZazaZivezuvaInstall", program);
      fs::create_symlink(StageDir() / "7z.dll", work / "7z.dll");
    }
    return program;
  }
  std::string Installer(int& status) { return Run(InstallerProgram(), status); }
  std::string Player(int& status) { return Run(INSTALL_PLAYER_PATH, status); }

  // A completed installation into `target`, its product stopped again.
  void InstallCompletely(const fs::path& dir) {
    // The start record of this run's product is then the only one.
    fs::remove(home / ".local/share/Zaza Zivezuva/launches.log");
    Documents("root.sigBtnCustomInstallClicked()", dir.string());
    int status = -1;
    std::string out = Installer(status);
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(fs::exists(dir / "Uninstall.xml")) << out;
    WaitForProductAndStop();
  }

  void WaitForProductAndStop() {
    fs::path log = home / ".local/share/Zaza Zivezuva/launches.log";
    ASSERT_TRUE(testsupport::WaitFor([&] {
      return fs::exists(log) && ReadFile(log).find('\n') != std::string::npos;
    }));
    std::string lines = ReadFile(log);
    std::string last = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
    if (last.size() == lines.size() + 1) last = lines;
    std::istringstream in(last);
    std::string time;
    std::getline(in, time, '\t');
    std::getline(in, productPid, '\t');
    StopProduct();
  }

  void StopProduct() {
    if (productPid.empty()) return;
    std::system(("kill " + productPid + " 2>/dev/null").c_str());
    // Ended (or a zombie nobody reaps here): the instance key is free again.
    const fs::path stat = "/proc/" + productPid + "/stat";
    testsupport::WaitFor([&] {
      return !fs::exists(stat) || ReadFile(stat).find(") Z") != std::string::npos;
    });
    productPid.clear();
  }

  // Runs the installer (its documents written already) and kills it once `far` holds while the
  // journal exists. The installer runs in short strides and is held still while `far` looks, so
  // that it can neither finish between the look and the kill nor run far past the point.
  void KillWhen(const std::function<bool()>& far, const std::string& what) {
    const fs::path program = InstallerProgram();
    testsupport::ScopedCurrentDir cwd(work);
    const fs::path output = root.path() / "killed.txt";
    pid_t child = fork();
    if (child == 0) {
      freopen(output.c_str(), "w", stdout);
      execl(program.c_str(), "ZazaZivezuvaInstall", nullptr);
      _exit(127);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    bool reached = false;
    bool ended = false;
    while (!reached && !ended && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      kill(child, SIGSTOP);
      int status = 0;
      waitpid(child, &status, WUNTRACED);
      ended = !WIFSTOPPED(status);
      reached = !ended && fs::exists(target / ".zaza-install-journal") && far();
      if (!reached && !ended) kill(child, SIGCONT);
    }
    if (!ended) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    ASSERT_TRUE(reached) << what << (ended ? ": the installer ended first\n" : ": not reached\n")
                         << ReadFile(output);
    EXPECT_TRUE(fs::exists(target / ".zaza-install-journal")) << "killed while installing";
  }

  bool ProductStarted() { return fs::exists(home / ".local/share/Zaza Zivezuva/launches.log"); }

  std::string RecordedDir() {
    std::string value;
    ReadRegistryValue(kRecordKey, product::kInstallDirValue, value);
    return value;
  }

  testsupport::TempDir root;
  fs::path work, home, documents, place, target;
  std::string productPid;
};

struct CancelCase {
  const char* name;
  bool reinstall;
  double closeAt;
};

class CancelThroughTheWindow : public Transaction,
                               public ::testing::WithParamInterface<CancelCase> {};

// Closing the window while it installs asks; the player answers yes: everything goes back.
TEST_P(CancelThroughTheWindow, LeavesEverythingAsItWas) {
  if (GetParam().reinstall) {
    InstallCompletely(target);
    if (HasFatalFailure()) return;
    fs::remove(home / ".local/share/Zaza Zivezuva/launches.log");
  }
  const std::string before = Picture();
  Documents("root.sigBtnCustomInstallClicked()", target.string(), GetParam().closeAt);
  int status = -1;
  std::string out = Player(status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("box:ZazaZivezuva|Stop the installation?"), std::string::npos) << out;
  EXPECT_EQ(before, Picture()) << out;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(ProductStarted()) << "no product start after a cancel";
}

const CancelCase kCancelCases[] = {
    {"FreshEarly", false, 0.0},     {"FreshMiddle", false, 0.5},
    {"FreshLate", false, 0.97},     {"ReinstallEarly", true, 0.0},
    {"ReinstallMiddle", true, 0.5}, {"ReinstallLate", true, 0.97},
};
INSTANTIATE_TEST_SUITE_P(Install, CancelThroughTheWindow, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Closed as the last item is written, while the post-install step may already run. Whatever the
// moment, what the user saw holds: asked and answered "stop", nothing changed and nothing
// started; not asked (it had completed), the installation is complete.
class CloseAtTheEnd : public Transaction, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseAtTheEnd, WhatTheUserSawHolds) {
  if (GetParam()) {
    InstallCompletely(target);
    if (HasFatalFailure()) return;
    fs::remove(home / ".local/share/Zaza Zivezuva/launches.log");
  }
  // Into another folder than before: the completion then also removes the earlier copy, which a
  // stop must leave in place.
  const fs::path dir = place / "elsewhere";
  const std::string before = Picture();
  Documents("root.sigBtnCustomInstallClicked()", dir.string(), 1.0);
  int status = -1;
  std::string out = Player(status);
  EXPECT_EQ(status, 0) << out;
  if (out.find("box:ZazaZivezuva|Stop the installation?") != std::string::npos) {
    EXPECT_EQ(before, Picture()) << out;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(ProductStarted()) << "no product start after a stop\n" << out;
  } else {
    EXPECT_TRUE(fs::exists(dir / "Uninstall.xml")) << out;
    EXPECT_EQ(RecordedDir(), dir.string()) << out;
    EXPECT_FALSE(fs::exists(target / "Uninstall.xml")) << "the earlier copy was moved\n" << out;
    WaitForProductAndStop();
  }
}

INSTANTIATE_TEST_SUITE_P(Install, CloseAtTheEnd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Reinstall" : "Fresh"; });

// A package whose item near the end fails its check: rolled back, the user told.
class DamagedPackage : public Transaction, public ::testing::WithParamInterface<bool> {};

TEST_P(DamagedPackage, RollsBackAndTellsTheUser) {
  if (GetParam()) {
    InstallCompletely(target);
    if (HasFatalFailure()) return;
    fs::remove(home / ".local/share/Zaza Zivezuva/launches.log");
  }
  fs::path content = root.path() / "content";
  fs::create_directories(content / "data");
  WriteFile(content / "ZazaZivezuva.exe", "not run");
  WriteFile(content / "Uninstall.xml", "<f>ZazaZivezuva.exe</f>\n<d>data</d>\n");
  for (int i = 0; i < 20; ++i) {
    WriteFile(content / "data" / ("part" + std::to_string(i) + ".bin"), std::string(20000, 'a' + i));
  }
  WriteFile(content / "zz-last.bin", std::string(4096, 'Z') + "MARK" + std::string(4096, 'Z'));
  fs::path zip = root.path() / "damaged.zip";
  ASSERT_NO_FATAL_FAILURE(testsupport::ZipWithDamagedMark(
      content, "ZazaZivezuva.exe Uninstall.xml data zz-last.bin", zip, root.path() / "7z.txt"));
  UsePackage(zip);

  const std::string before = Picture();
  Documents("root.sigBtnCustomInstallClicked()", target.string());
  int status = -1;
  std::string out = Player(status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("|A file in the installation package is damaged. Please download the "
                     "installer again.|"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("zz-last.bin (CRC Failed, 0x80004005)"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Nothing on your computer was changed."), std::string::npos) << out;
  EXPECT_EQ(before, Picture()) << out;
  EXPECT_FALSE(ProductStarted());
}

INSTANTIATE_TEST_SUITE_P(Install, DamagedPackage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Reinstall" : "Fresh"; });

// A small file system that fills up while the package is unpacked.
TEST_F(Transaction, FullDiskRollsBackAndTellsTheUser) {
  fs::path mount = place / "small";
  fs::create_directories(mount);
  if (testsupport::RunCommand("mount -t tmpfs -o size=4m tmpfs \"" + mount.string() + "\"",
                              root.path() / "mount.txt") != 0) {
    GTEST_SKIP() << "cannot mount a size-limited tmpfs here (needs mount rights): "
                 << ReadFile(root.path() / "mount.txt");
  }
  struct Unmount {
    fs::path dir;
    ~Unmount() { std::system(("umount \"" + dir.string() + "\"").c_str()); }
  } unmount{mount};
  testsupport::MakeFile(mount / "mine" / "notes.txt", "the user's own");
  const fs::path small = mount / "Zaza Zivezuva";
  const std::string before = Picture();
  Documents("root.sigBtnCustomInstallClicked()", small.string());
  int status = -1;
  std::string out = Player(status);
  EXPECT_EQ(status, 0) << out;
  // The user is told the disk is full, and where.
  EXPECT_NE(out.find("|There is not enough free space on the disk. Free some space or choose "
                     "another folder, then try again.|" +
                     small.string()),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Nothing on your computer was changed."), std::string::npos) << out;
  EXPECT_EQ(before, Picture()) << out;
  EXPECT_TRUE(RecordedDir().empty());
}

// Killed at points spread over the unpacking (by bytes written): the next start rolls back
// before its window shows, and a completed run then equals an uninterrupted one.
TEST_F(Transaction, KillAtAnyPointThenStartAgain) {
  // The reference: an uninterrupted installation elsewhere, then forgotten again.
  const fs::path reference = root.path() / "reference" / "Zaza Zivezuva";
  InstallCompletely(reference);
  if (HasFatalFailure()) return;
  const SnapshotOptions content{false, true};
  const Snapshot expected(reference, content);
  uint64_t total = 0;
  for (auto& entry : fs::recursive_directory_iterator(reference)) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  fs::remove_all(reference);
  fs::remove_all(home / ".config/zaza-registry");
  fs::remove_all(home / "Desktop");
  fs::remove_all(home / ".local/share");
  fs::create_directories(home / "Desktop");
  fs::create_directories(home / ".local/share/applications");
  RecordedDir();
  // Half of the points over a fresh folder, half over an earlier installation's place.
  testsupport::MakeFile(place / "other" / "keep.txt", "unrelated");

  const int kPoints = 10;
  for (int point = 0; point < kPoints; ++point) {
    const uint64_t threshold = total * point / (kPoints + 1);
    const std::string before = Picture();
    Documents("root.sigBtnCustomInstallClicked()", target.string());
    auto written = [&] {
      uint64_t sum = 0;
      std::error_code error;
      for (auto it = fs::recursive_directory_iterator(target, error);
           it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        if (it->is_regular_file(error) &&
            it->path().string().find(".zaza-install-journal") == std::string::npos) {
          sum += it->file_size(error);
        }
      }
      return sum;
    };
    KillWhen([&] { return written() >= threshold; }, "point " + std::to_string(point));
    if (HasFatalFailure()) return;

    // The next start: nothing done but the rollback before the window (which closes itself).
    Documents("root.close()", "");
    int status = -1;
    std::string out = Installer(status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Rolled back the interrupted installation"), std::string::npos) << out;
    EXPECT_EQ(before, Picture()) << "point " << point << " of " << threshold << " bytes\n" << out;
  }

  // And a complete run afterwards equals the uninterrupted one.
  InstallCompletely(target);
  if (HasFatalFailure()) return;
  const Snapshot installed(target, content);
  EXPECT_EQ(expected, installed) << expected.difference(installed);
  EXPECT_EQ(RecordedDir(), target.string());
}

// Killed while reinstalling over a working installation, then the uninstaller run first (not the
// installer): it rolls the interrupted installation back before it removes anything, so the
// earlier installation goes as a whole and the user's own file in its folder stays.
TEST_F(Transaction, UninstallerRunFirstAfterAKillRollsBackBeforeRemoving) {
  InstallCompletely(target);
  if (HasFatalFailure()) return;
  fs::remove(home / ".local/share/Zaza Zivezuva/launches.log");
  WriteFile(target / "my settings.ini", "the user's own");
  // The uninstaller as the start menu's link starts it, from the folder.
  const fs::path uninstaller = target / "Uninstall.exe";
  const auto uninstallerSize = fs::file_size(uninstaller);
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(target)) files += entry.is_regular_file();

  Documents("root.sigBtnCustomInstallClicked()", target.string());
  auto kept = [&] {
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target / ".zaza-install-journal", error)) {
      count += entry.path().filename().string().rfind("kept-", 0) == 0;
    }
    return count;
  };
  // Half of the installation's files replaced (and kept aside) by the new run, the uninstaller
  // among them whole.
  KillWhen(
      [&] {
        std::error_code error;
        return kept() >= files / 2 && fs::file_size(uninstaller, error) == uninstallerSize;
      },
      "half of the files replaced");
  if (HasFatalFailure()) return;

  testsupport::SetEnvironment("COMSPEC", FAKE_INTERPRETER);
  const int status = testsupport::RunCommand(
      "cd \"" + uninstaller.parent_path().string() + "\" && timeout 300 ./Uninstall.exe /S",
      root.path() / "uninstall.txt");
  testsupport::SetEnvironment("COMSPEC", nullptr);
  const std::string out = ReadFile(root.path() / "uninstall.txt");
  EXPECT_EQ(status, 0) << out;
  const auto rolledBack = out.find("Rolled back");
  EXPECT_NE(rolledBack, std::string::npos) << out;
  EXPECT_LT(rolledBack, out.find("Delete Install Dir Sucess!")) << out;
  testsupport::WaitFor([&] { return !fs::exists(uninstaller); });
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    left.push_back(entry.path().lexically_relative(target).string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"my settings.ini"}) << out;
  EXPECT_EQ(ReadFile(target / "my settings.ini"), "the user's own");
  EXPECT_TRUE(RecordedDir().empty()) << out;
  EXPECT_FALSE(fs::exists(fs::symlink_status(home / "Desktop/ZazaZivezuva.lnk"))) << out;
  EXPECT_FALSE(ProductStarted());
}

// A folder of the user's own gets the product in a folder of its own; the uninstaller then
// leaves everything that was there before.
TEST_F(Transaction, ForeignFolderGetsAProductFolderAndKeepsTheUsersFiles) {
  const fs::path mine = place / "My Stuff";
  testsupport::MakeFile(mine / "data" / "photo.jpg", "jpeg");
  testsupport::MakeFile(mine / "notes.txt", "notes");
  Documents("root.sigBtnCustomInstallClicked()", mine.string());
  int status = -1;
  std::string out = Installer(status);
  ASSERT_EQ(status, 0) << out;
  const fs::path product = mine / "Zaza Zivezuva";
  // Shown before the click: the final folder appears as soon as the field names the folder.
  const auto shown = out.find("install_target " + product.string());
  EXPECT_NE(shown, std::string::npos) << out;
  EXPECT_LT(shown, out.find("installing true")) << out;
  EXPECT_TRUE(fs::exists(product / "ZazaZivezuva.exe"));
  EXPECT_EQ(RecordedDir(), product.string());
  WaitForProductAndStop();

  testsupport::SetEnvironment("COMSPEC", FAKE_INTERPRETER);
  testsupport::RunCommand("cd \"" + product.string() + "\" && ./Uninstall.exe /S",
                          root.path() / "uninstall.txt");
  testsupport::SetEnvironment("COMSPEC", nullptr);
  testsupport::WaitFor([&] { return !fs::exists(product / "Uninstall.exe"); });
  for (const char* file : {"data/photo.jpg", "notes.txt"}) {
    EXPECT_TRUE(fs::exists(mine / file)) << file << "\n" << ReadFile(root.path() / "uninstall.txt");
  }
  EXPECT_EQ(ReadFile(mine / "data" / "photo.jpg"), "jpeg");
}

// A second installer brings the first one's window to the front and ends without a window.
TEST_F(Transaction, SecondInstallerBringsTheFirstToTheFront) {
  // The first stays open for a while, then closes itself.
  WriteFile(documents / "QuickInstallWndView.qml", QuickDocument(""));
  WriteFile(documents / "CustomInstalWndView.qml", CustomDocument("", -1));
  std::string quick = ReadFile(documents / "QuickInstallWndView.qml");
  quick.replace(quick.find("interval: 100; running: root.visible"),
                std::string("interval: 100; running: root.visible").size(),
                "interval: 4000; running: root.visible");
  quick.replace(quick.find("console.log(\"shown\"); "), 22, "root.close(); ");
  WriteFile(documents / "QuickInstallWndView.qml", quick);
  const fs::path program = InstallerProgram();
  testsupport::ScopedCurrentDir cwd(work);
  pid_t first = fork();
  if (first == 0) {
    freopen((root.path() / "first.txt").c_str(), "w", stdout);
    freopen((root.path() / "first.txt").c_str(), "a", stderr);
    execl(program.c_str(), "ZazaZivezuvaInstall", nullptr);
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  int status = -1;
  std::string second = Installer(status);
  EXPECT_EQ(status, 0) << second;
  EXPECT_NE(second.find("Another installer is running"), std::string::npos) << second;
  EXPECT_EQ(second.find("qml:"), std::string::npos) << "no window of its own: " << second;
  int firstStatus = -1;
  waitpid(first, &firstStatus, 0);
  EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
}

// The sample product holds the instance key while it runs: the installer shows its alert.
TEST_F(Transaction, RunningProductIsSeenByTheInstaller) {
  const fs::path product = StageDir().parent_path() / "package" / "programs" / "ZazaZivezuva.exe";
  ASSERT_TRUE(fs::exists(product)) << product;
  pid_t child = fork();
  if (child == 0) {
    execl(product.c_str(), "ZazaZivezuva.exe", nullptr);
    _exit(127);
  }
  productPid = std::to_string(child);
  fs::path log = home / ".local/share/Zaza Zivezuva/launches.log";
  ASSERT_TRUE(testsupport::WaitFor([&] {
    return fs::exists(log) && ReadFile(log).find('\n') != std::string::npos;
  }));
  Documents("", "");
  int status = -1;
  std::string out = Player(status);
  EXPECT_EQ(static_cast<signed char>(status), -1) << out;
  EXPECT_NE(out.find("box:ZazaZivezuva|"), std::string::npos) << out;

  // Ended normally, the product lets go of the key: the installer starts as usual.
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  productPid.clear();
  Documents("root.close()", "");
  out = Installer(status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("shown"), std::string::npos) << out;
}

// Installing into another folder than last time removes the previous installation, its links.
TEST_F(Transaction, MovingTheInstallationRemovesThePreviousOne) {
  const fs::path first = place / "first";
  InstallCompletely(first);
  if (HasFatalFailure()) return;
  WriteFile(first / "my settings.ini", "the user's own");
  const fs::path second = place / "second";
  InstallCompletely(second);
  if (HasFatalFailure()) return;
  EXPECT_EQ(RecordedDir(), second.string());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(first)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"my settings.ini"});
  EXPECT_EQ(fs::read_symlink(home / "Desktop/ZazaZivezuva.lnk"), second / "ZazaZivezuva.exe");
  // A previous folder that no longer exists is simply forgotten.
  fs::remove_all(second);
  const fs::path third = place / "third";
  InstallCompletely(third);
  EXPECT_EQ(RecordedDir(), third.string());
}

// Blank folders are refused before anything changes; relative ones are made absolute.
TEST_F(Transaction, BlankFolderIsRefusedAndRelativeIsMadeAbsolute) {
  const std::string before = Picture();
  Documents("root.sigBtnCustomInstallClicked()", "   ");
  int status = -1;
  std::string out = Player(status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("box:ZazaZivezuva|Please choose a folder"), std::string::npos) << out;
  EXPECT_EQ(before, Picture()) << out;
  EXPECT_TRUE(RecordedDir().empty());

  InstallCompletely(home / "rel");
  if (HasFatalFailure()) return;
  Documents("root.sigBtnCustomInstallClicked()", "rel2");
  out = Installer(status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(RecordedDir(), (home / "rel2").string());
  EXPECT_TRUE(fs::exists(home / "rel2" / "ZazaZivezuva.exe"));
  EXPECT_FALSE(fs::exists(work / "rel2"));
}

// A registry store that cannot be written: the installation fails and is rolled back.
TEST_F(Transaction, UnwritableRegistryStoreRollsBack) {
  // The store's folder cannot be made: its parent is a file (this holds even for root).
  WriteFile(home / "config-file", "not a folder");
  testsupport::SetEnvironment("XDG_CONFIG_HOME", (home / "config-file").c_str());
  const std::string before = Picture();
  Documents("root.sigBtnCustomInstallClicked()", target.string());
  int status = -1;
  std::string out = Player(status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("|The installation could not be recorded in your user settings. Make sure "
                     "your user profile can be written to, then try again.|HKEY_CURRENT_USER\\"
                     "Software\\Zaza Zivezuva\\"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Nothing on your computer was changed."), std::string::npos) << out;
  EXPECT_EQ(before, Picture()) << out;
  EXPECT_FALSE(ProductStarted());
}

// The chosen folder holds the journal of an earlier installation that cannot be rolled back (it
// names another folder): the installation is refused in words before anything changes.
TEST_F(Transaction, UnrecoverableJournalInTheTargetIsToldAndLeftAlone) {
  const fs::path journal = target / ".zaza-install-journal";
  testsupport::MakeFile(journal / "journal", "ZAZA-INSTALL-JOURNAL\t1\telsewhere\n");
  const std::string before = Picture();
  Documents("root.sigBtnCustomInstallClicked()", target.string());
  int status = -1;
  std::string out = Player(status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("|An earlier installation into this folder was interrupted and could not be "
                     "undone. Choose another folder or try again.|" + journal.string()),
            std::string::npos)
      << out;
  EXPECT_EQ(before, Picture()) << out;
  EXPECT_FALSE(ProductStarted());
}

}  // namespace
