// The installer as a user runs it: a real process started from a working folder with Resources/,
// an isolated home and registry, driven through its own QML interface (test documents put first
// in the search path through DAZI_ZAR_ADOR raise the windows' signals and log the progress bar).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/statvfs.h>

#include "Framework/InstallContract.h"
#include "Install/RegistryValues.h"
#include "Platform/Windows.h"
#include "tests/Archive/ZipWriter.h"
#include "tests/Support/Command.h"
#include "tests/Support/Files.h"
#include "tests/Support/Polling.h"
#include "tests/Support/StandInWindows.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::StageDir;
using testsupport::WriteFile;

namespace {

const std::string& kRecordKey = product::kRecordKeyPath;
// "创建快捷方式" and "创建的快捷方式:start:" (GBK), written by the post-install step.
const char kCreateShortcutsLine[] = "\xB4\xB4\xBD\xA8\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD\n";
const char kCreatedStartLine[] =
    "\xB4\xB4\xBD\xA8\xB5\xC4\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD:start:";
// "之前安装过:" (installed before:)
const char kInstalledBeforeLine[] = "\xD6\xAE\xC7\xB0\xB0\xB2\xD7\xB0\xB9\xFD:";

class InstallEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    work = root.path() / "work";
    home = root.path() / "home";
    documents = root.path() / "qml";
    fs::create_directories(work / "Resources");
    fs::create_directories(home);
    fs::create_directories(documents);
    for (const char* entry : {"QML", "Locale", "Zaza Zivezuva.zip"}) {
      fs::create_symlink(StageDir() / "Resources" / entry, work / "Resources" / entry);
    }
    testsupport::UseHome(home);
    testsupport::SetEnvironment("DAZI_ZAR_ADOR", (documents.string() + "/").c_str());
  }

  void TearDown() override {
    StopProduct();
    StopEverythingStartedHere();
  }

  void UseDocuments(const std::string& quickActions, const std::string& customInstallDir = "") {
    WriteFile(documents / "QuickInstallWndView.qml", testsupport::QuickWindowDocument(quickActions));
    // With a folder the custom window installs there as soon as it is shown, once.
    testsupport::CustomWindowPlay custom;
    custom.installDir = customInstallDir;
    custom.install = !customInstallDir.empty();
    WriteFile(documents / "CustomInstalWndView.qml", testsupport::CustomWindowDocument(custom));
  }

  // Runs a program from the working folder; its standard output and error are returned.
  std::string Run(const fs::path& program, int& status) {
    testsupport::ScopedCurrentDir cwd(work);
    status = testsupport::RunCommand("timeout 300 \"" + program.string() + "\"",
                                     root.path() / "run.txt");
    return ReadFile(root.path() / "run.txt");
  }

  // The installer uses the Resources beside its program: a copy of the program in the working
  // folder, with its codec library, runs on this folder's package.
  std::string RunInstaller(int& status) {
    const fs::path program = work / "ZazaZivezuvaInstall";
    if (!fs::exists(program)) {
      std::error_code linked;
      fs::create_hard_link(StageDir() / "ZazaZivezuvaInstall", program, linked);
      if (linked) fs::copy_file(StageDir() / "ZazaZivezuvaInstall", program);
      fs::create_symlink(StageDir() / "7z.dll", work / "7z.dll");
    }
    return Run(program, status);
  }

  // The product's record of its start: "<time>\t<pid>\t<folder>\t<program>".
  std::vector<std::string> WaitForProductStart() {
    fs::path log = home / ".local/share/Zaza Zivezuva/launches.log";
    // The product creates the file before it writes its line: wait for a whole line.
    std::string line;
    for (int i = 0; i < 200; ++i) {
      if (fs::exists(log)) line = ReadFile(log);
      if (line.find('\n') != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> fields;
    std::istringstream in(line.substr(0, line.find('\n')));
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    if (fields.size() >= 2) productPid = fields[1];
    return fields;
  }

  // Stops the product and waits until it has ended (and released its instance key).
  void StopProduct() {
    if (!productPid.empty()) {
      std::system(("kill " + productPid + " 2>/dev/null").c_str());
      const std::string alive = "kill -0 " + productPid + " 2>/dev/null";
      testsupport::WaitFor([&] { return std::system(alive.c_str()) != 0; });
    }
    productPid.clear();
  }

  // Runs the installed uninstaller as its start-menu shortcut does, from its own folder.
  int RunUninstaller(const fs::path& dir, const std::string& arguments, std::string& out) {
    static int runs = 0;
    fs::path output = root.path() / ("uninstall-" + std::to_string(++runs) + ".txt");
    int status = testsupport::RunCommand(
        "cd \"" + dir.string() + "\" && ./Uninstall.exe " + arguments, output);
    out = ReadFile(output);
    return status;
  }

  // Everything of ours the installer makes outside the installation folder.
  std::vector<fs::path> Links() const {
    fs::path menu = home / ".local/share/applications/Zaza Zivezuva";
    return {home / "Desktop/ZazaZivezuva.lnk", menu / "ZazaZivezuva.lnk", menu / "Uninstall.lnk"};
  }

  // Whatever this test started from its folders (a product whose start was never seen, say).
  void StopEverythingStartedHere() {
    std::system(("pkill -f \"" + root.path().string() + "/\" 2>/dev/null").c_str());
  }

  static std::vector<double> Progress(const std::string& out) {
    std::vector<double> values;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      auto at = line.find("progress ");
      if (at != std::string::npos) values.push_back(std::stod(line.substr(at + 9)));
    }
    return values;
  }

  static size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
  }

  // Checks what a completed installation into `dir` leaves behind.
  void ExpectInstalledIn(const fs::path& dir, const std::string& out, bool desktopLink) {
    EXPECT_TRUE(fs::is_regular_file(dir / "ZazaZivezuva.exe")) << out;
    EXPECT_TRUE(fs::is_regular_file(dir / "Uninstall.exe"));
    EXPECT_TRUE(fs::is_regular_file(dir / "Uninstall.xml"));
    EXPECT_EQ(fs::status(dir / "ZazaZivezuva.exe").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);

    std::string value;
    ASSERT_TRUE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
    EXPECT_EQ(value, dir.string());
    fs::path menu = home / ".local/share/applications/Zaza Zivezuva";
    ASSERT_TRUE(ReadRegistryValue(kRecordKey, product::kStartMenuLinkValue, value));
    EXPECT_EQ(value, (menu / "ZazaZivezuva.lnk").string());
    EXPECT_EQ(fs::read_symlink(menu / "ZazaZivezuva.lnk"), dir / "ZazaZivezuva.exe");
    EXPECT_EQ(fs::read_symlink(menu / "Uninstall.lnk"), dir / "Uninstall.exe");
    if (desktopLink) {
      ASSERT_TRUE(ReadRegistryValue(kRecordKey, product::kDesktopLinkValue, value));
      EXPECT_EQ(value, (home / "Desktop/ZazaZivezuva.lnk").string());
      EXPECT_EQ(fs::read_symlink(home / "Desktop/ZazaZivezuva.lnk"), dir / "ZazaZivezuva.exe");
    }

    // Progress rises to exactly 1.0, and the post-install step ran once.
    std::vector<double> progress = Progress(out);
    ASSERT_FALSE(progress.empty()) << out;
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << out;
    EXPECT_GE(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
    EXPECT_GE(Count(out, kCreateShortcutsLine), 1u);
    EXPECT_EQ(Count(out, kCreatedStartLine), 1u);

    // The product runs, started in the installation folder.
    std::vector<std::string> start = WaitForProductStart();
    ASSERT_GE(start.size(), 4u) << "the product did not start";
    EXPECT_EQ(fs::path(start[2]), dir);
    EXPECT_EQ(fs::path(start[3]), dir / "ZazaZivezuva.exe");
  }

  testsupport::TempDir root;
  fs::path work;
  fs::path home;
  fs::path documents;
  std::string productPid;
};

