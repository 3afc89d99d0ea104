// Extraction on several workers through the real codec library: the tree it leaves matches the
// 7-Zip command line's, progress adds up, the first failure is the one told, and nothing is
// written through a link or re-moded that the extraction did not make.
#include "Archive/ArchiveException.h"
#include "Archive/ArchiveExtractor.h"
#include "Archive/ArchiveInfo.h"
#include "Archive/ChangeRecorder.h"
#include "Archive/CodecLibrary.h"
#include "Archive/ParallelExtractor.h"
#include "ArchiveTestSupport.h"
#include "ZipWriter.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

using namespace archive;
using namespace testing_support;
using ::testing::HasSubstr;

namespace {

// What `7z x` and the layer must agree on for every entry below a folder.
struct Entry {
  char type;  // 'd' folder, 'f' file, 'l' link
  unsigned mode;
  uint64_t size;
  int64_t modified;  // nanoseconds; folders only when set from the archive (see snapshot)
  std::string content;
  bool operator==(const Entry& other) const {
    return std::tie(type, mode, size, modified, content) ==
           std::tie(other.type, other.mode, other.size, other.modified, other.content);
  }
};

std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << entry.type << " mode " << std::oct << entry.mode << std::dec << " size " << entry.size
             << " time " << entry.modified;
}

// Every entry below `root`. A folder's time counts only when it is older than `made`: the
// archive set it, where the time of a folder made as a mere parent is the moment of unpacking.
std::map<std::string, Entry> snapshot(const std::string& root, int64_t made = INT64_MIN) {
  std::map<std::string, Entry> entries;
  if (!fs::exists(pathOf(root))) return entries;
  for (const auto& item : fs::recursive_directory_iterator(pathOf(root))) {
    struct stat status;
    EXPECT_EQ(::lstat(item.path().c_str(), &status), 0);
    Entry entry{};
    entry.type = S_ISDIR(status.st_mode) ? 'd' : S_ISLNK(status.st_mode) ? 'l' : 'f';
    entry.mode = status.st_mode & 07777;
    entry.modified = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
    if (entry.type == 'f') {
      entry.size = static_cast<uint64_t>(status.st_size);
      entry.content = testsupport::ReadFile(item.path());
    } else if (entry.type == 'd') {
      if (entry.modified >= made) entry.modified = 0;
    }
    entries[fs::relative(item.path(), pathOf(root)).generic_u8string()] = entry;
  }
  return entries;
}

int64_t nowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
             .count() - 2000000000LL;  // file times may trail the clock a little
}

