// zaza-package on product folders: the package it writes (list, modes, times, names), the
// folders it refuses, and its package installed by the real installer and removed by the real
// uninstaller without a trace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Framework/InstallContract.h"
#include "Install/RegistryValues.h"
#include "tests/Support/Command.h"
#include "tests/Support/Files.h"
#include "tests/Support/Polling.h"
#include "tests/Support/StandInWindows.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::MakeFile;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::StageDir;
using testsupport::WriteFile;

namespace {

// The installed values are read under this key after install, and the same key must lose them
// after uninstall.
const std::string& kRecordKey = product::kRecordKeyPath;
// readme.txt is stamped with this time, and its installed copy must carry exactly these seconds.
const time_t kOldTime = 981173106;  // 2001-02-03, an even second as DOS times keep it
// Given to levels.bin; two-second rounding would shift it by one second, so only an exact copy
// passes.
const time_t kOddTime = 1234567891;  // odd: only the extended timestamp keeps it exactly

// lutimes sets the access and modification times of a link itself, not of its target. A failed
// ASSERT here returns only from this helper; the calling test goes on.
void SetTime(const fs::path& path, time_t seconds) {
  struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::lutimes(path.c_str(), times), 0) << path;
}

// Gives -1 when lstat fails, so a missing file fails a time comparison instead of reading an unset
// value.
time_t TimeOf(const fs::path& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mtime : -1;
}

// Keeps only the permission bits: a regular file with st_mode 0100755 gives 0755. Gives 0 when
// lstat fails.
mode_t ModeOf(const fs::path& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & 0777) : 0;
}

// Every entry below `root` with what a package keeps of it: kind, content, exec bit.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  // A missing root gives the same empty map as an empty folder; the uninstall check accepts
  // either.
  if (!fs::exists(root)) return entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string kind = entry.is_directory() ? "dir" : "file:" + ReadFile(entry.path());
    // Only the owner execute bit is tested, and folders get it too, so a folder at 0755 reads "dir
    // +x" on both sides of a comparison. Exact modes are checked separately.
    if (ModeOf(entry.path()) & 0100) kind += " +x";
    // Keys relative to the root let the product folder and the installed folder be compared entry
    // for entry.
    entries[fs::relative(entry.path(), root).string()] = kind;
  }
  return entries;
}

// Each test gets its own temporary root holding product/ and home/. UseHome switches the home
// folder to home/, so the installer's folder and shortcuts land inside the test root.
class PackageTool : public ::testing::Test {
 protected:
  void SetUp() override {
    product = root.path() / "product";
    fs::create_directories(product);
    home = root.path() / "home";
    fs::create_directories(home);
    testsupport::UseHome(home);
  }

  void TearDown() override {
    // Kills any process whose command line holds the root path followed by a slash, so nothing
    // started from the test folders outlives the test; errors are discarded.
    std::system(("pkill -f \"" + root.path().string() + "/\" 2>/dev/null").c_str());
  }

  // Runs the tool as "TOOL options product zip", with both paths quoted and the options inserted
  // unquoted so they may hold several words. Output goes to tool.txt, which ToolOutput reads. The
  // exit status is what the tests compare against 0, 1 and 2.
  int Package(const fs::path& zip, const std::string& options = "") {
    return RunCommand(std::string(PACKAGE_TOOL) + " " + options + " \"" + product.string() + "\" \"" +
                          zip.string() + "\"",
                      root.path() / "tool.txt");
  }
  std::string ToolOutput() { return ReadFile(root.path() / "tool.txt"); }

  // One entry of a zip, read through the codec library's own command-line program.
  std::string EntryOf(const fs::path& zip, const std::string& name) {
    // The shell redirect empties entry.out before extraction, so a missing entry reads as empty
    // instead of as the previous entry. "; true" makes the 7z status irrelevant.
    fs::path out = root.path() / "entry.out";
    RunCommand("7z x -so \"" + zip.string() + "\" \"" + name + "\" 2>/dev/null > \"" +
                   out.string() + "\"; true",
               root.path() / "7z.txt");
    return ReadFile(out);
  }

