// The rollback journal on real files: whatever an installation did before it was rolled back,
// cancelled or killed, the trees it touched come back exactly (paths, sizes, modes, times,
// contents), and a completed one leaves no journal behind.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Install/InstallJournal.h"
#include "Platform/Windows.h"
#include "tests/Support/Files.h"
#include "tests/Support/Snapshot.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::MakeFile;
using testsupport::ReadFile;
using testsupport::Snapshot;

namespace {

// How the run ends.
// CrashBeforeFirstLine: killed after the target's levels and the journal folder were made, before
// the journal's first line reached the disk (found through the pointer, as the next start does).
enum class Ending { RollBack, CrashThenRecover, CrashThenPointer, CrashCutLine, CrashBeforeFirstLine };

// One parameter set: whether a target exists, whether its parents exist, and how the run ends.
// Each set must leave the whole temp root equal to its snapshot from before the run.
struct Case {
  const char* name;
  bool targetExists;   // an earlier installation (or an empty folder) is there
  bool nested;         // the target's parents are missing too
  Ending ending;
};

class JournalRun : public ::testing::TestWithParam<Case> {
 protected:
  // Only root/data is created for the pointer, so begin has to make the pointer's own folder and
  // recovery or commit has to remove it again.
  void SetUp() override {
    place = root.path() / "place";
    fs::create_directories(place);
    // Nested puts two missing levels between place and the target, so every level up to place must
    // be made and later removed.
    target = GetParam().nested ? place / "deep" / "er" / "Zaza Zivezuva" : place / "Zaza Zivezuva";
    pointer = root.path() / "data" / "Zaza Zivezuva" / "install-pending";
    fs::create_directories(root.path() / "data");
    if (GetParam().targetExists) {
      MakeFile(target / "ZazaZivezuva.exe", "old program");
      MakeFile(target / "Uninstall.xml", "<f>ZazaZivezuva.exe</f>\n");
      MakeFile(target / "data" / "old.bin", std::string(5000, 'o'));
      MakeFile(target / "data" / "readonly.cfg", "keep me");
      MakeFile(target / "user notes.txt", "the user's own");
      // A read-only file, a group bit and a relative symlink each give the snapshot a property
      // that a restore could lose.
      fs::permissions(target / "data" / "readonly.cfg", fs::perms::owner_read);
      fs::permissions(target / "ZazaZivezuva.exe", fs::perms::owner_all | fs::perms::group_read);
      // Unpack later replaces this link with a plain file, so the restore must bring back a link
      // to the same relative name, not a copy of the file it points to.
      fs::create_symlink("ZazaZivezuva.exe", target / "link.lnk");
      // Times far from now, so that a restore that forgets them shows.
      auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
      // The folders are included because adding or removing entries in them changes their own
      // times.
      for (const fs::path& path : {target / "ZazaZivezuva.exe", target / "data" / "old.bin",
                                   target / "data", target}) {
        fs::last_write_time(path, old);
      }
    }
    // These always exist; their times change when the target or the pointer's folder is created
    // inside them, so they must be set back too.
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    fs::last_write_time(place, old);
    fs::last_write_time(root.path() / "data", old);
  }

