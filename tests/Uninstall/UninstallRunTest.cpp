/*
 * Runs copies of the real uninstaller as separate processes against installation folders built in
 * a temporary directory. Each test checks the exit status, the standard output lines, the standard
 * error text, and which files, shortcuts and registry values remain. The fixture copies the
 * program into a folder whose name holds a blank. Each test then writes the list and the per-user
 * installation record through the harness before running. The record under HKEY_CURRENT_USER is
 * shared by every test, so SetUp and TearDown both delete it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UninstallerHarness.h"
#include "Install/InstallJournal.h"
#include "Platform/ShortcutTarget.h"
#include "tests/Support/Polling.h"
#include "tests/WineQuirks.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::MakeFile;
using namespace uninstalltest;

// Per-user registry key into which the uninstaller writes a DWORD value of 1, named by its own
// canonical path, but only when the key already exists.
const wchar_t kCompatibilityKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\"
    L"Persisted";
// Standard-error text meant only for a running product. Other failure tests assert it is absent,
// so a file in use or a refused list is never reported as the product running.
const std::string kRunning = "Zaza Zivezuva is running. Please turn off and try again!";

// A copy of the real uninstaller in an installation folder whose name has a blank.
class UninstallRun : public ::testing::Test {
 protected:
  // The record is deleted first so a record left by an earlier test cannot point this run at
  // another folder.
  void SetUp() override {
    DeleteInstallRecord();
    install_ = root_.path() / "Zaza Zivezuva";
    fs::create_directories(install_);
    // UNINSTALL_PROGRAM is the built uninstaller. Each test runs a copy, so removing Uninstall.exe
    // never touches the build.
    fs::copy_file(UNINSTALL_PROGRAM, install_ / "Uninstall.exe");
    // No display: the failure box answers on standard error instead of waiting for a user.
    SetEnvironmentVariableW(L"DISPLAY", nullptr);
    // COMSPEC is cleared as well, leaving no command interpreter named. The tests then expect
    // Uninstall.exe to outlive each run unless the running program can delete its own file.
    SetEnvironmentVariableW(L"COMSPEC", nullptr);
  }
  void TearDown() override {
    // Descriptors opened by Hold stay open until here, unless a test closed them itself and
    // cleared held_ so they are not closed twice.
    for (int fd : held_) _close(fd);
    DeleteInstallRecord();
  }

  void Make(const std::string& relative) { MakeFile(install_ / fs::path(relative), "content"); }
  bool Exists(const std::string& relative) const {
    // symlink_status does not follow links, so a shortcut or link counts as existing even when its
    // target is gone.
    return fs::exists(fs::symlink_status(install_ / fs::path(relative)));
  }
  // Creates the file and keeps it open with _SH_DENYNO, so the uninstaller finds it in use during
  // the run. On failure, ASSERT_EQ returns only from Hold, not from the test.
  void Hold(const std::string& relative) {
    Make(relative);
    int fd = -1;
    ASSERT_EQ(0, _sopen_s(&fd, (install_ / fs::path(relative)).string().c_str(), _O_RDONLY,
                          _SH_DENYNO, _S_IREAD));
    held_.push_back(fd);
  }
  // Uses the defaults of RunProgram, where "/S" skips the question. Output files go to the
  // temporary root, outside the folder being removed.
  RunResult Run() { return RunProgram(install_ / "Uninstall.exe", install_, root_.path()); }
  // The first standard-output line of a run that took install_ as its installation folder.
  std::string DirLine() const { return "Get Install Dir Success! Dir: " + install_.string(); }

  TempDir root_;
  fs::path install_;
  std::vector<int> held_;
};

// Each case leaves the record unusable in a different way: absent, of the expandable type, a root,
// or only blanks. The copy in elsewhere has no installation around it, so it depends on the
// record. It must end with kUninstallNothingFound and remove nothing, not even itself.
TEST_F(UninstallRun, NoUsableInstallDirTouchesNothingAndSaysSo) {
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
  // A copy of the program outside any installation folder falls back to the record.
  const fs::path elsewhere = root_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::copy_file(UNINSTALL_PROGRAM, elsewhere / "Uninstall.exe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteInstallRecord();
    // REG_NONE stands for no record, so nothing is written. The expandable case stores the real
    // install_ path, so only its type can make it unusable.
    if (c.type != REG_NONE) {
      WriteRecordValue("InstallDir", c.type == REG_EXPAND_SZ ? install_.string() : c.value, c.type);
    }
    RunResult run = RunProgram(elsewhere / "Uninstall.exe", elsewhere, root_.path());
    EXPECT_EQ(kUninstallNothingFound, run.status);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ("Get Install Dir Failed!", run.lines.back());
    EXPECT_LE(run.lines.size(), 2u);
    EXPECT_TRUE(Exists("ZazaZivezuva.exe"));
    EXPECT_TRUE(Exists("Uninstall.xml"));
    EXPECT_TRUE(fs::exists(elsewhere / "Uninstall.exe"));
    EXPECT_NE(std::string::npos, run.errors.find("No installation of Zaza Zivezuva was found."))
        << run.errors;
  }
}

// No DesktopLink value is written, so that line reports failure. The start-menu value is reported
// by its path even though no shortcut exists there. Lines come in order: folder, desktop, start
// menu, removal.
TEST_F(UninstallRun, SuccessReportsEachShortcutValueAndLeavesNothingOfOurs) {
  Make("ZazaZivezuva.exe");
  Make("bin/core.dll");
  Make("user notes.txt");
  MakeFile(install_ / "Uninstall.xml", "<f>ZazaZivezuva.exe\r\n<f>Uninstall.exe\r\n<d>bin\r\n");
  // Stored without its NUL, read whole; the start-menu shortcut no longer exists.
  WriteRecordValue("InstallDir", install_.string(), REG_SZ, false);
  const std::string startLink = (root_.path() / "menu" / "ZazaZivezuva.lnk").string();
  WriteRecordValue("StartMenuLink", startLink);

  RunResult run = Run();
  EXPECT_EQ(kUninstallRemoved, run.status);
  EXPECT_EQ((std::vector<std::string>{DirLine(), "Get Desktop Link Path Failed!",
                                      "Get Start Menu Link Path Success! Path: " + startLink,
                                      "Delete Install Dir Sucess!"}),
            run.lines);
  EXPECT_TRUE(run.errors.empty()) << run.errors;
  EXPECT_FALSE(Exists("ZazaZivezuva.exe"));
  EXPECT_FALSE(Exists("bin"));
  // Uninstall.xml is not listed, yet it goes too once every listed item has been removed.
  EXPECT_FALSE(Exists("Uninstall.xml"));
  EXPECT_FALSE(InstallRecordExists());
  // The user's file keeps the folder; without an interpreter only a program that may delete
  // its own running file is gone.
  EXPECT_TRUE(Exists("user notes.txt"));
  EXPECT_EQ(!RunningProgramDeletesItself(), Exists("Uninstall.exe"));
}

// With Uninstall.exe listed and no unlisted file, the folder ends up empty and is removed as well.
// On Windows the interpreter does this after the program ends, so the test is skipped there.
TEST_F(UninstallRun, EmptiedInstallationFolderGoesWithTheProgram) {
  if (!RunningProgramDeletesItself()) GTEST_SKIP() << "the command interpreter does this here";
  Make("ZazaZivezuva.exe");
  MakeFile(install_ / "Uninstall.xml", "<f>ZazaZivezuva.exe\n<f>Uninstall.exe\n");
  WriteRecordValue("InstallDir", install_.string());
  RunResult run = Run();
  EXPECT_EQ(kUninstallRemoved, run.status);
  EXPECT_FALSE(fs::exists(install_));
}

TEST_F(UninstallRun, FileInUseIsToldInWordsAndEverythingStaysForTheNextRun) {
  Make("ZazaZivezuva.exe");
  Hold("bin/core.dll");
  // bin comes first and holds the open core.dll. ZazaZivezuva.exe, listed after it, also stays, so
  // the failed run removes no listed item at all.
  MakeFile(install_ / "Uninstall.xml", "<d>bin\n<f>ZazaZivezuva.exe\n");
  const fs::path desktopLink = root_.path() / "Desktop" / "ZazaZivezuva.lnk";
  fs::create_directories(desktopLink.parent_path());
  ASSERT_TRUE(platform::CreateShortcut(desktopLink.string(), (install_ / "ZazaZivezuva.exe").string()));
  WriteRecordValue("InstallDir", install_.string());
  WriteRecordValue("DesktopLink", desktopLink.string());

  RunResult run = Run();
  EXPECT_EQ(kUninstallFailed, run.status);
  // After the in-use line comes the text for a directory that could not be removed, then the
  // overall failure line.
  EXPECT_EQ((std::vector<std::string>{
                DirLine(), "core.dll had been opend by some application, can't delete.",
                "Given path is not a directory, the directory is not empty, or the directory is "
                "either the current working directory or the root directory.",
                "Delete Install Dir Failed!"}),
            run.lines);
  // In words, naming the file; never the running-product text, which is only for a product
  // that runs.
  EXPECT_NE(std::string::npos, run.errors.find("Zaza Zivezuva could not be removed completely."))
      << run.errors;
  EXPECT_NE(std::string::npos,
            run.errors.find("core.dll is in use by another program or is read-only."))
      << run.errors;
  EXPECT_EQ(std::string::npos, run.errors.find(kRunning));
  // Record, list, program and shortcut all stay, so a later run can still find and finish this
  // installation.
  EXPECT_TRUE(InstallRecordExists());
  EXPECT_TRUE(Exists("Uninstall.xml"));
  EXPECT_TRUE(Exists("Uninstall.exe"));
  EXPECT_TRUE(Exists("ZazaZivezuva.exe"));
  EXPECT_TRUE(fs::exists(fs::symlink_status(desktopLink)));

  // The product is closed: the next run completes.
  for (int fd : held_) _close(fd);
  // Clearing held_ keeps TearDown from closing the same descriptors a second time.
  held_.clear();
  run = Run();
  ASSERT_FALSE(run.lines.empty());
  // The second run also removes the desktop shortcut and the record that the first run left
  // behind.
  EXPECT_EQ("Delete Install Dir Sucess!", run.lines.back());
  EXPECT_EQ(kUninstallRemoved, run.status);
  EXPECT_FALSE(Exists("bin"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(desktopLink)));
  EXPECT_FALSE(InstallRecordExists());
}

TEST_F(UninstallRun, RefusedListEntryIsToldInWordsAndNothingGoes) {
  Make("ZazaZivezuva.exe");
  // By the first-backslash rule the entry's top-level name is "..". It is refused before anything
  // is removed, so the earlier listed product file stays.
  MakeFile(install_ / "Uninstall.xml", "<f>ZazaZivezuva.exe\n<d>..\\Other\n");
  WriteRecordValue("InstallDir", install_.string());
  RunResult run = Run();
  EXPECT_EQ(kUninstallFailed, run.status);
  EXPECT_NE(std::string::npos, run.errors.find("names \"..\", which is not inside the "
                                               "installation folder. Nothing was removed."))
      << run.errors;
  EXPECT_EQ(std::string::npos, run.errors.find(kRunning));
  EXPECT_TRUE(Exists("ZazaZivezuva.exe"));
  EXPECT_TRUE(InstallRecordExists());
}

// An interrupted installation whose rollback fails stops the run before anything goes; the
// user reads why in words, naming the folder.
TEST_F(UninstallRun, FailedRollbackOfAnInterruptedInstallationStopsEverythingAndSaysSo) {
  Make("ZazaZivezuva.exe");
  MakeFile(install_ / "Uninstall.xml", "<f>ZazaZivezuva.exe\n");
  // A journal naming another folder is never acted on: its rollback fails.
  MakeFile(install_ / InstallJournal::kFolderName / "journal",
           "ZAZA-INSTALL-JOURNAL\t1\telsewhere\n");
  WriteRecordValue("InstallDir", install_.string());
  RunResult run = Run();
  // The words name install_, the folder the run found, and the last output line reports the
  // overall failure.
  EXPECT_EQ(kUninstallFailed, run.status);
  EXPECT_NE(std::string::npos,
            run.errors.find("Zaza Zivezuva could not be removed completely.\nAn interrupted "
                            "installation in " + install_.string() +
                            " could not be undone. Nothing was removed."))
      << run.errors;
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ("Delete Install Dir Failed!", run.lines.back());
  EXPECT_TRUE(Exists("ZazaZivezuva.exe"));
  EXPECT_TRUE(Exists("Uninstall.xml"));
  EXPECT_TRUE(InstallRecordExists());
}

TEST_F(UninstallRun, QuestionAnsweredNoRemovesNothing) {
  Make("ZazaZivezuva.exe");
  MakeFile(install_ / "Uninstall.xml", "<f>ZazaZivezuva.exe\n");
  WriteRecordValue("InstallDir", install_.string());
  // Without a display nobody can say yes: the question declines.
  RunResult run = RunProgram(install_ / "Uninstall.exe", install_, root_.path(), "");
  EXPECT_EQ(kUninstallDeclined, run.status);
  EXPECT_TRUE(Exists("ZazaZivezuva.exe"));
  EXPECT_TRUE(Exists("Uninstall.xml"));
  EXPECT_TRUE(Exists("Uninstall.exe"));
  EXPECT_TRUE(InstallRecordExists());
  // Under Wine a message box without a display may fail at once, and then the question text need
  // not reach standard error. It is checked only where that quirk does not apply.
  if (!winequirks::MessageBoxWithoutDisplayFailsAtOnce()) {
    EXPECT_NE(std::string::npos,
              run.errors.find("Remove Zaza Zivezuva and all of its files from " +
                              install_.string() + "?"))
        << run.errors;
  }
}

// The desktop's dialog program, played by a script that answers yes and notes each box.
TEST_F(UninstallRun, QuestionAnsweredYesRemovesAndTellsAfterwards) {
  // Skipped where the separator is a backslash; there the boxes are the system's own and no script
  // answers them.
  if (!RunningProgramDeletesItself()) GTEST_SKIP() << "the boxes are the system's own here";
  const fs::path tools = root_.path() / "tools";
  const fs::path boxes = root_.path() / "boxes.txt";
  // The script appends each argument followed by '|' to boxes.txt, then a newline, giving one line
  // per box. It exits 0, which answers yes.
  MakeFile(tools / "zenity", "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> \"" +
                                 boxes.string() + "\"\necho >> \"" + boxes.string() +
                                 "\"\nexit 0\n");
  // owner_all includes the execute bit, so the shell can start the script.
  fs::permissions(tools / "zenity", fs::perms::owner_all);
  Make("ZazaZivezuva.exe");
  MakeFile(install_ / "Uninstall.xml", "<f>ZazaZivezuva.exe\n");
  WriteRecordValue("InstallDir", install_.string());
  const char* path = std::getenv("PATH");
  // DISPLAY=:77 makes the program look for a display. tools leads PATH, so this script is found
  // before any other program of that name. An unset PATH falls back to /usr/bin:/bin.
  RunResult run = RunProgram(install_ / "Uninstall.exe", install_, root_.path(),
                             "", "DISPLAY=:77 PATH=\"" + tools.string() + ":" +
                                     std::string(path != nullptr ? path : "/usr/bin:/bin") + "\" ");
  EXPECT_EQ(kUninstallRemoved, run.status) << run.errors;
  EXPECT_FALSE(Exists("ZazaZivezuva.exe"));
  EXPECT_FALSE(InstallRecordExists());
  const std::string asked = testsupport::ReadTextFile(boxes);
  // The question box is called with --question, and a later box tells of the removal.
  EXPECT_NE(std::string::npos, asked.find("--question|"));
  EXPECT_NE(std::string::npos,
            asked.find("Remove Zaza Zivezuva and all of its files from " + install_.string() + "?"))
      << asked;
  EXPECT_NE(std::string::npos, asked.find("Zaza Zivezuva was removed.")) << asked;
}

// Two copies: A, then B installed later elsewhere, whose record and shortcuts now stand.
TEST_F(UninstallRun, EachCopyRemovesItsOwnInstallationAndOnlyItsOwnRecord) {
  // Both folders get the same contents and list; the record and all three shortcuts name B.
  const fs::path a = install_;
  const fs::path b = root_.path() / "later place" / "Zaza Zivezuva";
  fs::create_directories(b);
  fs::copy_file(UNINSTALL_PROGRAM, b / "Uninstall.exe");
  for (const fs::path& dir : {a, b}) {
    MakeFile(dir / "ZazaZivezuva.exe", "product");
    MakeFile(dir / "plugins" / "codec.dll", "codec");
    MakeFile(dir / "Uninstall.xml", "<f>ZazaZivezuva.exe\r\n<f>Uninstall.exe\r\n<d>plugins\r\n");
  }
  const fs::path desktopLink = root_.path() / "Desktop" / "ZazaZivezuva.lnk";
  const fs::path menu = root_.path() / "Programs" / "Zaza Zivezuva";
  fs::create_directories(desktopLink.parent_path());
  fs::create_directories(menu);
  ASSERT_TRUE(platform::CreateShortcut(desktopLink.string(), (b / "ZazaZivezuva.exe").string()));
  ASSERT_TRUE(platform::CreateShortcut((menu / "ZazaZivezuva.lnk").string(),
                                       (b / "ZazaZivezuva.exe").string()));
  ASSERT_TRUE(platform::CreateShortcut((menu / "Uninstall.lnk").string(),
                                       (b / "Uninstall.exe").string()));
  WriteRecordValue("InstallDir", b.string());
  WriteRecordValue("DesktopLink", desktopLink.string());
  WriteRecordValue("StartMenuLink", (menu / "ZazaZivezuva.lnk").string());

  // A's uninstaller removes A, and nothing of B.
  RunResult run = RunProgram(a / "Uninstall.exe", a, root_.path());
  EXPECT_EQ(kUninstallRemoved, run.status) << run.errors;
  ASSERT_FALSE(run.lines.empty());
  // Run from A, the program takes its own folder rather than the record's B, as its first line
  // shows.
  EXPECT_EQ("Get Install Dir Success! Dir: " + a.string(), run.lines.front());
  EXPECT_FALSE(fs::exists(a / "ZazaZivezuva.exe"));
  EXPECT_FALSE(fs::exists(a / "plugins"));
  EXPECT_FALSE(fs::exists(a / "Uninstall.xml"));
  EXPECT_EQ(!RunningProgramDeletesItself(), fs::exists(a / "Uninstall.exe"));
  for (const char* name : {"ZazaZivezuva.exe", "plugins/codec.dll", "Uninstall.xml", "Uninstall.exe"}) {
    EXPECT_TRUE(fs::exists(b / name)) << name;
  }
  // A leaves the record, which still names B, and B's shortcuts, since none of them belong to A.
  EXPECT_EQ(b.string(), ReadUserRegistryString(product::kRecordKey, product::kInstallDirValue));
  for (const fs::path& link : {desktopLink, menu / "ZazaZivezuva.lnk", menu / "Uninstall.lnk"}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(link))) << link;
  }

  // B's uninstaller then removes B, its record, its shortcuts and their folder.
  run = RunProgram(b / "Uninstall.exe", b, root_.path());
  EXPECT_EQ(kUninstallRemoved, run.status) << run.errors;
  EXPECT_FALSE(fs::exists(b / "ZazaZivezuva.exe"));
  EXPECT_FALSE(fs::exists(b / "plugins"));
  EXPECT_FALSE(InstallRecordExists());
  for (const fs::path& link : {desktopLink, menu / "ZazaZivezuva.lnk", menu / "Uninstall.lnk"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << link;
  }
  // The start-menu folder goes once both of its shortcuts are gone.
  EXPECT_FALSE(fs::exists(menu));
  // B's folder itself goes only where the running program deletes its own file.
  if (RunningProgramDeletesItself()) {
    EXPECT_FALSE(fs::exists(b));
  }
}

// Names outside the system's ANSI code page (Chinese and Arabic letters beside blanks): the
// folder the program runs from or the one the record names, listed items and the items inside
// a listed folder, the shortcuts and the words that name a file. Everything of the installation
// goes; the user's own files, inside the folder and elsewhere, stay.
TEST_F(UninstallRun, NamesOutsideTheAnsiCodePageAreRemovedCompletely) {
  const std::string wide = u8"Zaza \u76f4\u64ad \u0630";  // "Zaza 直播 ذ"
  const std::string plugins = u8"\u63d2\u4ef6 \u0630";      // "插件 ذ"
  const std::string codec = u8"\u7f16\u89e3\u7801 \u0630.dll";
  const std::string notes = u8"\u8bf4\u660e \u0630.txt";
  struct Case {
    const char* label;
    // Where the program runs: its installation folder, or a copy elsewhere that finds the
    // installation through the record.
    bool fromInstallation;
  } cases[] = {{"from the installation folder", true}, {"through the record", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    DeleteInstallRecord();
    // Each case builds under a base folder named by its label, so the two runs never share files.
    const fs::path base = root_.path() / c.label;
    const fs::path install = base / fs::u8path(wide);
    const fs::path desktop = base / fs::u8path(u8"\u684c\u9762 \u0630") / "ZazaZivezuva.lnk";
    const fs::path menu = base / fs::u8path(wide + " Programs") / "Zaza Zivezuva";
    const fs::path elsewhere = base / fs::u8path(u8"\u6587\u6863 \u0630");
    // Through the record, the program runs from elsewhere, a folder with no list or product, so
    // only InstallDir leads it to install.
    const fs::path program = c.fromInstallation ? install / "Uninstall.exe" : elsewhere / "Uninstall.exe";
    fs::create_directories(program.parent_path());
    fs::create_directories(menu);
    fs::create_directories(desktop.parent_path());
    fs::copy_file(UNINSTALL_PROGRAM, program);
    MakeFile(install / "ZazaZivezuva.exe", "product");
    MakeFile(install / fs::u8path(plugins) / fs::u8path(codec), "codec");
    // The listed plugins folder holds the codec and, deeper down, a folder named like the
    // installation holding a file named like a listed one; all of it goes with plugins.
    MakeFile(install / fs::u8path(plugins) / fs::u8path(wide) / fs::u8path(notes), "deep");
    MakeFile(install / fs::u8path(notes), "notes");
    // Not listed, so it stays. The notes file elsewhere has a listed name but lies outside the
    // installation, so it stays too.
    MakeFile(install / fs::u8path(u8"\u7528\u6237 \u0630.txt"), "the user's own");
    MakeFile(elsewhere / fs::u8path(notes), "the user's own too");
    // Combines a byte-order mark, CRLF line ends and non-ASCII names. The notes file is listed at
    // top level beside its namesake inside plugins.
    MakeFile(install / "Uninstall.xml", "\xEF\xBB\xBF<f>ZazaZivezuva.exe\r\n<f>Uninstall.exe\r\n<d>" +
                                            plugins + "\r\n<f>" + notes + "\r\n");
    const fs::path exe = install / "ZazaZivezuva.exe";
    ASSERT_TRUE(platform::CreateShortcut(desktop.u8string(), exe.u8string()));
    ASSERT_TRUE(platform::CreateShortcut((menu / "ZazaZivezuva.lnk").u8string(), exe.u8string()));
    ASSERT_TRUE(platform::CreateShortcut((menu / "Uninstall.lnk").u8string(),
                                         (install / "Uninstall.exe").u8string()));
    std::string target;
    // The desktop shortcut is read back first, to show that its non-ASCII target survives before
    // the uninstaller depends on it.
    ASSERT_TRUE(platform::ReadShortcutTarget(desktop.u8string(), target));
    EXPECT_EQ(exe.u8string(), target);
    WriteRecordValue("InstallDir", install.u8string());
    WriteRecordValue("DesktopLink", desktop.u8string());
    WriteRecordValue("StartMenuLink", (menu / "ZazaZivezuva.lnk").u8string());
    // The record reads back as the same UTF-8 path that was written.
    EXPECT_EQ(install.u8string(), ReadUserRegistryString(product::kRecordKey, product::kInstallDirValue));

    // A file held open inside the listed folder: the words name it, and nothing goes.
    const std::wstring held =
        platform::ToWide((install / fs::u8path(plugins) / fs::u8path(codec)).u8string());
    // The handle shares read and write but not delete, so deleting the codec fails while it is
    // open.
    HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    RunResult run = RunProgram(program, program.parent_path(), root_.path());
    // Closed right after the first run, before the checks, so the second run finds the file free.
    CloseHandle(holder);
    EXPECT_EQ(kUninstallFailed, run.status);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ("Get Install Dir Success! Dir: " + install.u8string(), run.lines.front());
    EXPECT_NE(std::string::npos,
              run.errors.find(codec + " is in use by another program or is read-only."))
        << run.errors;
    // The notes file, listed after plugins, and the list itself stay, so the failed run removed
    // nothing listed.
    EXPECT_TRUE(fs::exists(install / "Uninstall.xml"));
    EXPECT_TRUE(fs::exists(install / fs::u8path(notes)));
    EXPECT_TRUE(InstallRecordExists());

    // Released: the next run removes the installation.
    run = RunProgram(program, program.parent_path(), root_.path());
    EXPECT_EQ(kUninstallRemoved, run.status) << run.errors;
    ASSERT_FALSE(run.lines.empty());
    // lines[1] is the desktop line, right after the folder line, and carries the non-ASCII
    // shortcut path.
    EXPECT_EQ("Get Desktop Link Path Success! Path: " + desktop.u8string(), run.lines[1]);
    EXPECT_EQ("Delete Install Dir Sucess!", run.lines.back());
    EXPECT_TRUE(run.errors.empty()) << run.errors;
    // Listed items, the list, the desktop shortcut and the whole start-menu folder must all be
    // gone.
    for (const fs::path& gone : {install / "ZazaZivezuva.exe", install / fs::u8path(plugins),
                                 install / fs::u8path(notes), install / fs::path("Uninstall.xml"),
                                 desktop, menu}) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(gone))) << gone.u8string();
    }
    EXPECT_FALSE(InstallRecordExists());
    // Without an interpreter only a program that may delete its own running file is gone.
    EXPECT_EQ(!RunningProgramDeletesItself(), fs::exists(program));
    EXPECT_EQ("the user's own", testsupport::ReadTextFile(install / fs::u8path(u8"\u7528\u6237 \u0630.txt")));
    EXPECT_EQ("the user's own too", testsupport::ReadTextFile(elsewhere / fs::u8path(notes)));
    // The desktop folder itself stays; only the shortcut in it goes, unlike the start-menu folder.
    EXPECT_TRUE(fs::exists(desktop.parent_path()));
  }
}

// The product runs (a process holds its instance key): nothing at all is removed.
TEST_F(UninstallRun, RunningProductStopsEverythingWithTheRunningBox) {
  // SHARED_MEMORY_HOLDER names a helper that holds the key as the product does; an empty name
  // skips the test.
  const std::string holder = SHARED_MEMORY_HOLDER;
  if (holder.empty()) GTEST_SKIP() << "no program here holds the key as the product does";
  Make("ZazaZivezuva.exe");
  MakeFile(install_ / "Uninstall.xml", "<f>ZazaZivezuva.exe\n");
  WriteRecordValue("InstallDir", install_.string());
  // A temporary folder of the test's own: the key lives there, apart from other tests' keys.
  const fs::path tmp = root_.path() / "tmp";
  const fs::path ready = root_.path() / "holder.txt";
  fs::create_directories(tmp);
  const std::string environment = "TMPDIR=\"" + tmp.string() + "\" ";
  FILE* running =
      popen((environment + "\"" + holder + "\" > \"" + ready.string() + "\"").c_str(), "w");
  ASSERT_NE(nullptr, running);
  EXPECT_TRUE(testsupport::WaitFor(
      [&] { return testsupport::ReadTextFile(ready).find("ready") != std::string::npos; }));
  // Both the silent run and the asking run stop on the running product before any question or
  // removal.
  for (const char* arguments : {"/S", ""}) {
    SCOPED_TRACE(arguments);
    RunResult run =
        RunProgram(install_ / "Uninstall.exe", install_, root_.path(), arguments, environment);
    EXPECT_EQ(kUninstallProductRunning, run.status);
    EXPECT_NE(std::string::npos, run.errors.find(kRunning)) << run.errors;
    EXPECT_TRUE(Exists("ZazaZivezuva.exe"));
    EXPECT_TRUE(Exists("Uninstall.xml"));
    EXPECT_TRUE(Exists("Uninstall.exe"));
    EXPECT_TRUE(InstallRecordExists());
  }
  // pclose closes the holder's input and waits for it to end. After that the key is no longer
  // held, and the silent run removes the product.
  pclose(running);
  RunResult run = RunProgram(install_ / "Uninstall.exe", install_, root_.path(), "/S", environment);
  EXPECT_EQ(kUninstallRemoved, run.status) << run.errors;
  EXPECT_FALSE(Exists("ZazaZivezuva.exe"));
}

// Without Uninstall.xml the parse line reports failure, removal fails and the record stays. A
// missing list is not treated as an empty one.
TEST_F(UninstallRun, MissingListIsReportedAsFailure) {
  WriteRecordValue("InstallDir", install_.string());
  RunResult run = Run();
  EXPECT_EQ(kUninstallFailed, run.status);
  EXPECT_NE(std::string::npos, run.errors.find("(Uninstall.xml) is missing or cannot be read"))
      << run.errors;
  EXPECT_EQ((std::vector<std::string>{DirLine(), "Parse Uninstall Config File Failed!",
                                      "Delete Install Dir Failed!"}),
            run.lines);
  EXPECT_TRUE(InstallRecordExists());
}

TEST_F(UninstallRun, CompatibilityRecordIsWrittenOnlyIntoAnExistingList) {
  HKEY key = nullptr;
  // Whether the key already existed decides whether the first check runs and what is cleaned up at
  // the end.
  bool existed =
      RegOpenKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (existed) RegCloseKey(key);
  if (!existed) {
    // With no key yet, a run must not create it. The test then creates the key empty for the
    // second run.
    Run();
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, KEY_READ, &key));
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
  }
  Run();
  // The value name is the canonical full path of the program copy that ran.
  const std::wstring name = fs::canonical(install_ / "Uninstall.exe").wstring();
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, KEY_ALL_ACCESS, &key));
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE*>(&value), &size));
  EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
  EXPECT_EQ(1u, value);
  // The value is removed, and the key too if this test created it, so the user's registry is left
  // as it was found.
  RegDeleteValueW(key, name.c_str());
  RegCloseKey(key);
  if (!existed) RegDeleteKeyW(HKEY_CURRENT_USER, kCompatibilityKey);
}

}  // namespace