// Everything in the folder's daily logs.
std::string ReadLogs(const fs::path& folder) {
  std::string log;
  if (!fs::is_directory(folder / "Logs")) return log;
  for (const auto& entry : fs::directory_iterator(folder / "Logs")) log += ReadFile(entry.path());
  return log;
}

TEST_F(InstallEndToEnd, QuickInstallWithDefaults) {
  UseDocuments("root.sigBtnQuickInstallClicked()");
  int status = -1;
  std::string out = RunInstaller(status);
  EXPECT_EQ(status, 0) << out;
  ExpectInstalledIn(home / "Zaza Zivezuva", out, true);
  EXPECT_NE(out.find("installing true createshortcuts true"), std::string::npos) << out;

  // The log beside the program tells every step, at info level.
  const std::string log = ReadLogs(work);
  const std::string dir = (home / "Zaza Zivezuva").string();
  for (const std::string& step :
       {std::string("[I] Installer started: program folder '"), std::string("[I] Language: EN-US"),
        "[I] Installation started into " + dir + " (desktop shortcut: yes)",
        std::string("[I] Unpacking "), std::string(" items, "), std::string("[I] Unpacked "),
        "[I] Registry value " + kRecordKey + "\\InstallDir = " + dir,
        "[I] Registry value " + kRecordKey + "\\StartMenuLink",
        "[I] Registry value " + kRecordKey + "\\DesktopLink",
        std::string("[I] Shortcut "), "[I] Installation complete; starting " + dir}) {
    EXPECT_NE(log.find(step), std::string::npos) << step << "\n" << log;
  }
}