  // A product with nested folders, a non-ASCII name, an executable, an empty folder.
  void MakeProduct() {
    MakeFile(product / "ZazaZivezuva.exe", "#!/bin/sh\nexit 0\n");
    // Modes are set explicitly so the umask cannot change them; the installed copies must match
    // 0755, 0750 and 0644.
    fs::permissions(product / "ZazaZivezuva.exe", fs::perms(0755));
    MakeFile(product / "readme.txt", "read me\n");
    fs::permissions(product / "readme.txt", fs::perms(0644));
    MakeFile(product / "data/nested/deeper/levels.bin", std::string(70000, 'x'));
    MakeFile(product / "data/tools/convert", "#!/bin/sh\necho converted\n");
    fs::permissions(product / "data/tools/convert", fs::perms(0750));
    // Empty folders, one with a blank in its name, must come through as "dir" entries in the
    // install comparison.
    fs::create_directories(product / "data/empty");
    fs::create_directories(product / "empty top");
    MakeFile(product / "M\xC3\xBAsica/canci\xC3\xB3n \xC3\xB1" "and\xC3\xBA.txt", "la la");
    MakeFile(product / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.dat", "nihongo");
    // Only these two entries get fixed times; every other entry keeps the time it was created
    // with.
    SetTime(product / "readme.txt", kOldTime);
    SetTime(product / "data/nested/deeper/levels.bin", kOddTime);
  }

  testsupport::TempDir root;
  fs::path product;
  fs::path home;
};

// The list names only top-level entries, "<d>" for folders and "<f>" for files, each ending in
// CRLF. It includes Uninstall.exe and Uninstall.xml though neither is in the product folder. Order
// is by bytes: 'M' (0x4D) < 'U' (0x55) < 'Z' < 'd' < 'e' < 'r' < a 0xE6 lead byte, so uppercase
// names sort before lowercase ones.
TEST_F(PackageTool, ListNamesTheTopLevelWithCrLfAndTheToolLeavesTheFolderAsItWas) {
  MakeProduct();
  auto before = Snapshot(product);
  // The output name has a blank in it, and its folder is made first.
  fs::path zip = root.path() / "out" / "Zaza Zivezuva.zip";
  fs::create_directories(zip.parent_path());
  ASSERT_EQ(Package(zip, std::string("--uninstaller ") + UNINSTALL_PROGRAM), 0) << ToolOutput();
  // Snapshot holds contents and exec bits, so the tool may neither add its uninstaller or list to
  // the folder nor touch any mode.
  EXPECT_EQ(Snapshot(product), before) << "the product folder is not changed";
  EXPECT_EQ(EntryOf(zip, "Uninstall.xml"),
            "<d>M\xC3\xBAsica\r\n"
            "<f>Uninstall.exe\r\n"
            "<f>Uninstall.xml\r\n"
            "<f>ZazaZivezuva.exe\r\n"
            "<d>data\r\n"
            "<d>empty top\r\n"
            "<f>readme.txt\r\n"
            "<f>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.dat\r\n");
  // The given uninstaller is stored as Uninstall.exe byte for byte.
  EXPECT_EQ(EntryOf(zip, "Uninstall.exe"), ReadFile(UNINSTALL_PROGRAM));
}

// A product that ships its own Uninstall.exe keeps it. The stale list, which names ".." and an
// entry that does not exist, is rebuilt from the folder's real top level.
TEST_F(PackageTool, UninstallerOfTheFolderIsKeptAndAStaleListReplaced) {
  MakeFile(product / "ZazaZivezuva.exe", "product");
  MakeFile(product / "Uninstall.exe", "the product's own uninstaller");
  MakeFile(product / "Uninstall.xml", "<d>..\r\n<f>elsewhere\r\n");
  fs::path zip = root.path() / "p.zip";
  // This path does not exist, yet the run succeeds because the folder's own uninstaller is used;
  // without one the same option exits 1.
  ASSERT_EQ(Package(zip, "--uninstaller /nonexistent/Uninstall"), 0) << ToolOutput();
  EXPECT_EQ(EntryOf(zip, "Uninstall.exe"), "the product's own uninstaller");
  EXPECT_EQ(EntryOf(zip, "Uninstall.xml"),
            "<f>Uninstall.exe\r\n<f>Uninstall.xml\r\n<f>ZazaZivezuva.exe\r\n");
}

// Passes only if the uninstaller the tool finds beside itself has the same bytes as
// UNINSTALL_PROGRAM.
TEST_F(PackageTool, UninstallerBesideTheToolIsAddedWhenNoneIsGiven) {
  MakeFile(product / "ZazaZivezuva.exe", "product");
  fs::path zip = root.path() / "p.zip";
  ASSERT_EQ(Package(zip), 0) << ToolOutput();
  EXPECT_EQ(EntryOf(zip, "Uninstall.exe"), ReadFile(UNINSTALL_PROGRAM));
}

// Each folder holds one thing the uninstaller, Windows or the installer cannot take; nothing is
// written and the line names it.
TEST_F(PackageTool, RefusesFoldersWithNamesOrEntriesThatCannotBeInstalledOrRemoved) {
  struct Case {
    const char* what;
    std::string bad;   // relative path made as a file, unless `make` says otherwise
    std::string told;  // part of the refusal line
  };
  // `told` is a substring of the refusal line. Most cases quote the bad name, but the non-UTF-8
  // and case-twin cases are named by a description instead.
  const std::vector<Case> cases = {
      {"colon", "a:b", "a:b"},
      {"backslash", "back\\slash", "back\\slash"},
      {"dots only", "...", "..."},
      {"blanks and dots", " . ", " . "},
      {"control character", "tab\tname", "tab\tname"},
      {"trailing dot", "trailing.", "trailing."},
      {"device name", "CON.txt", "CON.txt"},
      {"device name, lower case", "lpt3", "lpt3"},
      {"wildcard", "star*", "star*"},
      {"not UTF-8", "caf\xE9.txt", "not UTF-8"},
      {"nested colon", "sub/deeper/x:y", "sub/deeper/x:y"},
      {"case-only twin", "README.txt", "in case only"},
      {"link", "link", "symbolic link"},
      {"fifo", "pipe", "neither a file nor a folder"},
      {"list as a folder", "Uninstall.xml/inside", "\"Uninstall.xml\" is a folder"},
      {"uninstaller as a folder", "Uninstall.exe/inside", "\"Uninstall.exe\" is a folder"},
  };
  // The product is rebuilt for every case so a bad entry from one case never reaches the next.
  // readme.txt is made each time, so README.txt is a twin differing only in case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(product);
    MakeFile(product / "ZazaZivezuva.exe", "product");
    MakeFile(product / "readme.txt", "read me");
    // The link and fifo cases are picked by their label, so changing the label would make them
    // ordinary files. The link points at /etc, outside the product.
    if (std::string(c.what) == "link") {
      fs::create_symlink("/etc", product / c.bad);
    } else if (std::string(c.what) == "fifo") {
      ASSERT_EQ(::mkfifo((product / c.bad).c_str(), 0600), 0);
    } else {
      // MakeFile creates parent folders, so "Uninstall.xml/inside" turns Uninstall.xml into a
      // folder.
      MakeFile(product / c.bad, "x");
    }
    fs::path zip = root.path() / "refused.zip";
    // A refusal exits 1 and must leave no zip behind, not even a partial one.
    EXPECT_EQ(Package(zip, std::string("--uninstaller ") + UNINSTALL_PROGRAM), 1) << ToolOutput();
    EXPECT_NE(ToolOutput().find(c.told), std::string::npos) << ToolOutput();
    EXPECT_FALSE(fs::exists(zip));
  }
}

