/*
 * Writes small uninstall lists into a temporary Uninstall.xml and checks what the parser keeps: a
 * set of top-level directory names and an ordered list of top-level file names. Each table case
 * overwrites the same file and parses it into a fresh UninstallConfig. A second test checks that
 * ReadUninstallConfig refuses a list beyond either size bound as a whole. A third checks that a
 * missing file gives false and adds nothing.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/Support/Files.h"
#include "tests/Support/TempDir.h"
#include "Uninstall/UninstallConfig.h"

namespace {

using testsupport::TempDir;
using testsupport::MakeFile;

// One table row: the list text, and the directory set and file list it must yield.
struct Case {
  const char* label;
  std::string content;
  std::set<std::string> directories;
  std::vector<std::string> files;
};

TEST(UninstallConfig, LinesGiveTheirTopLevelNames) {
  const Case cases[] = {
      {"files under one directory and the directory itself count once",
       "<f>plugins\\a.dll\n<f>plugins\\b.dll\n<f>plugins\\sub\\c.dll\n<d>plugins\n",
       {"plugins"}, {}},
      {"only the first backslash matters", "<d>a\\b\\c\n<f>x\\y\\z.txt\n", {"a", "x"}, {}},
      {"the program itself is left out, other spellings are not",
       "<f>Uninstall.exe\n<f>uninstall.exe\n<f>Uninstall.exe \n",
       {}, {"uninstall.exe", "Uninstall.exe "}},
      {"files keep list order and repeats", "<f>b.txt\n<f>a.txt\n<f>b.txt\n", {},
       {"b.txt", "a.txt", "b.txt"}},
      {"blank-led, upper-case and unknown tags are ignored",
       " <f>a.txt\n<F>b.txt\n<D>c\n<x>d\nplain\n", {}, {}},
      {"CR LF ends as LF", "<d>dir\r\n<f>file.txt\r\n", {"dir"}, {"file.txt"}},
      {"last line without end", "<d>dir\n<f>last.txt", {"dir"}, {"last.txt"}},
      {"lines too short for a tag are skipped", "a\n<f\n\n<d>d\n", {"d"}, {}},
      {"closing text becomes part of the name", "<f>a.txt</f>\n", {}, {"a.txt</f>"}},
      {"empty file", "", {}, {}},
      {"a byte-order mark does not swallow the first entry",
       "\xEF\xBB\xBF<d>first\r\n<f>second.txt\r\n", {"first"}, {"second.txt"}},
      {"a byte-order mark only at the very start", "<d>a\n\xEF\xBB\xBF<d>b\n", {"a"}, {}},
  };
  TempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MakeFile(folder.path() / "Uninstall.xml", c.content);
    // A fresh config per case; reusing one would let names from earlier cases pile up and hide a
    // failing case.
    UninstallConfig config;
    ASSERT_TRUE(ParseUninstallConfig((folder.path() / "Uninstall.xml").string(), config));
    EXPECT_EQ(c.directories, config.topDirectories);
    EXPECT_EQ(c.files, config.topFiles);
  }
  // Byte-wise with unsigned bytes: upper case first, non-ASCII last.
  const std::vector<std::string> sorted{"B", "a", "b", "\xc3\xa9"};
  UninstallConfig ordered;
  MakeFile(folder.path() / "Uninstall.xml", "<d>\xc3\xa9\n<d>b\n<d>a\n<d>B\n");
  // The boolean result is not checked here. Only the iteration order of the set is compared,
  // copied into a vector so the expected order can be spelled out.
  ParseUninstallConfig((folder.path() / "Uninstall.xml").string(), ordered);
  EXPECT_EQ(sorted, std::vector<std::string>(ordered.topDirectories.begin(),
                                             ordered.topDirectories.end()));
}

// Worked sizes: "<f>" plus kMaxListLineBytes - 3 x's makes a line of exactly kMaxListLineBytes
// bytes before its newline, which is accepted; one x more is refused. "<d>a\n" is 5 bytes, so
// kMaxListBytes - 5 newlines bring the file to exactly kMaxListBytes.
TEST(UninstallConfig, ListsBeyondTheBoundsAreRefusedWhole) {
  TempDir folder;
  const auto list = folder.path() / "Uninstall.xml";
  struct Bound {
    const char* label;
    std::string content;
    ListReading expected;
  } bounds[] = {
      {"longest line allowed", "<d>a\n<f>" + std::string(kMaxListLineBytes - 3, 'x') + "\n",
       ListReading::kRead},
      {"one byte more", "<d>a\n<f>" + std::string(kMaxListLineBytes - 2, 'x') + "\n",
       ListReading::kLineTooLong},
      {"largest file allowed", "<d>a\n" + std::string(kMaxListBytes - 5, '\n'), ListReading::kRead},
      {"one byte more", "<d>a\n" + std::string(kMaxListBytes - 4, '\n'), ListReading::kTooLarge},
  };
  for (const Bound& b : bounds) {
    SCOPED_TRACE(b.label);
    MakeFile(list, b.content);
    UninstallConfig config;
    EXPECT_EQ(b.expected, ReadUninstallConfig(list.string(), config));
    // The leading "<d>a" is kept only when the whole list is read. A refused list adds not even
    // the entries that came before the bad part.
    EXPECT_EQ(b.expected == ListReading::kRead, config.topDirectories.count("a") == 1);
  }
}

TEST(UninstallConfig, MissingFileAddsNothing) {
  TempDir folder;
  UninstallConfig config;
  EXPECT_FALSE(ParseUninstallConfig((folder.path() / "Uninstall.xml").string(), config));
  EXPECT_TRUE(config.topDirectories.empty());
  EXPECT_TRUE(config.topFiles.empty());
}

}  // namespace