TEST_F(InstallEndToEnd, CustomInstallIntoAChosenFolderWithSpacesAndNonAsciiCharacters) {
  fs::path dir = root.path() / "Mes programmes" / "Zaza \xC5\xBDiv\xC3\xA9 \xE7\x9B\xB4\xE6\x92\xAD";
  fs::create_directories(dir.parent_path());
  UseDocuments("root.sigBtnCustomInstallClicked()", dir.string());
  int status = -1;
  std::string out = RunInstaller(status);
  EXPECT_EQ(status, 0) << out;
  ExpectInstalledIn(dir, out, true);
  EXPECT_FALSE(fs::exists(home / "Zaza Zivezuva")) << "no product folder is appended or used";
}

// A program named like the folder's first word, planted beside it, is not what starts.
TEST_F(InstallEndToEnd, PlantedProgramBesideAFolderWithABlankIsNotStarted) {
  const fs::path planted = root.path() / "places" / "Zaza";
  const fs::path ran = root.path() / "planted program ran";
  const fs::path dir = planted.parent_path() / "Zaza Zivezuva";
  fs::create_directories(dir.parent_path());
  WriteFile(planted, "#!/bin/sh\necho \"$0 $*\" > '" + ran.string() + "'\n");
  fs::permissions(planted, fs::perms::owner_all);
  fs::copy_file(planted, planted.string() + ".exe");
  UseDocuments("root.sigBtnCustomInstallClicked()", dir.string());
  int status = -1;
  std::string out = RunInstaller(status);
  EXPECT_EQ(status, 0) << out;
  ExpectInstalledIn(dir, out, true);
  EXPECT_FALSE(fs::exists(ran)) << ReadFile(ran);
}

TEST_F(InstallEndToEnd, DeskIconOffMakesNoDesktopLinkAndKeepsTheOldValue) {
  ASSERT_TRUE(WriteRegistryValue(kRecordKey, product::kDesktopLinkValue, "/old/desktop/link"));
  UseDocuments(
      "root.createshortcuts = false; root.sigBtnQuickCreateDeskIconClicked(); "
      "root.sigBtnQuickInstallClicked()");
  int status = -1;
  std::string out = RunInstaller(status);
  EXPECT_EQ(status, 0) << out;
  ExpectInstalledIn(home / "Zaza Zivezuva", out, false);
  EXPECT_FALSE(fs::exists(fs::symlink_status(home / "Desktop/ZazaZivezuva.lnk")));
  std::string value;
  ASSERT_TRUE(ReadRegistryValue(kRecordKey, product::kDesktopLinkValue, value));
  EXPECT_EQ(value, "/old/desktop/link");
  EXPECT_NE(out.find("installing true createshortcuts false"), std::string::npos) << out;
}

