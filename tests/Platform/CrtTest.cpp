/*
 * Checks the CRT search and removal calls from Platform/Windows.h against the errno values the
 * Windows C runtime gives. One test lists a folder with _findfirst64i32 and _findnext64i32 and
 * checks the entry order and attribute bits. The other makes held-open, read-only, non-empty and
 * missing entries, checks the errno of each failed removal, and then checks that _rmdir on a
 * directory link removes only the link. Link checks run only when the link could be created.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Platform/Windows.h"
#include "tests/Support/Files.h"
#include "tests/Support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::MakeFile;

// A one-character string of platform::kPathSeparator, used to build search patterns and paths
// passed to the CRT.
const std::string kSeparator(1, platform::kPathSeparator);

// Reads errno through _get_errno; gives 0 if nothing is stored.
int LastErrno() {
  int value = 0;
  _get_errno(&value);
  return value;
}

TEST(Crt, SearchListsDotsFirstAndDescribesEachEntry) {
  TempDir folder;
  MakeFile(folder.path() / "file", "x");
  MakeFile(folder.path() / "readonly", "x");
  ASSERT_TRUE(SetFileAttributesW((folder.path() / "readonly").wstring().c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  fs::create_directories(folder.path() / "dir");
  fs::create_directories(folder.path() / "target");
  std::error_code linkError;
  // The error_code overload keeps a system that cannot create links from throwing; the link checks
  // are then skipped.
  fs::create_directory_symlink(folder.path() / "target", folder.path() / "link", linkError);

  _finddata64i32_t entry;
  intptr_t search = _findfirst64i32((folder.path().string() + kSeparator + "*").c_str(), &entry);
  ASSERT_NE(-1, search);
  // The first entry comes from _findfirst64i32 and is kept by name only, so "." never enters
  // `attributes`.
  std::vector<std::string> names{entry.name};
  std::map<std::string, unsigned> attributes;
  while (_findnext64i32(search, &entry) == 0) {
    names.push_back(entry.name);
    attributes[entry.name] = entry.attrib;
  }
  // The end of a listing is reported as errno 2, the same code as a missing folder.
  EXPECT_EQ(2, LastErrno());
  EXPECT_EQ(0, _findclose(search));

  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(".", names[0]);
  EXPECT_EQ("..", names[1]);
  EXPECT_EQ(0u, attributes["file"] & (_A_SUBDIR | _A_RDONLY));
  EXPECT_EQ(static_cast<unsigned>(_A_RDONLY), attributes["readonly"] & (_A_SUBDIR | _A_RDONLY));
  // The directory's attributes are compared whole, so no bit besides _A_SUBDIR may be set on it.
  EXPECT_EQ(static_cast<unsigned>(_A_SUBDIR), attributes["dir"]);
  if (!linkError) {
    // A directory link lists as a directory that also carries the reparse-point bit.
    EXPECT_EQ(static_cast<unsigned>(_A_SUBDIR | FILE_ATTRIBUTE_REPARSE_POINT),
              attributes["link"] & (_A_SUBDIR | FILE_ATTRIBUTE_REPARSE_POINT));
  }

  EXPECT_EQ(-1, _findfirst64i32((folder.path().string() + kSeparator + "missing" + kSeparator + "*").c_str(),
                                &entry));
  EXPECT_EQ(2, LastErrno());
}

// Codes follow the Windows CRT numbering: 13 is EACCES, 41 ENOTEMPTY and 2 ENOENT. Each call must
// fail and leave its entry in place.
TEST(Crt, RemovalRefusesWhatWindowsRefuses) {
  TempDir folder;
  const std::string base = folder.path().string() + kSeparator;
  MakeFile(folder.path() / "held", "x");
  MakeFile(folder.path() / "readonly", "x");
  MakeFile(folder.path() / "full" / "inner", "x");
  MakeFile(folder.path() / "target" / "kept", "x");
  ASSERT_TRUE(SetFileAttributesW((folder.path() / "readonly").wstring().c_str(),
                                 FILE_ATTRIBUTE_READONLY));
  int fd = -1;
  // `held` stays open with _SH_DENYNO, which grants no delete sharing, so remove refuses it with
  // 13 until the descriptor is closed.
  ASSERT_EQ(0, _sopen_s(&fd, (base + "held").c_str(), _O_RDONLY, _SH_DENYNO, _S_IREAD));

  struct Case {
    const char* label;
    int (*remover)(const char*);
    const char* name;
    int code;
  } cases[] = {
      {"held open", remove, "held", 13},
      {"read-only", remove, "readonly", 13},
      {"directory by remove", remove, "full", 13},
      {"directory not empty", _rmdir, "full", 41},
      {"missing file", remove, "missing", 2},
      {"missing directory", _rmdir, "missing", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(-1, c.remover((base + c.name).c_str()));
    EXPECT_EQ(c.code, LastErrno());
  }
  EXPECT_TRUE(fs::exists(folder.path() / "held"));
  _close(fd);
  // Once the descriptor is closed, the same removal succeeds.
  EXPECT_EQ(0, remove((base + "held").c_str()));

  std::error_code linkError;
  fs::create_directory_symlink(folder.path() / "target", folder.path() / "link", linkError);
  if (!linkError) {
    // _rmdir on the link removes the link itself; the file inside its target must still exist.
    EXPECT_EQ(0, _rmdir((base + "link").c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path() / "link")));
    EXPECT_TRUE(fs::exists(folder.path() / "target" / "kept"));
  }
}

}  // namespace
