// The package unpacker over real packages and the real codec library: the ratio it reports, the
// names it passes on, and how it fails.
#include "Archive/ArchiveException.h"
#include "Archive/ChangeRecorder.h"
#include "Install/ZlibHelper.h"
#include "Platform/Paths.h"
#include "tests/Archive/ArchiveTestSupport.h"
#include "tests/Archive/ZipWriter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <vector>

using namespace testing_support;
using ::testing::HasSubstr;

namespace {

// Lets every change happen, as a journal that records them does.
class Recorder : public archive::ChangeRecorder {
 public:
  // Each creation hook returns true, so every folder and file may go ahead; nothing is written
  // down by this recorder.
  bool directoryCreating(const std::wstring&) override { return true; }
  bool fileCreating(const std::wstring&) override { return true; }
  // A replacement may go ahead only once the old file is gone; if DeleteFileW fails, the caller is
  // told false.
  bool fileReplacing(const std::wstring& path) override { return ::DeleteFileW(path.c_str()) != FALSE; }
  // No failure text is kept, so this is always empty.
  std::wstring lastFailure() const override { return L""; }
};

// Builds on ScratchTest, whose at() gives paths inside the test's scratch folder.
class PackageUnpacker : public ScratchTest {
 protected:
  // Writes the writer's archive bytes to the scratch path for `name` and returns that path for the
  // unpacker to open.
  std::string makeZip(const ZipWriter& writer, const std::string& name) {
    std::string zip = at(name);
    writeFile(zip, writer.bytes());
    return zip;
  }
};

TEST_F(PackageUnpacker, UnpacksIntoFoldersNamedOutsideAsciiAndEndsAtExactlyOne) {
  // Both paths are UTF-8, as the install sequence hands them over; the package's own folder is
  // named outside ASCII too.
  ZipWriter writer;
  // The folder entry and the empty file carry no data, so total() is 3000 + 4 + 0 = 3004.
  writer.add("bin/", "").add("bin/ZazaZivezuva.exe", std::string(3000, 'p'));
  writer.add(u8"données/名前 ☃.txt", "snow").add("empty.txt", "");
  // The package itself sits in a folder named outside ASCII, so opening it goes through a UTF-8
  // path too.
  std::string zip = makeZip(writer, u8"Paquet ☃/Zaza Zivezuva.zip");
  std::string out = at(u8"Zaza Zivezuva ünï");

  // The constructor already opens the package, and total() is known before unzip() is called.
  ZlibHelper unpacker(zip, out);
  EXPECT_EQ(unpacker.total(), 3004u);
  std::vector<double> ratios;
  std::vector<std::string> names;
  unpacker.progressListener = [&](double ratio) { ratios.push_back(ratio); };
  unpacker.fileNameListener = [&](const std::string& name) { names.push_back(name); };
  unpacker.unzip();

  EXPECT_EQ(readFile(out + "/bin/ZazaZivezuva.exe"), std::string(3000, 'p'));
  EXPECT_EQ(readFile(out + u8"/données/名前 ☃.txt"), "snow");
  EXPECT_EQ(readFile(out + "/empty.txt"), "");
  ASSERT_FALSE(ratios.empty());
  // The ratios never fall back, and the last one is exactly 1.0 only after all 3004 bytes are out.
  EXPECT_TRUE(std::is_sorted(ratios.begin(), ratios.end()));
  EXPECT_GE(ratios.front(), 0.0);
  EXPECT_EQ(ratios.back(), 1.0);
  // Files only, each as its last component in the system's ANSI code page.
  EXPECT_EQ(names, (std::vector<std::string>{"ZazaZivezuva.exe", platform::ToNarrow(ToWide(u8"名前 ☃.txt"), CP_ACP),
                                             "empty.txt"}));
}

TEST_F(PackageUnpacker, ReplacesExistingFilesAndRunsWithoutListeners) {
  std::string zip = makeZip(ZipWriter().add("a.txt", "new").add("sub/b.txt", "b"), "package.zip");
  // The old content is longer than the new, so a leftover tail would show if the file were not
  // fully replaced.
  writeFile(at("out/a.txt"), "old, and longer than the new one");
  // The read-only flag must be gone from the new file, as the attribute check after unzip() shows.
  ASSERT_TRUE(SetFileAttributesW(ToWide(at("out/a.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
  // No listener is set, so unzip() runs with empty progressListener and fileNameListener.
  ZlibHelper unpacker(zip, at("out"));
  unpacker.unzip();
  EXPECT_EQ(readFile(at("out/a.txt")), "new");
  EXPECT_EQ(GetFileAttributesW(ToWide(at("out/a.txt")).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(readFile(at("out/sub/b.txt")), "b");
}

// With nothing to unpack, total() is 0. The test asks only that no reported ratio equals 1.0,
// while the folder entry is still created.
TEST_F(PackageUnpacker, PackageOfEmptyItemsNeverReportsTheEnd) {
  std::string zip = makeZip(ZipWriter().add("dir/", "").add("empty.txt", ""), "empty.zip");
  ZlibHelper unpacker(zip, at("out"));
  EXPECT_EQ(unpacker.total(), 0u);
  std::vector<double> ratios;
  unpacker.progressListener = [&](double ratio) { ratios.push_back(ratio); };
  unpacker.unzip();
  EXPECT_TRUE(fs::is_directory(pathOf(at("out/dir"))));
  for (double ratio : ratios) EXPECT_FALSE(ratio == 1.0) << ratio;
}

// Both cases throw from the constructor, before unzip(), and neither creates the output folder.
TEST_F(PackageUnpacker, MissingOrForeignPackageFailsAtConstruction) {
  struct Case {
    std::string file;
    const char* content;  // null: no file
    std::string message;
  };
  // A file that cannot be opened says "archive file"; a file that opens but is no package says
  // only "archive".
  const std::vector<Case> cases = {
      {at("missing.zip"), nullptr, "Cannot open archive file '" + at("missing.zip") + "'"},
      {at("notes.zip"), "not an archive\n", "Cannot open archive '" + at("notes.zip") + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Content is null for the missing case, so no file is written there.
    if (c.content) writeFile(c.file, c.content);
    try {
      ZlibHelper unpacker(c.file, at("out"));
      // Reached only if construction did not throw.
      ADD_FAILURE() << "no exception";
    } catch (const archive::ArchiveException& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_FALSE(fs::exists(pathOf(at("out"))));
  }
}

TEST_F(PackageUnpacker, DamagedItemRaisesAfterTheGoodOnesAndNeverReachesOne) {
  ZipWriter writer;
  // The good item comes first, so it is fully written before the damaged item's check throws.
  writer.add("good.txt", "fine").add({"bad.txt", "damaged", /*corruptCrc=*/true});
  std::string zip = makeZip(writer, "damaged.zip");
  ZlibHelper unpacker(zip, at("out"));
  std::vector<double> ratios;
  unpacker.progressListener = [&](double ratio) { ratios.push_back(ratio); };
  try {
    unpacker.unzip();
    FAIL() << "no exception";
  } catch (const archive::ArchiveException& error) {
    EXPECT_THAT(error.what(), HasSubstr("CRC Failed (error code: -2147467259)"));
  }
  EXPECT_EQ(readFile(at("out/good.txt")), "fine");
  // Every ratio stays below 1.0, since the damaged item never completes.
  for (double ratio : ratios) EXPECT_LT(ratio, 1.0);
  // currentItem() still names the item whose unpacking failed.
  EXPECT_EQ(unpacker.currentItem(), "bad.txt");
}

TEST_F(PackageUnpacker, FailureNamesTheDamagedItemNotTheLastFileAnotherWorkerBegan) {
  // Large enough for every core to unpack a share; the damaged item sits early in one share
  // while the others go on beginning files until they see the stop.
  ZipWriter writer;
  for (int i = 0; i < 64; ++i) {
    // There are 64 items of 128u << 10 = 131072 bytes of noise each, seeded by index so they
    // differ; the third field marks only item 2 as damaged.
    writer.add({"data/item" + std::to_string(i) + ".bin", noise(128u << 10, static_cast<uint32_t>(i)), i == 2});
  }
  std::string zip = makeZip(writer, "damaged.zip");
  // The test runs once without and once with a change recorder, each time into its own folder so
  // the second run meets no files from the first.
  for (bool journal : {false, true}) {
    SCOPED_TRACE(journal ? "with a change recorder" : "without");
    const std::string out = at(journal ? "out-recorded" : "out");
    ZlibHelper unpacker(zip, out);
    Recorder recorder;
    if (journal) unpacker.changeRecorder = &recorder;
    EXPECT_THROW(unpacker.unzip(), archive::ArchiveException);
    // The reported name joins the archive's folder and file with the platform separator.
    EXPECT_EQ(unpacker.currentItem(), "data" + std::string(1, platform::kPathSeparator) + "item2.bin");
  }
}

}  // namespace