  // What an unpacker does: each change told first, then made.
  void Unpack(InstallJournal& journal) {
    // Announce first, then create. An ASSERT inside a lambda only returns from the lambda, which
    // is why the test checks HasFatalFailure after Unpack.
    auto dir = [&](const fs::path& path) {
      ASSERT_TRUE(journal.directoryCreating(path.wstring())) << journal.failure();
      fs::create_directory(path);
    };
    auto file = [&](const fs::path& path, const std::string& content) {
      // symlink_status counts a link as present even when the name it points to is missing, and
      // treats the link itself as the thing replaced.
      if (fs::exists(fs::symlink_status(path))) {
        // fileReplacing must move the old entry away, as the next line checks, so the write makes
        // a new file and the original survives for the restore.
        ASSERT_TRUE(journal.fileReplacing(path.wstring())) << journal.failure();
        ASSERT_FALSE(fs::exists(fs::symlink_status(path))) << "moved aside";
      } else {
        ASSERT_TRUE(journal.fileCreating(path.wstring())) << journal.failure();
      }
      testsupport::WriteFile(path, content);
    };
    file(target / "ZazaZivezuva.exe", "new program");
    file(target / "Uninstall.xml", "<f>ZazaZivezuva.exe</f>\n<d>data</d>\n<d>plugins</d>\n");
    // On a fresh install data is new and announced; on a reinstall it already exists and is not
    // announced, so rollback must leave the folder in place.
    if (!fs::exists(target / "data")) dir(target / "data");
    file(target / "data" / "old.bin", std::string(7000, 'n'));
    // The original is read-only; the write succeeds because it goes to a new file after the
    // original was moved aside.
    file(target / "data" / "readonly.cfg", "replaced");
    file(target / "link.lnk", "now a file");
    // Parent before child; a rollback can only remove them child first, since a folder with
    // entries cannot be removed.
    dir(target / "plugins");
    dir(target / "plugins" / "video");
    file(target / "plugins" / "video" / "codec.so", std::string(3000, 'c'));
  }

  // Covers the whole temp root, so place, the pointer's folder and their times are compared along
  // with the target.
  Snapshot Picture() { return Snapshot(root.path()); }

