#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Windows.h"
#include "tests/Support/Files.h"
#include "tests/Support/Lines.h"
#include "tests/Support/Links.h"
#include "tests/Support/Snapshot.h"
#include "tests/Support/TempDir.h"
#include "tests/WineQuirks.h"
#include "Uninstall/Removal.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::SplitLines;
using testsupport::MakeFile;
using testsupport::MakeJunction;
using testsupport::MakeLink;

const std::string kInvalid = "Path is invalid.";
const std::string kNotEmpty =
    "Given path is not a directory, the directory is not empty, or the directory is either the "
    "current working directory or the root directory.";

std::string Held(const std::string& name) {
  return name + " had been opend by some application, can't delete.";
}

// An installation folder with a list, and the outcome of removing what the list names.
class Removal : public ::testing::Test {
 protected:
  ~Removal() override {
    for (int fd : held_) _close(fd);
  }

  // The installation folder lies two levels inside the test's folder, so that even a removal
  // that wrongly climbed out of it would stay inside the test's own files.
  fs::path Install() const { return root_->path() / "Programs" / "Zaza Zivezuva"; }
  fs::path Outside() const { return root_->path() / "Programs" / "Other"; }
  fs::path At(const std::string& relative) const { return Install() / fs::path(relative); }
  // A fresh, empty installation folder.
  void Reset() {
    root_ = std::make_unique<TempDir>();
    fs::create_directories(Install());
  }
  void Make(const std::string& relative) { MakeFile(At(relative), "content"); }
  bool Exists(const std::string& relative) const {
    return fs::exists(fs::symlink_status(At(relative)));
  }
  void List(const std::string& lines) { MakeFile(At("Uninstall.xml"), lines); }