TEST_F(InstallEndToEnd, ReinstallUsesTheRecordedFolderAndReplacesTheLinks) {
  fs::path earlier = root.path() / "earlier place";
  fs::create_directories(earlier);
  ASSERT_TRUE(WriteRegistryValue(kRecordKey, product::kInstallDirValue, earlier.string()));
  fs::create_directories(home / "Desktop");
  fs::create_symlink("/somewhere/old/ZazaZivezuva.exe", home / "Desktop/ZazaZivezuva.lnk");
  UseDocuments("root.sigBtnQuickInstallClicked()");
  int status = -1;
  std::string out = RunInstaller(status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find(kInstalledBeforeLine + earlier.string() + "\n"), std::string::npos) << out;
  ExpectInstalledIn(earlier, out, true);
}

TEST_F(InstallEndToEnd, InstalledUninstallerRemovesWhatTheInstallerPutAndNothingElse) {
  UseDocuments("root.sigBtnQuickInstallClicked()");
  int status = -1;
  std::string out = RunInstaller(status);
  ASSERT_EQ(status, 0) << out;
  const fs::path dir = home / "Zaza Zivezuva";
  ExpectInstalledIn(dir, out, true);
  StopProduct();  // the user quits the product first
  WriteFile(dir / "my settings.ini", "the user's own");

  // Started as the start-menu shortcut starts it: from its own folder.
  testsupport::SetEnvironment("COMSPEC", FAKE_INTERPRETER);
  int uninstallStatus = testsupport::RunCommand(
      "cd \"" + dir.string() + "\" && ./Uninstall.exe /S", root.path() / "uninstall.txt");
  testsupport::SetEnvironment("COMSPEC", nullptr);
  std::string uninstallOut = ReadFile(root.path() / "uninstall.txt");
  EXPECT_EQ(uninstallStatus, 0);
  EXPECT_NE(uninstallOut.find("Delete Install Dir Sucess!"), std::string::npos) << uninstallOut;

  EXPECT_TRUE(testsupport::WaitFor([&] { return !fs::exists(dir / "Uninstall.exe"); }))
      << "the command interpreter did not delete the uninstaller";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"my settings.ini"});
  fs::path menu = home / ".local/share/applications/Zaza Zivezuva";
  for (const fs::path& link : {home / "Desktop/ZazaZivezuva.lnk", menu / "ZazaZivezuva.lnk",
                               menu / "Uninstall.lnk"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << link;
  }
  std::string value;
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kStartMenuLinkValue, value));
}

// Two installations: A, whose record was lost, and B installed later. Each uninstaller removes
// its own installation; the record and the shortcuts go with B's.
TEST_F(InstallEndToEnd, EachInstalledUninstallerRemovesItsOwnInstallation) {
  const fs::path a = root.path() / "first place" / "Zaza Zivezuva";
  const fs::path b = root.path() / "second place" / "Zaza Zivezuva";
  fs::create_directories(a.parent_path());
  fs::create_directories(b.parent_path());
  const fs::path launches = home / ".local/share/Zaza Zivezuva/launches.log";

  UseDocuments("root.sigBtnCustomInstallClicked()", a.string());
  int status = -1;
  std::string out = RunInstaller(status);
  ASSERT_EQ(status, 0) << out;
  ExpectInstalledIn(a, out, true);

  // The product runs: its uninstaller removes nothing and says so, asked or silent.
  for (const char* arguments : {"", "/S"}) {
    std::string uninstallOut;
    EXPECT_EQ(RunUninstaller(a, arguments, uninstallOut), 2) << uninstallOut;
    EXPECT_NE(uninstallOut.find("Zaza Zivezuva is running. Please turn off and try again!"),
              std::string::npos)
        << uninstallOut;
    EXPECT_TRUE(fs::is_regular_file(a / "ZazaZivezuva.exe"));
    EXPECT_TRUE(fs::is_regular_file(a / "Uninstall.xml"));
    std::string value;
    EXPECT_TRUE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
  }
  StopProduct();

  // A's record is lost; B is installed into its own folder.
  SHDeleteKeyA(HKEY_CURRENT_USER, product::kRecordKey);
  fs::remove(launches);
  UseDocuments("root.sigBtnCustomInstallClicked()", b.string());
  out = RunInstaller(status);
  ASSERT_EQ(status, 0) << out;
  ExpectInstalledIn(b, out, true);
  StopProduct();

  // A's uninstaller: A goes whole, B keeps its files, record and shortcuts.
  std::string uninstallOut;
  EXPECT_EQ(RunUninstaller(a, "/S", uninstallOut), 0) << uninstallOut;
  EXPECT_FALSE(fs::exists(a)) << uninstallOut;
  EXPECT_TRUE(fs::is_regular_file(b / "ZazaZivezuva.exe"));
  EXPECT_TRUE(fs::is_regular_file(b / "Uninstall.exe"));
  EXPECT_TRUE(fs::is_regular_file(b / "Uninstall.xml"));
  std::string value;
  ASSERT_TRUE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
  EXPECT_EQ(value, b.string());
  for (const fs::path& link : Links()) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(link))) << link;
  }

  // B's uninstaller: nothing of ours is left anywhere.
  EXPECT_EQ(RunUninstaller(b, "/S", uninstallOut), 0) << uninstallOut;
  EXPECT_FALSE(fs::exists(b)) << uninstallOut;
  for (const fs::path& link : Links()) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << link;
  }
  EXPECT_FALSE(fs::exists(home / ".local/share/applications/Zaza Zivezuva"));
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kStartMenuLinkValue, value));
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kDesktopLinkValue, value));
}