  testsupport::TempDir root;
  fs::path place;
  fs::path target;
  fs::path pointer;
};

TEST_P(JournalRun, EverythingComesBackExactly) {
  const Snapshot before = Picture();
  {
    InstallJournal journal;
    // After begin both the pointer and the pending state exist, before any change has been
    // announced.
    ASSERT_TRUE(journal.begin(target, pointer)) << journal.failure();
    EXPECT_TRUE(fs::exists(pointer));
    EXPECT_TRUE(InstallJournal::isPending(target));
    // Nothing is recorded here; the journal is cut to zero bytes further down, as if its first
    // line never reached the disk.
    if (GetParam().ending != Ending::CrashBeforeFirstLine) Unpack(journal);
    if (HasFatalFailure()) return;
    // In-process rollback must restore everything by itself, with no recover call afterwards.
    if (GetParam().ending == Ending::RollBack) {
      EXPECT_TRUE(journal.rollBack());
      EXPECT_EQ(before, Picture()) << before.difference(Picture());
      return;
    }
    // A crash: the object goes without a word, as a killed process would.
  }
  // A file outside the temp root. The half-written line names it, and recovery must leave it in
  // place.
  testsupport::TempDir outside;
  const fs::path victim = outside.path() / "victim";
  MakeFile(victim, "not ours");
  if (GetParam().ending == Ending::CrashCutLine) {
    // The process died in the middle of a line: that line is not acted on.
    std::ofstream out(target / InstallJournal::kFolderName / "journal", std::ios::app);
    // A line in the journal's format but without its newline, standing for a write that was cut
    // off.
    out << "F\t" << victim.u8string();
  }
  if (GetParam().ending == Ending::CrashBeforeFirstLine) {
    // With no header and no entries, recovery through the pointer must still undo the levels and
    // the journal folder that begin made.
    fs::resize_file(target / InstallJournal::kFolderName / "journal", 0);
  }
  std::vector<std::string> log;
  // recover is given the target; recoverFromPointer finds the target through the file that begin
  // wrote at the pointer path.
  InstallJournal::Recovery result =
      GetParam().ending == Ending::CrashThenPointer ||
              GetParam().ending == Ending::CrashBeforeFirstLine
          ? InstallJournal::recoverFromPointer(pointer, &log)
          : InstallJournal::recover(target, &log);
  EXPECT_EQ(result, InstallJournal::Recovery::RolledBack);
  // At least one log line is required whenever something was rolled back.
  EXPECT_FALSE(log.empty());
  EXPECT_TRUE(fs::exists(victim));
  EXPECT_FALSE(InstallJournal::isPending(target));
  // After recovery by target the pointer is gone too, so a later search through it finds nothing;
  // a null log is accepted.
  if (GetParam().ending != Ending::CrashThenPointer &&
      GetParam().ending != Ending::CrashBeforeFirstLine) {
    // The pointer goes with its own undo.
    EXPECT_EQ(InstallJournal::recoverFromPointer(pointer, nullptr),
              InstallJournal::Recovery::NothingFound);
  }
  const Snapshot after = Picture();
  // Compared with the snapshot from before begin, so the pointer's folder and the times of place
  // and data must be back as well.
  EXPECT_EQ(before, after) << before.difference(after);
}

// CrashCutLine runs only with an existing target and CrashBeforeFirstLine only without one;
// RollBack also covers a nested fresh target.
const Case kCases[] = {
    {"FreshRolledBack", false, false, Ending::RollBack},
    {"FreshNestedRolledBack", false, true, Ending::RollBack},
    {"ReinstallRolledBack", true, false, Ending::RollBack},
    {"FreshCrashed", false, false, Ending::CrashThenRecover},
    {"ReinstallCrashed", true, false, Ending::CrashThenRecover},
    {"ReinstallCrashedFoundThroughPointer", true, false, Ending::CrashThenPointer},
    {"FreshNestedCrashedFoundThroughPointer", false, true, Ending::CrashThenPointer},
    {"ReinstallCrashedInTheMiddleOfALine", true, false, Ending::CrashCutLine},
    {"FreshNestedCrashedBeforeTheFirstLine", false, true, Ending::CrashBeforeFirstLine},
    {"FreshCrashedBeforeTheFirstLine", false, false, Ending::CrashBeforeFirstLine},
};

// gtest uses each name as a test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Journal, JournalRun, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each test gets a fresh temp root and compares or inspects only what lies under it.
class Journal : public ::testing::Test {
 protected:
  testsupport::TempDir root;
};

// After a crash the whole tree, times of the untouched parent included, is as before.
TEST_F(Journal, CrashRecoveryRestoresTheWholeTreeWithTimes) {
  fs::path target = root.path() / "app";
  MakeFile(target / "a" / "one.txt", "one");
  // Times are set after the file exists. Replacing one.txt changes a's time and creating b changes
  // app's, so both offsets (50 and 60 hours) must be restored.
  fs::last_write_time(target / "a", fs::file_time_type::clock::now() - std::chrono::hours(50));
  fs::last_write_time(target, fs::file_time_type::clock::now() - std::chrono::hours(60));
  const Snapshot before(root.path());
  {
    InstallJournal journal;
    // An empty pointer path: begin works without a pointer, and recovery goes by the target alone.
    ASSERT_TRUE(journal.begin(target, fs::path()));
    ASSERT_TRUE(journal.fileReplacing((target / "a" / "one.txt").wstring()));
    testsupport::WriteFile(target / "a" / "one.txt", "uno");
    ASSERT_TRUE(journal.directoryCreating((target / "b").wstring()));
    fs::create_directory(target / "b");
    ASSERT_TRUE(journal.fileCreating((target / "b" / "two.txt").wstring()));
    testsupport::WriteFile(target / "b" / "two.txt", "two");
  }
  // The journal object is gone and recovery reads only what is on disk.
  EXPECT_EQ(InstallJournal::recover(target, nullptr), InstallJournal::Recovery::RolledBack);
  const Snapshot after(root.path());
  EXPECT_EQ(before, after) << before.difference(after);
}

TEST_F(Journal, CommitKeepsTheNewFilesAndLeavesNoJournalOrPointer) {
  fs::path target = root.path() / "app";
  // Only state exists, so begin creates sub for the pointer and commit has to remove it with the
  // pointer.
  fs::path pointer = root.path() / "state" / "sub" / "pending";
  fs::create_directories(root.path() / "state");
  MakeFile(target / "old.txt", "old");
  InstallJournal journal;
  ASSERT_TRUE(journal.begin(target, pointer));
  ASSERT_TRUE(journal.fileReplacing((target / "old.txt").wstring()));
  testsupport::WriteFile(target / "old.txt", "new");
  ASSERT_TRUE(journal.commit());
  EXPECT_EQ(ReadFile(target / "old.txt"), "new");
  // Commit removes the journal folder, so a later recover at the target finds nothing.
  EXPECT_FALSE(fs::exists(target / InstallJournal::kFolderName));
  EXPECT_FALSE(fs::exists(pointer));
  EXPECT_FALSE(fs::exists(root.path() / "state" / "sub")) << "the pointer's own folder goes too";
  EXPECT_EQ(InstallJournal::recover(target, nullptr), InstallJournal::Recovery::NothingFound);
}

TEST_F(Journal, ChangesOutsideTheTargetOrIntoTheJournalAreRefused) {
  fs::path target = root.path() / "app";
  InstallJournal journal;
  ASSERT_TRUE(journal.begin(target, fs::path()));
  // An outside file, a ".." path that leaves the target, the journal file and the journal folder:
  // each is refused and leaves lastFailure set.
  for (const fs::path& path :
       {root.path() / "elsewhere.txt", target / ".." / "escape.txt",
        target / InstallJournal::kFolderName / "journal", target / InstallJournal::kFolderName}) {
    EXPECT_FALSE(journal.fileCreating(path.wstring())) << path;
    EXPECT_FALSE(journal.lastFailure().empty());
  }
  EXPECT_FALSE(journal.directoryCreating((root.path() / "other").wstring()));
  // Nothing was accepted, so rollback only undoes begin; the target did not exist before and is
  // gone after.
  EXPECT_TRUE(journal.rollBack());
  EXPECT_FALSE(fs::exists(target));
}

// A journal copied into another folder (or planted) is not acted on there.
TEST_F(Journal, AJournalNamingAnotherFolderIsNotActedOn) {
  fs::path target = root.path() / "app";
  fs::path other = root.path() / "other";
  MakeFile(other / "precious.txt", "keep");
  {
    InstallJournal journal;
    ASSERT_TRUE(journal.begin(target, fs::path()));
    // Leaves a real pending journal at target, next to the planted one at other.
    ASSERT_TRUE(journal.fileCreating((target / "x").wstring()));
  }
  fs::create_directories(other / InstallJournal::kFolderName);
  // The header names target while the file sits in other, and its F entry names a file in other;
  // recovery at other must report Failed and leave that file untouched.
  testsupport::WriteFile(other / InstallJournal::kFolderName / "journal",
                         "ZAZA-INSTALL-JOURNAL\t1\t" + target.u8string() + "\nF\t" +
                             (other / "precious.txt").u8string() + "\n");
  EXPECT_EQ(InstallJournal::recover(other, nullptr), InstallJournal::Recovery::Failed);
  EXPECT_EQ(ReadFile(other / "precious.txt"), "keep");
}

TEST_F(Journal, ExistingFolderInTheWayOfAFileIsRefusedNotReplaced) {
  fs::path target = root.path() / "app";
  fs::create_directories(target / "data" / "inner");
  InstallJournal journal;
  ASSERT_TRUE(journal.begin(target, fs::path()));
  // A folder with entries stands where a file would go; fileReplacing returns false instead of
  // moving it aside, and the folder's contents stay.
  EXPECT_FALSE(journal.fileReplacing((target / "data").wstring()));
  EXPECT_TRUE(fs::is_directory(target / "data" / "inner"));
  EXPECT_TRUE(journal.rollBack());
}

// Links and registry values written after the unpacking are undone as well.
TEST_F(Journal, LinksAndRegistryValuesComeBack) {
  const wchar_t kKey[] = L"Software\\Zaza Zivezuva Journal Test";
  // Clears any key left under this name, so the test starts from a known state.
  SHDeleteKeyW(HKEY_CURRENT_USER, kKey);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const std::wstring old = L"old value";
  // The byte size counts the terminating null: "old value" is 9 characters, so (9 + 1) times
  // sizeof(wchar_t).
  RegSetValueExW(key, L"Kept", 0, REG_SZ, reinterpret_cast<const BYTE*>(old.c_str()),
                 static_cast<DWORD>((old.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);

  fs::path target = root.path() / "app";
  fs::path menu = root.path() / "menu";
  fs::create_directories(menu);
  // The old link points to a name that does not exist; recovery must bring back exactly this link.
  fs::create_symlink("/old/target", menu / "Old.lnk");
  const Snapshot before(root.path());
  {
    InstallJournal journal;
    ASSERT_TRUE(journal.begin(target, fs::path()));
    // create_symlink on the next line would fail while the name is taken, so linkCreating must
    // already have moved the old link aside.
    ASSERT_TRUE(journal.linkCreating(menu / "Old.lnk"));
    fs::create_symlink(target / "new", menu / "Old.lnk");
    // The link's folder does not exist yet; it is created after the call, and recovery removes it
    // with the link.
    ASSERT_TRUE(journal.linkCreating(menu / "Zaza Zivezuva" / "New.lnk"));
    fs::create_directories(menu / "Zaza Zivezuva");
    fs::create_symlink(target / "new", menu / "Zaza Zivezuva" / "New.lnk");
    // Refused; nothing is created under this name, so the snapshot does not change.
    EXPECT_FALSE(journal.linkCreating(menu / "not-a-link.txt"));
    // Kept has an old value to restore; Added has none, so recovery must delete it.
    ASSERT_TRUE(journal.registryValueWriting(kKey, L"Kept"));
    ASSERT_TRUE(journal.registryValueWriting(kKey, L"Added"));
    ASSERT_TRUE(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS);
    const std::wstring value = L"new value";
    for (const wchar_t* name : {L"Kept", L"Added"}) {
      RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
  }
  // Recovery from disk alone restores the links and the registry values as well as the files.
  EXPECT_EQ(InstallJournal::recover(target, nullptr), InstallJournal::Recovery::RolledBack);
  const Snapshot after(root.path());
  EXPECT_EQ(before, after) << before.difference(after);

  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  wchar_t buffer[64] = {};
  // Reset before each query because RegQueryValueExW writes the length it returned into size.
  DWORD size = sizeof buffer;
  DWORD type = 0;
  EXPECT_EQ(RegQueryValueExW(key, L"Kept", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(buffer), old);
  size = sizeof buffer;
  // A failing query shows that Added was deleted, not just emptied.
  EXPECT_NE(RegQueryValueExW(key, L"Added", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  // Removes the test key so that no registry state outlives the test.
  SHDeleteKeyW(HKEY_CURRENT_USER, kKey);
}

// The unpacker's threads record concurrently.
TEST_F(Journal, RecordsFromSeveralThreadsAtOnce) {
  fs::path target = root.path() / "app";
  const Snapshot before(root.path());
  InstallJournal journal;
  ASSERT_TRUE(journal.begin(target, fs::path()));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Four threads each announce one folder and 200 files: 804 entries recorded in one journal,
    // with no locking on the test's side.
    threads.emplace_back([&, t] {
      fs::path dir = target / ("t" + std::to_string(t));
      journal.directoryCreating(dir.wstring());
      fs::create_directory(dir);
      for (int i = 0; i < 200; ++i) {
        fs::path file = dir / std::to_string(i);
        journal.fileCreating(file.wstring());
        testsupport::WriteFile(file, "x");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // Rollback after join must undo all 804 entries, so no entry may be lost while threads record at
  // the same time.
  EXPECT_TRUE(journal.rollBack());
  const Snapshot after(root.path());
  EXPECT_EQ(before, after) << before.difference(after);
}

}  // namespace