  // Keeps a file open the way a running program does.
  void Hold(const std::string& relative) {
    Make(relative);
    int fd = -1;
    ASSERT_EQ(0, _sopen_s(&fd, At(relative).string().c_str(), _O_RDONLY, _SH_DENYNO, _S_IREAD));
    held_.push_back(fd);
  }
  void MakeReadOnly(const std::string& relative) {
    Make(relative);
    ASSERT_TRUE(SetFileAttributesW(At(relative).wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  }

  bool Remove() {
    testing::internal::CaptureStdout();
    bool removed = RemoveListedContent(Install().string());
    lines_ = SplitLines(testing::internal::GetCapturedStdout());
    return removed;
  }

  void SetUp() override { Reset(); }

  std::unique_ptr<TempDir> root_;
  std::vector<std::string> lines_;
  std::vector<int> held_;
};

TEST_F(Removal, ListedTreesAndFilesGoAndMissingOnesCountAsRemoved) {
  Make("plugins/a.dll");
  Make("plugins/sub/deeper/.hidden");
  Make("readme.txt");
  Make("user settings.ini");
  List("<f>plugins\\a.dll\n<d>plugins\\sub\n<d>gone\n<f>readme.txt\n<f>gone.txt\n");
  EXPECT_TRUE(Remove());
  // A missing directory fails its search and its removal; a missing file once.
  EXPECT_EQ((std::vector<std::string>{kInvalid, kInvalid, kInvalid}), lines_);
  EXPECT_FALSE(Exists("plugins"));
  EXPECT_FALSE(Exists("readme.txt"));
  EXPECT_TRUE(Exists("user settings.ini"));
  EXPECT_TRUE(Exists("Uninstall.xml"));
}

TEST_F(Removal, HeldOrReadOnlyFileStopsTheDirectoryPassInNameOrder) {
  struct Case {
    const char* label;
    std::function<void()> block;
  } cases[] = {
      {"held open", [this] { Hold("a/sub/locked.dll"); }},
      {"read-only", [this] { MakeReadOnly("a/sub/locked.dll"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Reset();
    Make("B/x.dll");
    Make("c/y.dll");
    Make("file.txt");
    c.block();
    List("<d>c\n<d>a\n<d>B\n<f>file.txt\n");
    EXPECT_FALSE(Remove());
    EXPECT_EQ((std::vector<std::string>{Held("locked.dll"), kNotEmpty, kNotEmpty}), lines_);
    // "B" sorts before "a" byte-wise, and "a" stops the pass: "c" and the files stay. (Names
    // that differ in case only would be one folder on Windows.)
    EXPECT_FALSE(Exists("B"));
    EXPECT_TRUE(Exists("a/sub/locked.dll"));
    EXPECT_TRUE(Exists("c/y.dll"));
    EXPECT_TRUE(Exists("file.txt"));
    for (int fd : held_) _close(fd);
    held_.clear();
  }
}

TEST_F(Removal, FilePassTriesEveryFileInListOrder) {
  Make("dir/x");
  Hold("1.txt");
  Make("2.txt");
  MakeReadOnly("3.txt");
  Make("4.txt");
  List("<f>4.txt\n<f>3.txt\n<d>dir\n<f>2.txt\n<f>1.txt\n");
  EXPECT_FALSE(Remove());
  EXPECT_EQ((std::vector<std::string>{Held("3.txt"), Held("1.txt")}), lines_);
  EXPECT_FALSE(Exists("4.txt"));
  EXPECT_FALSE(Exists("2.txt"));
  EXPECT_TRUE(Exists("1.txt"));
  EXPECT_TRUE(Exists("3.txt"));
}

TEST_F(Removal, ListWithFilesOnlySucceedsAndEmptyListFails) {
  Make("a.txt");
  Make("b.txt");
  List("<f>a.txt\n<f>b.txt\n");
  EXPECT_TRUE(Remove());
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_FALSE(Exists("b.txt"));

  List("no entries here\n");
  EXPECT_FALSE(Remove());
  EXPECT_TRUE(lines_.empty());

  fs::remove(At("Uninstall.xml"));
  EXPECT_FALSE(Remove());
  EXPECT_EQ((std::vector<std::string>{"Parse Uninstall Config File Failed!"}), lines_);
}

TEST_F(Removal, NamesReachingOutsideTheFolderAreRefusedAndNothingIsRemoved) {
  MakeFile(Outside() / "precious.txt", "keep");
  const std::string absolute = (Outside() / "precious.txt").string();
  const std::string entries[] = {
      "<d>..",        "<f>..\\precious.txt", "<d>\\plugins", "<d>", "<d>.", "<d>. .",
      "<f>C:\\x.txt", "<f>" + absolute,       "<f>a/../../precious.txt", "<f>x.txt:stream",
  };
  for (const std::string& entry : entries) {
    SCOPED_TRACE(entry);
    Make("plugins/a.dll");
    Make("keep.txt");
    List("<d>plugins\n<f>keep.txt\n" + entry + "\n");
    EXPECT_FALSE(Remove());
    ASSERT_EQ(1u, lines_.size());
    EXPECT_EQ(0u, lines_[0].find("Refused to delete"));
    EXPECT_TRUE(Exists("plugins/a.dll"));
    EXPECT_TRUE(Exists("keep.txt"));
    EXPECT_TRUE(fs::exists(Outside() / "precious.txt"));
  }
}

// Links and junctions are removed as themselves, never entered, whether inside a listed folder
// or at one; what they name stays as it was.
TEST_F(Removal, LinksAndJunctionsAreRemovedAsThemselvesNeverEntered) {
  enum Kind { kFileLink, kFolderLink, kJunction };
  struct Case {
    const char* label;
    Kind kind;
    std::string at;  // inside the installation; the list names "plugins"
  } cases[] = {
      {"link to a file inside a listed folder", kFileLink, "plugins/file-link"},
      {"link to a folder inside a listed folder", kFolderLink, "plugins/dir-link"},
      {"link to a folder at a listed folder", kFolderLink, "plugins"},
      {"junction inside a listed folder", kJunction, "plugins/junction"},
      {"junction at a listed folder", kJunction, "plugins"},
  };
  int tried = 0;
  std::string unmade;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Reset();
    MakeFile(Outside() / "tree" / "inner.txt", "keep");
    MakeFile(Outside() / "precious.txt", "keep");
    const bool inside = c.at != "plugins";
    if (inside) Make("plugins/a.dll");
    std::error_code error;
    if (c.kind == kJunction) {
      error = MakeJunction(At(c.at), Outside() / "tree");
      if (error == std::errc::operation_not_supported) continue;  // Windows' own
      ASSERT_FALSE(error) << error.message();
    } else {
      error = MakeLink(At(c.at), Outside() / (c.kind == kFileLink ? "precious.txt" : "tree"),
                       c.kind == kFolderLink);
      // Windows makes symbolic links only with a privilege or in developer mode.
      if (error) {
        unmade = error.message();
        continue;
      }
    }
    ++tried;
    ASSERT_TRUE(fs::exists(At(c.kind == kFileLink ? c.at : c.at + "/inner.txt")));
    const testsupport::Snapshot before(Outside());
    List("<d>plugins\n");
    bool removed = Remove();
    EXPECT_EQ(before, testsupport::Snapshot(Outside()))
        << before.difference(testsupport::Snapshot(Outside()));
    if (inside) {
      EXPECT_FALSE(Exists("plugins/a.dll"));
    }
    if (winequirks::LinksOpenAsTheirTarget()) {
      // Neither entered nor deletable as itself: the link stays and the removal says so.
      EXPECT_FALSE(removed);
      EXPECT_TRUE(Exists(c.at));
      ASSERT_FALSE(lines_.empty());
      EXPECT_EQ(Held(fs::path(c.at).filename().string()), lines_[0]);
    } else {
      EXPECT_TRUE(removed);
      EXPECT_TRUE(lines_.empty());
      EXPECT_FALSE(Exists("plugins"));
    }
  }
  if (tried == 0) GTEST_SKIP() << "links cannot be made here: " << unmade;
}

// Another process swaps listed subfolders for links (Windows: junctions) to a folder outside
// while the removal runs: every entry is checked as it is opened, so nothing outside changes.
TEST_F(Removal, ListedFoldersSwappedForLinksMeanwhileNeverReachOutside) {
  MakeFile(Outside() / "precious.txt", "keep");
  MakeFile(Outside() / "f3", "a name the installation has too");
  MakeFile(Outside() / "deeper" / "f1", "keep too");
  const testsupport::Snapshot before(Outside());
  // Thirty tries; five where each swap is a host program started anew (Wine).
  const int attempts = winequirks::LinksAreMadeOnlyByTheHost() ? 5 : 30;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // A fresh installation each time; links an earlier attempt left stay where they are.
    const fs::path install = root_->path() / ("attempt" + std::to_string(attempt));
    std::vector<fs::path> folders;
    for (int i = 0; i < 20; ++i) {
      folders.push_back(install / "plugins" / ("sub" + std::to_string(i)));
      for (int f = 0; f < 20; ++f) MakeFile(folders.back() / ("f" + std::to_string(f)), "x");
    }
    MakeFile(install / "Uninstall.xml", "<d>plugins\n");
    testsupport::LinkSwapper swapper(folders, install, Outside());
    ASSERT_TRUE(swapper.started());
    testing::internal::CaptureStdout();
    RemoveListedContent(install.string());
    testing::internal::GetCapturedStdout();
    swapper.stop();
    const testsupport::Snapshot after(Outside());
    ASSERT_EQ(before, after) << "attempt " << attempt << "\n" << before.difference(after);
  }
}

TEST_F(Removal, TreesDeeperThanTheClassicPathLimitAreRemovedWhole) {
  // More than 3000 bytes deep: the removal walks by handle and builds no such path.
  std::string deep = "deep";
  for (int level = 0; level < 80; ++level) deep += "/" + std::string(40, 'd');
  fs::path file = At(deep + "/file.txt");
  // Windows reaches such a path only in its long form.
  if (fs::path::preferred_separator == L'\\') {
    file = fs::path(L"\\\\?\\" + fs::path(file).make_preferred().wstring());
  }
  fs::create_directories(file.parent_path());
  MakeFile(file, "content");
  ASSERT_TRUE(fs::exists(file));
  Make("other/x");
  List("<d>deep\n<d>other\n");
  EXPECT_TRUE(Remove());
  EXPECT_TRUE(lines_.empty());
  EXPECT_FALSE(Exists("deep"));
  EXPECT_FALSE(Exists("other"));
}

TEST_F(Removal, SystemSubdirectoryIsEmptiedButStays) {
  Make("data/system/inner.txt");
  SetFileAttributesW(At("data/system").wstring().c_str(),
                     FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);
  _finddata64i32_t entry;
  intptr_t search = _findfirst64i32(At("data/system").string().c_str(), &entry);
  ASSERT_NE(-1, search);
  _findclose(search);
  if (entry.attrib != 0x14) GTEST_SKIP() << "this file system keeps no system attribute";
  List("<d>data\n");
  EXPECT_FALSE(Remove());
  EXPECT_EQ((std::vector<std::string>{"This is system file, can't delete!", kNotEmpty}), lines_);
  EXPECT_TRUE(Exists("data/system"));
  EXPECT_FALSE(Exists("data/system/inner.txt"));
}

}  // namespace