// A missing uninstaller or product folder exits 1, with the line naming the cause; an extra
// argument exits 2.
TEST_F(PackageTool, RefusesWithoutAnUninstallerAndForAMissingFolder) {
  MakeFile(product / "ZazaZivezuva.exe", "product");
  fs::path zip = root.path() / "p.zip";
  EXPECT_EQ(Package(zip, "--uninstaller /nonexistent/Uninstall"), 1);
  EXPECT_NE(ToolOutput().find("/nonexistent/Uninstall"), std::string::npos) << ToolOutput();
  // The following runs point at a folder that does not exist and give no --uninstaller.
  product = root.path() / "no such folder";
  EXPECT_EQ(Package(zip), 1);
  EXPECT_NE(ToolOutput().find("is not a folder"), std::string::npos) << ToolOutput();
  // The extra word becomes a third positional argument ahead of the two paths.
  EXPECT_EQ(Package(zip, "one-argument-too-many"), 2);
  // None of the three runs may create the zip.
  EXPECT_FALSE(fs::exists(zip));
}

TEST_F(PackageTool, RefusesAnOutputInsideTheProductFolder) {
  MakeFile(product / "ZazaZivezuva.exe", "product");
  // "sub" does not exist, so the refusal must not rely on that folder being there to resolve "..".
  for (const fs::path& zip : {product / "p.zip", product / "sub" / ".." / "p.zip"}) {
    EXPECT_EQ(Package(zip, std::string("--uninstaller ") + UNINSTALL_PROGRAM), 1) << zip;
    EXPECT_NE(ToolOutput().find("inside the product folder"), std::string::npos) << ToolOutput();
    EXPECT_FALSE(fs::exists(product / "p.zip"));
  }
  // A sibling whose name starts like the folder's is elsewhere.
  fs::path sibling = product.string() + "-package.zip";
  // product-package.zip starts with the product folder's path as text but lies beside it, so it
  // passes only if containment goes by path components, not by a string prefix.
  EXPECT_EQ(Package(sibling, std::string("--uninstaller ") + UNINSTALL_PROGRAM), 0) << ToolOutput();
}