// Failures shown to the user: the run is played by a build of the installer that answers the
// message box and then closes the windows.
class InstallFailure : public InstallEndToEnd {
 protected:
  std::string RunPlayer(const fs::path& program, int& status) { return Run(program, status); }

  // The folder zipped as stored, its "MARK" turned to "WARK": the item holding it fails its
  // check while it is unpacked. It becomes the package.
  void UseDamagedPackageOf(const fs::path& content) {
    const fs::path package = work / "Resources/Zaza Zivezuva.zip";
    fs::remove(package);
    testsupport::ZipWithDamagedMark(content, ".", package, root.path() / "7z.txt");
  }
};

TEST_F(InstallFailure, DamagedPackageIsToldToTheUserAndTheWindowLeavesTheInstallingState) {
  fs::remove(work / "Resources/Zaza Zivezuva.zip");
  WriteFile(work / "Resources/Zaza Zivezuva.zip", "PK\x03\x04 this is not really a zip file");
  UseDocuments("root.sigBtnQuickInstallClicked()");
  int status = -1;
  std::string out = RunPlayer(INSTALL_PLAYER_PATH, status);
  EXPECT_EQ(status, 0) << out;
  // The sentence in the user's language, then the package's whole path.
  EXPECT_NE(out.find("box:ZazaZivezuva|The installation package is damaged. Please download the "
                     "installer again.|" +
                     (fs::canonical(work) / "Resources/Zaza Zivezuva.zip").string() + "\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("left open:CustomInstalWndView installing=0"), std::string::npos) << out;
  std::string value;
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
}

TEST_F(InstallFailure, MissingCodecLibraryIsToldToTheUser) {
  // The player alone in a folder: no "7z.dll" beside it.
  fs::path lonely = root.path() / "lonely";
  fs::create_directories(lonely);
  fs::copy_file(INSTALL_PLAYER_PATH, lonely / "installer");
  fs::permissions(lonely / "installer", fs::perms::owner_all);
  UseDocuments("root.sigBtnQuickInstallClicked()");
  int status = -1;
  std::string out = RunPlayer(lonely / "installer", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("box:ZazaZivezuva|The installer's component 7z.dll is missing or cannot be "
                     "loaded. Please download the installer again.|" +
                     (fs::canonical(lonely) / "7z.dll").string() + " (error 126)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("left open:CustomInstalWndView installing=0"), std::string::npos) << out;
}

TEST_F(InstallFailure, DamagedItemOnTheWorkerIsToldToTheUser) {
  // A package whose stored item fails its CRC check while it is unpacked.
  fs::path content = root.path() / "content";
  fs::create_directories(content);
  WriteFile(content / "ZazaZivezuva.exe", "not run");
  WriteFile(content / "data.bin", std::string(4096, 'Z') + "MARK" + std::string(4096, 'Z'));
  UseDamagedPackageOf(content);
  if (HasFatalFailure()) return;

  UseDocuments("root.sigBtnQuickInstallClicked()");
  int status = -1;
  std::string out = RunPlayer(INSTALL_PLAYER_PATH, status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("exception:CRC Failed (error code: -2147467259)"), std::string::npos) << out;
  EXPECT_NE(out.find("|A file in the installation package is damaged. Please download the "
                     "installer again.|" +
                     (home / "Zaza Zivezuva" / "data.bin").string() +
                     " (CRC Failed, 0x80004005)\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("left open:CustomInstalWndView installing=0"), std::string::npos) << out;
  std::string value;
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value))
      << "no record after a failure";
  // A failed installation leaves a log that explains it.
  const std::string log = ReadLogs(work);
  EXPECT_NE(log.find("[E] [Install\\InstallSequence:"), std::string::npos) << log;
  EXPECT_NE(log.find("Installation failed: CRC Failed (error code: -2147467259)"),
            std::string::npos)
      << log;
}

// The same failure in Arabic, into a folder whose name is neither ASCII nor Arabic: the sentence
// in the user's language, the path in its own characters.
TEST_F(InstallFailure, DamagedItemIsToldInTheUsersLanguageWithThePathInItsOwnCharacters) {
  fs::path content = root.path() / "content";
  fs::create_directories(content / "data");
  WriteFile(content / "ZazaZivezuva.exe", "not run");
  WriteFile(content / "data" / "b.bin", std::string(4096, 'Z') + "MARK" + std::string(4096, 'Z'));
  UseDamagedPackageOf(content);
  if (HasFatalFailure()) return;

  const std::string folder = (home / "Verrouill\xC3\xA9 \xC3\xA9").string();
  UseDocuments("root.sigBtnCustomInstallClicked()", folder);
  const char* saved = std::getenv("LC_ALL");
  const std::string savedLocale = saved != nullptr ? saved : "";
  setenv("LC_ALL", "ar_AE.UTF-8", 1);
  int status = -1;
  std::string out = RunPlayer(INSTALL_PLAYER_PATH, status);
  if (saved != nullptr) {
    setenv("LC_ALL", savedLocale.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  EXPECT_EQ(status, 0) << out;
  // "A file in the installation package is damaged. ..." in Arabic.
  EXPECT_NE(out.find("box:ZazaZivezuva|\xD8\xA3\xD8\xAD\xD8\xAF \xD8\xA7\xD9\x84\xD9\x85\xD9\x84"
                     "\xD9\x81\xD8\xA7\xD8\xAA \xD9\x81\xD9\x8A \xD8\xAD\xD8\xB2\xD9\x85\xD8\xA9"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("|" + folder + "/data/b.bin (CRC Failed, 0x80004005)\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("left open:CustomInstalWndView installing=0"), std::string::npos) << out;
}

// Every entry below `root` with its type, mode and content: what must not change.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  struct stat status;
  ::lstat(root.c_str(), &status);
  entries["."] = std::to_string(status.st_mode);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ::lstat(entry.path().c_str(), &status);
    std::string value = std::to_string(status.st_mode);
    if (S_ISREG(status.st_mode)) value += ":" + ReadFile(entry.path());
    entries[fs::relative(entry.path(), root).string()] = value;
  }
  return entries;
}

TEST_F(InstallFailure, PackageDeclaringMoreThanTheDiskHoldsIsRefusedBeforeUnpacking) {
  // Items of a few bytes that each declare almost 4 GiB, more in all than the disk has free.
  struct statvfs disk;
  ASSERT_EQ(::statvfs(root.path().c_str(), &disk), 0);
  const uint64_t available = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
  const uint64_t perItem = 0xFFFFFF00u;
  std::string zip;
  std::string central;
  const size_t items = static_cast<size_t>(available / perItem + 2);
  for (size_t i = 0; i < items; ++i) {
    const std::string name = "big" + std::to_string(i) + ".bin";
    auto put16 = [](std::string& out, uint32_t value) { out.append({static_cast<char>(value), static_cast<char>(value >> 8)}); };
    auto put32 = [&](std::string& out, uint32_t value) { put16(out, value & 0xFFFF), put16(out, value >> 16); };
    const uint32_t offset = static_cast<uint32_t>(zip.size());
    put32(zip, 0x04034b50), put16(zip, 20), put16(zip, 0), put16(zip, 8), put16(zip, 0), put16(zip, 0x5421);
    put32(zip, 0), put32(zip, 2), put32(zip, static_cast<uint32_t>(perItem)), put16(zip, static_cast<uint32_t>(name.size())), put16(zip, 0);
    zip += name + std::string("\x03\x00", 2);
    put32(central, 0x02014b50), put16(central, 20), put16(central, 20), put16(central, 0), put16(central, 8);
    put16(central, 0), put16(central, 0x5421), put32(central, 0), put32(central, 2), put32(central, static_cast<uint32_t>(perItem));
    put16(central, static_cast<uint32_t>(name.size())), put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0);
    put32(central, 0x20), put32(central, offset);
    central += name;
    if (i + 1 == items) {
      const uint32_t at = static_cast<uint32_t>(zip.size());
      zip += central;
      put32(zip, 0x06054b50), put16(zip, 0), put16(zip, 0), put16(zip, static_cast<uint32_t>(items));
      put16(zip, static_cast<uint32_t>(items)), put32(zip, static_cast<uint32_t>(central.size())), put32(zip, at), put16(zip, 0);
    }
  }
  fs::remove(work / "Resources/Zaza Zivezuva.zip");
  WriteFile(work / "Resources/Zaza Zivezuva.zip", zip);
  const fs::path dir = root.path() / "target";
  fs::create_directories(dir);
  UseDocuments("root.sigBtnCustomInstallClicked()", dir.string());
  const auto before = Snapshot(root.path());

  int status = -1;
  std::string out = RunPlayer(INSTALL_PLAYER_PATH, status);
  EXPECT_EQ(status, 0) << out;
  // The user's sentence, then the folder with what it needs and what it has.
  EXPECT_NE(out.find("|There is not enough free space on the disk. Free some space or choose another folder, "
                     "then try again.|" + dir.string() + " ("),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(" bytes) needed, "), std::string::npos) << out;
  EXPECT_NE(out.find(" bytes) free)"), std::string::npos) << out;
  EXPECT_NE(out.find("left open:CustomInstalWndView installing=0"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_empty(dir));
  auto after = Snapshot(root.path());
  for (auto entry = after.begin(); entry != after.end();) {
    // The run's own output and the isolated home it writes its log and settings to.
    bool own = entry->first.rfind("home", 0) == 0 || entry->first == "run.txt" || entry->first.rfind("work/Logs", 0) == 0;
    entry = own ? after.erase(entry) : std::next(entry);
  }
  auto expected = before;
  for (auto entry = expected.begin(); entry != expected.end();) {
    bool own = entry->first.rfind("home", 0) == 0 || entry->first == "run.txt" || entry->first.rfind("work/Logs", 0) == 0;
    entry = own ? expected.erase(entry) : std::next(entry);
  }
  EXPECT_EQ(after, expected);
  std::string value;
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
}

TEST_F(InstallFailure, LinkInsideTheInstallFolderIsNotWrittenThrough) {
  // The package has a folder "locales"; in the chosen folder, an earlier installation (its list
  // is there, so the installer uses the folder itself), that name is a link to elsewhere.
  const fs::path elsewhere = root.path() / "elsewhere";
  fs::create_directories(elsewhere);
  WriteFile(elsewhere / "mine.txt", "not the installer's");
  fs::permissions(elsewhere, fs::perms(0755));
  const fs::path dir = root.path() / "target";
  fs::create_directories(dir);
  fs::create_directory_symlink(elsewhere, dir / "locales");
  WriteFile(dir / "Uninstall.xml", "");
  const auto before = Snapshot(elsewhere);

  UseDocuments("root.sigBtnCustomInstallClicked()", dir.string());
  int status = -1;
  std::string out = RunPlayer(INSTALL_PLAYER_PATH, status);
  EXPECT_EQ(status, 0) << out;
  // Told as a sentence of its own, with the link as the detail, not the layer's English message.
  EXPECT_NE(out.find("|The installation folder holds a link to another place, and the installer writes "
                     "nothing through it. Remove the link or choose another folder and try again.|" +
                     (dir / "locales").string() + "\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("|Refusing to write through a link"), std::string::npos) << out;
  EXPECT_NE(out.find("left open:CustomInstalWndView installing=0"), std::string::npos) << out;
  EXPECT_EQ(Snapshot(elsewhere), before);
  EXPECT_TRUE(fs::is_symlink(dir / "locales"));
  std::string value;
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
}

}  // namespace