class ParallelExtract : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    library_ = std::make_unique<CodecLibrary>(L"7z.dll");
  }
  void TearDown() override {
    library_.reset();
    ScratchTest::TearDown();
  }

  // 7z's own tree of the package, then the layer's with `workers` workers.
  void expectSameTreeAs7z(const std::string& zip, unsigned workers) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    const std::string reference = at("ref-" + std::to_string(workers));
    const std::string mine = at("out-" + std::to_string(workers));
    const int64_t start = nowNanoseconds();
    ASSERT_TRUE(run("7z x -y -bd -o\"" + reference + "\" \"" + zip + "\" > /dev/null"));
    ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
    extractor.setWorkers(workers);
    extractor.extract(ToWide(zip), ToWide(mine));
    EXPECT_EQ(extractor.lastWorkers(), workers);
    auto expected = snapshot(reference, start);
    auto actual = snapshot(mine, start);
    EXPECT_GT(expected.size(), 2u);
    for (const auto& [path, entry] : expected) {
      auto found = actual.find(path);
      if (found == actual.end()) {
        ADD_FAILURE() << "missing " << path;
      } else {
        EXPECT_EQ(found->second, entry) << path;
      }
    }
    for (const auto& [path, entry] : actual) {
      EXPECT_TRUE(expected.count(path)) << "extra " << path;
    }
    fs::remove_all(pathOf(reference));
    fs::remove_all(pathOf(mine));
  }

  // Many small files around one large one that does not compress, zipped by 7-Zip; folders with
  // their own modes and times.
  std::string makeHugeItemPackage() {
    const std::string src = at("src");
    for (int folder = 0; folder < 6; ++folder) {
      for (int file = 0; file < 40; ++file) {
        std::string name = "dir" + std::to_string(folder) + "/f" + std::to_string(file) + ".txt";
        writeFile(src + "/" + name, std::string(static_cast<size_t>(100 + file * 37 + folder), 'a' + file % 26));
      }
    }
    writeFile(src + "/dir3/huge.bin", noise(24u << 20, 99));
    writeFile(src + "/run.sh", "#!/bin/sh\n");
    fs::permissions(pathOf(src + "/run.sh"), fs::perms(0755));
    fs::permissions(pathOf(src + "/dir1/f3.txt"), fs::perms(0444));
    fs::create_directories(pathOf(src + "/empty/inner"));
    fs::permissions(pathOf(src + "/dir2"), fs::perms(0750));
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 100);
    for (const auto& entry : fs::recursive_directory_iterator(pathOf(src))) fs::last_write_time(entry.path(), old);
    fs::last_write_time(pathOf(src + "/dir0"), old - std::chrono::hours(5));
    const std::string zip = at("huge.zip");
    EXPECT_TRUE(run("cd \"" + src + "\" && 7z a -tzip -bd \"" + zip + "\" . > /dev/null"));
    return zip;
  }

  std::string makeZip(const ZipWriter& writer, const std::string& name) {
    std::string zip = at(name);
    writeFile(zip, writer.bytes());
    return zip;
  }

  // The message raised, and in `failedItem` the item it names.
  std::string extractionError(const std::string& zip, const std::string& outDir, unsigned workers,
                              std::wstring* failedItem = nullptr) {
    ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
    extractor.setWorkers(workers);
    try {
      extractor.extract(ToWide(zip), ToWide(outDir));
    } catch (const ArchiveException& error) {
      if (failedItem != nullptr) *failedItem = extractor.failedItem();
      return error.what();
    }
    ADD_FAILURE() << "no exception";
    return std::string();
  }

  std::unique_ptr<CodecLibrary> library_;
};

TEST_F(ParallelExtract, ProductPackageUnpacksAs7zDoes) {
  const std::string package = std::string(std::getenv("ZAZA_STAGE_DIR")) + "/Resources/Zaza Zivezuva.zip";
  // The package is made by the Qt build; the ThreadSanitizer build has the archive layer only.
  if (!fs::exists(pathOf(package))) GTEST_SKIP() << "no product package in this build";
  for (unsigned workers : {1u, 2u, 4u}) expectSameTreeAs7z(package, workers);
}

TEST_F(ParallelExtract, PackageWithOneHugeItemUnpacksAs7zDoes) {
  const std::string zip = makeHugeItemPackage();
  for (unsigned workers : {1u, 2u, 4u}) expectSameTreeAs7z(zip, workers);
}