// The package goes through the real installer (quick install from a folder holding a copy of
// the staged program, its codec library and resources) and the real uninstaller.
TEST_F(PackageTool, PackageInstallsWithModesAndTimesAndUninstallsWithoutATrace) {
  // The installer folder copies the staged layout: the program, 7z.dll and Resources, with QML and
  // Locale linked to the staged ones. The package is written into Resources.
  MakeProduct();
  fs::path installer = root.path() / "installer";
  fs::create_directories(installer / "Resources");
  fs::copy_file(StageDir() / "ZazaZivezuvaInstall", installer / "ZazaZivezuvaInstall");
  fs::copy_file(StageDir() / "7z.dll", installer / "7z.dll");
  // The mode is set explicitly so the copy can be started as ./ZazaZivezuvaInstall.
  fs::permissions(installer / "ZazaZivezuvaInstall", fs::perms(0755));
  for (const char* entry : {"QML", "Locale"}) {
    fs::create_directory_symlink(StageDir() / "Resources" / entry, installer / "Resources" / entry);
  }
  ASSERT_EQ(Package(installer / "Resources/Zaza Zivezuva.zip",
                    std::string("--uninstaller ") + UNINSTALL_PROGRAM),
            0)
      << ToolOutput();

  // A QuickInstallWndView.qml built from QuickWindowDocument with the quick-install click
  // expression. DAZI_ZAR_ADOR holds its folder with a trailing slash only for the installer run
  // and is cleared before the checks.
  fs::path documents = root.path() / "qml";
  MakeFile(documents / "QuickInstallWndView.qml",
           testsupport::QuickWindowDocument("root.sigBtnQuickInstallClicked()"));
  testsupport::SetEnvironment("DAZI_ZAR_ADOR", (documents.string() + "/").c_str());
  // timeout stops a hung installer after 300 seconds; its nonzero status then fails the assertion
  // below.
  int status = RunCommand("cd \"" + installer.string() + "\" && timeout 300 ./ZazaZivezuvaInstall",
                          root.path() / "install.txt");
  testsupport::SetEnvironment("DAZI_ZAR_ADOR", nullptr);
  std::string out = ReadFile(root.path() / "install.txt");
  ASSERT_EQ(status, 0) << out;

  // The install lands under the fixture's home because UseHome switched the home folder.
  const fs::path dir = home / "Zaza Zivezuva";
  auto expected = Snapshot(product);
  // The expected tree is the product plus Uninstall.exe as an executable. Uninstall.xml is only
  // required to exist and is then dropped, since its content is checked in the first test.
  expected["Uninstall.exe"] = "file:" + ReadFile(UNINSTALL_PROGRAM) + " +x";
  auto installed = Snapshot(dir);
  ASSERT_TRUE(installed.count("Uninstall.xml")) << out;
  installed.erase("Uninstall.xml");
  EXPECT_EQ(installed, expected) << out;
  // Exact modes are checked here because Snapshot keeps only the owner execute bit, which 0750 and
  // 0755 share.
  EXPECT_EQ(ModeOf(dir / "ZazaZivezuva.exe"), 0755u);
  EXPECT_EQ(ModeOf(dir / "data/tools/convert"), 0750u);
  EXPECT_EQ(ModeOf(dir / "readme.txt"), 0644u);
  // kOldTime survives even two-second precision; kOddTime needs the extended timestamp to come
  // back exact.
  EXPECT_EQ(TimeOf(dir / "readme.txt"), kOldTime);
  EXPECT_EQ(TimeOf(dir / "data/nested/deeper/levels.bin"), kOddTime);
  std::string value;
  // The install record under kRecordKey must hold the install folder's path.
  ASSERT_TRUE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
  EXPECT_EQ(value, dir.string());

  // "/S": silent where the uninstaller asks first; started as its shortcut starts it.
  testsupport::SetEnvironment("COMSPEC", FAKE_INTERPRETER);
  // Run from the install folder with COMSPEC set to FAKE_INTERPRETER for this run only.
  status = RunCommand("cd \"" + dir.string() + "\" && ./Uninstall.exe /S", root.path() / "uninstall.txt");
  testsupport::SetEnvironment("COMSPEC", nullptr);
  std::string uninstallOut = ReadFile(root.path() / "uninstall.txt");
  EXPECT_EQ(status, 0) << uninstallOut;
  // The check polls, so removal of Uninstall.exe may finish after the command has returned.
  EXPECT_TRUE(testsupport::WaitFor([&] { return !fs::exists(dir / "Uninstall.exe"); }))
      << uninstallOut;
  // Nothing of the package remains: the folder is gone or empty.
  EXPECT_EQ(Snapshot(dir), (std::map<std::string, std::string>{})) << uninstallOut;
  // symlink_status makes a dangling link count as still present.
  fs::path menu = home / ".local/share/applications/Zaza Zivezuva";
  for (const fs::path& link : {home / "Desktop/ZazaZivezuva.lnk", menu / "ZazaZivezuva.lnk",
                               menu / "Uninstall.lnk"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << link;
  }
  // Every value the install wrote under kRecordKey must be gone.
  for (const char* name :
       {product::kInstallDirValue, product::kStartMenuLinkValue, product::kDesktopLinkValue}) {
    EXPECT_FALSE(ReadRegistryValue(kRecordKey, name, value)) << name;
  }
}

}  // namespace