TEST_F(ParallelExtract, ProgressIsMonotonicAndEndsAtTheTotalAlsoInsideTheHugeItem) {
  const std::string zip = makeHugeItemPackage();
  const uint64_t total = ArchiveInfo(*library_, ToWide(zip), ArchiveFormat::Zip).unpackedSize();
  std::multiset<std::wstring> expectedNames;
  for (const auto& entry : fs::recursive_directory_iterator(pathOf(at("src")))) {
    if (entry.is_regular_file()) expectedNames.insert(ToWide(entry.path().filename().u8string()));
  }
  for (unsigned workers : {1u, 2u, 4u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    std::vector<uint64_t> progress;
    std::vector<uint64_t> totals;
    std::multiset<std::wstring> names;
    std::vector<std::string> missingWhenNamed;
    std::mutex mutex;  // the layer serialises its calls; this catches it if it did not
    ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
    extractor.setWorkers(workers);
    extractor.setTotalHandler([&](uint64_t value) { totals.push_back(value); });
    extractor.setProgressHandler([&](uint64_t completed) {
      std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
      EXPECT_TRUE(lock.owns_lock()) << "overlapping progress calls";
      progress.push_back(completed);
    });
    const std::string out = at("out-" + std::to_string(workers));
    extractor.setFileHandler([&](const std::wstring& name) {
      std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
      EXPECT_TRUE(lock.owns_lock()) << "overlapping file calls";
      names.insert(name);
    });
    extractor.extract(ToWide(zip), ToWide(out));

    EXPECT_EQ(totals, std::vector<uint64_t>{total});
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(std::adjacent_find(progress.begin(), progress.end()), progress.end()) << "a value twice";
    EXPECT_EQ(progress.back(), total);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), total), 1);
    EXPECT_EQ(names, expectedNames) << "each file named once";
    fs::remove_all(pathOf(out));
  }

  // A package of one large item: progress moves inside it, not only past it.
  writeFile(at("single/huge.bin"), noise(24u << 20, 5));
  ASSERT_TRUE(run("cd \"" + at("single") + "\" && 7z a -tzip -bd \"" + at("single.zip") + "\" . > /dev/null"));
  std::vector<uint64_t> progress;
  ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
  extractor.setProgressHandler([&](uint64_t completed) { progress.push_back(completed); });
  extractor.extract(ToWide(at("single.zip")), ToWide(at("single-out")));
  EXPECT_EQ(extractor.lastWorkers(), 1u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 24u << 20);
  EXPECT_GE(std::count_if(progress.begin(), progress.end(), [](uint64_t value) { return value > 0 && value < (24u << 20); }),
            10);
}

TEST_F(ParallelExtract, WorkerCountFollowsSizeAndItems) {
  ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
  // Small: one worker whatever the cores.
  std::string small = makeZip(ZipWriter().add("a.txt", "a").add("b.txt", "b").add("c.txt", "c"), "small.zip");
  extractor.extract(ToWide(small), ToWide(at("small")));
  EXPECT_EQ(extractor.lastWorkers(), 1u);
  // Asked for more workers than files: one per file.
  extractor.setWorkers(4);
  extractor.extract(ToWide(small), ToWide(at("small4")));
  EXPECT_EQ(extractor.lastWorkers(), 3u);
  EXPECT_EQ(listTree(at("small4")), (std::set<std::string>{"a.txt", "b.txt", "c.txt"}));

  // The runs workers take: one run in index order for one worker; for more, each item of at
  // least a run's size alone, largest first, then the rest in index order, a run closed once it
  // holds a run's bytes or its most items.
  const uint64_t run = ParallelExtractor::kSmallestRun;
  using Runs = std::vector<std::vector<uint32_t>>;
  struct Case {
    const char* what;
    std::vector<ParallelExtractor::Item> items;
    unsigned workers;
    Runs expected;
  };
  std::vector<ParallelExtractor::Item> many;
  for (uint32_t index = 0; index < ParallelExtractor::kRunItems + 2; ++index) many.push_back({index, 0});
  Runs manyRuns(2);
  for (uint32_t index = 0; index < ParallelExtractor::kRunItems + 2; ++index) {
    manyRuns[index < ParallelExtractor::kRunItems ? 0 : 1].push_back(index);
  }
  const std::vector<Case> cases = {
      {"one worker", {{2, 5 * run}, {0, 10}, {1, 3 * run}}, 1, {{0, 1, 2}}},
      {"large alone, largest first", {{0, 10}, {1, 3 * run}, {2, 10}, {3, 5 * run}, {4, 0}}, 2,
       {{3}, {1}, {0, 2, 4}}},
      {"small ones by bytes", {{0, run / 2}, {1, run / 2}, {2, run / 2}, {3, 1}}, 2, {{0, 1}, {2, 3}}},
      {"many empty files", many, 2, manyRuns},
      {"nothing", {}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ParallelExtractor::runs(c.items, c.workers), c.expected);
  }
}

TEST_F(ParallelExtract, DamagedItemInTheMiddleStopsAllWorkersAndIsTheFailureTold) {
  ZipWriter writer;
  for (int i = 0; i < 24; ++i) {
    writer.add({"item" + std::to_string(i) + ".bin", noise(256u << 10, static_cast<uint32_t>(i)), i == 11});
  }
  const std::string zip = makeZip(writer, "damaged.zip");
  for (unsigned workers : {1u, 2u, 4u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    const std::string out = at("out-" + std::to_string(workers));
    uint64_t highest = 0;
    ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
    extractor.setWorkers(workers);
    extractor.setProgressHandler([&](uint64_t completed) { highest = std::max(highest, completed); });
    try {
      extractor.extract(ToWide(zip), ToWide(out));
      ADD_FAILURE() << "no exception";
    } catch (const ArchiveException& error) {
      EXPECT_EQ(std::string(error.what()), "CRC Failed (error code: -2147467259)");
    }
    // The damaged item is the one named, whatever the other workers began meanwhile.
    EXPECT_EQ(extractor.failedItem(), L"item11.bin");
    EXPECT_TRUE(fs::exists(pathOf(out + "/item11.bin")));
    // The whole is told only after every item passed its check: it would end an installation.
    EXPECT_LT(highest, 24u * (256u << 10));
  }
}

TEST_F(ParallelExtract, FailureOfTheFirstItemStopsTheOtherWorkersBeforeTheirLastItems) {
  // Worker lists are 0,4,8,... / 1,5,9,... and so on (equal sizes): item 0 fails at once; the
  // other workers see the stop at their next item at the latest.
  ZipWriter writer;
  for (int i = 0; i < 400; ++i) writer.add({"f" + std::to_string(i), noise(64u << 10, static_cast<uint32_t>(i)), i == 0});
  const std::string zip = makeZip(writer, "first.zip");
  const std::string out = at("out");
  std::wstring failedItem;
  EXPECT_EQ(extractionError(zip, out, 4, &failedItem), "CRC Failed (error code: -2147467259)");
  EXPECT_EQ(failedItem, L"f0");
  EXPECT_LT(listTree(out).size(), 400u);
}

// Items that must not reach past the output folder or change what the extraction did not make.
TEST_F(ParallelExtract, NeverWritesThroughALinkInsideTheOutputFolder) {
  const std::string outside = at("outside");
  writeFile(outside + "/keep.txt", "outside file");
  fs::permissions(pathOf(outside), fs::perms(0755));
  struct Case {
    std::string name;
    ZipWriter package;
  };
  std::vector<Case> cases;
  cases.push_back({"file below a linked folder", ZipWriter().add("ok.txt", "ok").add("linked/keep.txt", "replaced")});
  cases.push_back({"file deeper below", ZipWriter().add("linked/new/deep.txt", "new")});
  {
    ZipWriter folderItem;
    folderItem.add({"linked/", "", false, 0700}).add("ok.txt", "ok");
    cases.push_back({"folder item at the link", std::move(folderItem)});
  }
  for (unsigned workers : {1u, 2u}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(test.name + ", workers " + std::to_string(workers));
      const std::string out = at("out");
      fs::remove_all(pathOf(out));
      fs::create_directories(pathOf(out));
      fs::create_directory_symlink(pathOf(outside), pathOf(out + "/linked"));
      auto before = snapshot(outside);
      struct stat folder;
      ASSERT_EQ(::stat(outside.c_str(), &folder), 0);
      const std::string zip = makeZip(test.package, "linked.zip");
      ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
      extractor.setWorkers(workers);
      try {
        extractor.extract(ToWide(zip), ToWide(out));
        // A folder item at the link is the folder the link names: nothing to make, no mode set.
      } catch (const ArchiveException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Refusing to write through a link: " + out + "/linked (error code: -2147467260)");
        // The item on the link's path, not one another worker began.
        EXPECT_THAT(platform::ToNarrow(extractor.failedItem()), ::testing::StartsWith("linked"));
      }
      EXPECT_EQ(snapshot(outside), before);
      struct stat after;
      ASSERT_EQ(::stat(outside.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode, folder.st_mode);
      EXPECT_TRUE(fs::is_symlink(pathOf(out + "/linked")));
    }
  }
}

TEST_F(ParallelExtract, FolderItemsChangeTheModeOnlyOfFoldersTheExtractionMade) {
  const std::string out = at("out");
  fs::create_directories(pathOf(out + "/existing"));
  fs::permissions(pathOf(out), fs::perms(0750));
  fs::permissions(pathOf(out + "/existing"), fs::perms(0711));
  ZipWriter writer;
  writer.add({"./", "", false, 0500})
      .add({"existing/", "", false, 0500})
      .add({"made/", "", false, 0500})
      .add({"./made/./inside.txt", "in", false, 0644})
      .add({"other.txt", "other", false, 0644});
  const std::string zip = makeZip(writer, "modes.zip");
  for (bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "single");
    fs::remove_all(pathOf(out + "/made"));
    if (parallel) {
      ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
      extractor.setWorkers(2);
      extractor.extract(ToWide(zip), ToWide(out));
    } else {
      ArchiveExtractor(*library_, ArchiveFormat::Zip).extract(ToWide(zip), ToWide(out));
    }
    EXPECT_EQ(fs::status(pathOf(out)).permissions(), fs::perms(0750));
    EXPECT_EQ(fs::status(pathOf(out + "/existing")).permissions(), fs::perms(0711));
    // Made here: its mode from the item, with the owner's rights kept so it can be filled.
    EXPECT_EQ(fs::status(pathOf(out + "/made")).permissions(), fs::perms(0700));
    EXPECT_EQ(readFile(out + "/made/inside.txt"), "in");
  }
}

// Records what it is told, checking that calls never overlap and come before the change; a file
// being replaced is taken aside as the install journal does.
class Recorder : public ChangeRecorder {
 public:
  bool directoryCreating(const std::wstring& path) override { return note(path, 'd'); }
  bool fileCreating(const std::wstring& path) override { return note(path, 'f'); }
  bool fileReplacing(const std::wstring& path) override {
    note(path, 'r');
    std::string narrow(path.begin(), path.end());
    fs::rename(pathOf(narrow), pathOf(narrow + ".kept"));
    return true;
  }
  std::wstring lastFailure() const override { return L""; }

  std::vector<std::pair<std::string, char>> calls;

 private:
  bool note(const std::wstring& path, char kind) {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    EXPECT_TRUE(lock.owns_lock()) << "overlapping recorder calls";
    std::string narrow(path.begin(), path.end());
    EXPECT_EQ(fs::exists(fs::symlink_status(pathOf(narrow))), kind == 'r') << narrow;
    calls.emplace_back(narrow, kind);
    return true;
  }
  std::mutex mutex_;
};

TEST_F(ParallelExtract, EveryMadeFolderAndFileIsToldToTheRecorderBeforeItExists) {
  const std::string zip = makeHugeItemPackage();
  const std::string out = at("new/out");
  for (unsigned workers : {1u, 4u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    Recorder recorder;
    ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
    extractor.setWorkers(workers);
    extractor.setChangeRecorder(&recorder);
    extractor.extract(ToWide(zip), ToWide(out));
    std::map<std::string, char> told;
    for (const auto& [path, kind] : recorder.calls) EXPECT_TRUE(told.emplace(path, kind).second) << "twice: " << path;
    std::map<std::string, char> expected;
    for (const std::string& entry : listTree(at("new"))) {
      if (entry.size() > 5 && entry.compare(entry.size() - 5, 5, ".kept") == 0) continue;
      bool folder = entry.back() == '/';
      std::string path = at("new/" + (folder ? entry.substr(0, entry.size() - 1) : entry));
      // The first run made everything, "new" included; the second replaced each file.
      if (workers == 1) expected[path] = folder ? 'd' : 'f';
      if (workers == 4 && !folder) expected[path] = 'r';
    }
    if (workers == 1) expected[at("new")] = 'd';
    EXPECT_EQ(told, expected);
  }
  EXPECT_EQ(readFile(at("new/out/run.sh.kept")), "#!/bin/sh\n");
}

TEST_F(ParallelExtract, CancelStopsEveryWorker) {
  ZipWriter writer;
  for (int i = 0; i < 200; ++i) writer.add("f" + std::to_string(i), noise(16u << 10, static_cast<uint32_t>(i)));
  const std::string zip = makeZip(writer, "many.zip");
  for (unsigned workers : {1u, 2u, 4u}) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    std::atomic<bool> cancel{false};
    int files = 0;
    ParallelExtractor extractor(*library_, ArchiveFormat::Zip);
    extractor.setWorkers(workers);
    extractor.setCancelFlag(&cancel);
    extractor.setFileHandler([&](const std::wstring&) {
      if (++files == 20) cancel = true;
    });
    const std::string out = at("out-" + std::to_string(workers));
    try {
      extractor.extract(ToWide(zip), ToWide(out));
      ADD_FAILURE() << "no exception";
    } catch (const ArchiveException& error) {
      EXPECT_EQ(std::string(error.what()), "Cancelled (error code: -2147467260)");
    }
    EXPECT_LT(listTree(out).size(), 200u);
  }
}

TEST_F(ParallelExtract, ItemThatUnpacksToMoreThanItDeclaresIsStopped) {
  // 8 MiB of zeros deflated by zip, then both headers made to declare 1000 bytes.
  writeFile(at("src/bomb.bin"), std::string(8u << 20, '\0'));
  ASSERT_TRUE(run("cd \"" + at("src") + "\" && zip -q -9 \"" + at("bomb.zip") + "\" bomb.bin"));
  std::string bytes = readFile(at("bomb.zip"));
  const std::string declared("\x00\x00\x80\x00", 4);  // 8 MiB, little-endian
  size_t patched = 0;
  for (size_t pos = bytes.find(declared); pos != std::string::npos; pos = bytes.find(declared, pos + 4)) {
    bytes.replace(pos, 4, std::string("\xE8\x03\x00\x00", 4));
    ++patched;
  }
  ASSERT_EQ(patched, 2u);
  writeFile(at("lying.zip"), bytes);
  EXPECT_EQ(ArchiveInfo(*library_, ToWide(at("lying.zip")), ArchiveFormat::Zip).unpackedSize(), 1000u);
  for (unsigned workers : {1u, 2u}) {
    const std::string out = at("out-" + std::to_string(workers));
    std::string error = extractionError(at("lying.zip"), out, workers);
    EXPECT_THAT(error, ::testing::AnyOf(HasSubstr("Item writes more than it declares: bomb.bin"),
                                        HasSubstr("Data Error"), HasSubstr("CRC Failed")));
    EXPECT_LE(fs::file_size(pathOf(out + "/bomb.bin")), 1000u);
  }

  // A gzip stream declares its size only at its end, and the codec library unpacks on past it:
  // the layer stops the item at its declared size.
  ASSERT_TRUE(run("gzip -n -c \"" + at("src/bomb.bin") + "\" > \"" + at("bomb.bin.gz") + "\""));
  bytes = readFile(at("bomb.bin.gz"));
  bytes.replace(bytes.size() - 4, 4, std::string("\xE8\x03\x00\x00", 4));
  writeFile(at("bomb.bin.gz"), bytes);
  for (bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel" : "single");
    const std::string out = at(parallel ? "gz-parallel" : "gz-single");
    std::string error;
    try {
      if (parallel) {
        ParallelExtractor(*library_, ArchiveFormat::GZip).extract(ToWide(at("bomb.bin.gz")), ToWide(out));
      } else {
        ArchiveExtractor(*library_, ArchiveFormat::GZip).extract(ToWide(at("bomb.bin.gz")), ToWide(out));
      }
    } catch (const ArchiveException& failure) {
      error = failure.what();
    }
    EXPECT_THAT(error, HasSubstr("Item writes more than it declares: bomb.bin (error code: "));
    EXPECT_LE(fs::file_size(pathOf(out + "/bomb.bin")), 1000u);
  }
}

}  // namespace
