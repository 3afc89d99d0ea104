// Opening, listing and extracting real archives through the real codec library.
#include "Archive/ArchiveException.h"
#include "Archive/ArchiveExtractor.h"
#include "Archive/ArchiveInfo.h"
#include "Archive/CodecLibrary.h"
#include "Archive/CodecPtr.h"
#include "Archive/ExtractCallback.h"
#include "ArchiveTestSupport.h"
#include "ZipWriter.h"

#include <gmock/gmock.h>

#include <chrono>
#include <vector>

using namespace archive;
using namespace testing_support;
using ::testing::HasSubstr;

namespace {

// The package tree: nested folders, an empty file and folder, a file above 4 MiB that does not
// compress, and names outside ASCII.
const std::vector<std::pair<std::string, std::string>> kPackageFiles = {
    {"docs/guide/readme.txt", std::string(100000, 'r')},
    {"empty.txt", ""},
    {"big.bin", noise((4u << 20) + 12345, 7)},
    {u8"Ünïcødé/名前 ☃.txt", u8"snow ☃"},
    {"bin/run.sh", "#!/bin/sh\necho run\n"},
};

// Fixture that loads the real codec library for each test, on top of the scratch folder from
// ScratchTest. Every helper extracts as Zip unless a test builds its own extractor with another
// format.
class ArchiveExtract : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    library_ = std::make_unique<CodecLibrary>(L"7z.dll");
  }
  // The library goes before the scratch folder, the reverse of SetUp, so nothing of it outlives
  // the folder it may still refer to.
  void TearDown() override {
    library_.reset();
    ScratchTest::TearDown();
  }

  // The package, made by the 7-Zip command line from the files above.
  std::string makePackage() {
    for (const auto& [name, data] : kPackageFiles) writeFile(at("src/" + name), data);
    fs::create_directories(pathOf(at("src/emptydir")));
    // Files only: the C runtime of Windows cannot set a folder's time.
    for (const auto& entry : fs::recursive_directory_iterator(pathOf(at("src")))) {
      if (entry.is_regular_file()) fs::last_write_time(entry.path(), kTime);
    }
    std::string zip = at("package.zip");
    // EXPECT rather than ASSERT because this returns a value; a failed 7-Zip run leaves a missing
    // archive that the caller's own checks then report.
    EXPECT_TRUE(run(sevenZip("a -tzip \"" + zip + "\" \"" + at("src") + "/*\"")));
    return zip;
  }

  // Writes the ZipWriter's bytes as they are, which lets tests place item names, CRCs and modes
  // that an archiver would refuse or normalise.
  std::string makeZip(const ZipWriter& writer, const std::string& name = "made.zip") {
    std::string zip = at(name);
    writeFile(zip, writer.bytes());
    return zip;
  }

  void extract(const std::string& zip, const std::string& outDir) {
    ArchiveExtractor extractor(*library_, ArchiveFormat::Zip);
    extractor.extract(ToWide(zip), ToWide(outDir));
  }

  // Returns the exception text so tests can compare messages; when nothing is thrown it records a
  // failure and returns an empty string, which then also fails the caller's comparison.
  std::string extractionError(const std::string& zip, const std::string& outDir) {
    try {
      extract(zip, outDir);
    } catch (const ArchiveException& error) {
      return error.what();
    }
    ADD_FAILURE() << "no exception";
    return std::string();
  }

  // Set 400 days in the past so that an extracted file which did not get its stored time, and kept
  // the moment it was written, stands out at once.
  const fs::file_time_type kTime = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::unique_ptr<CodecLibrary> library_;
};

TEST_F(ArchiveExtract, ExtractsPackageWithHandlersSeeingBytesAndFileNames) {
  std::string zip = makePackage();
  uint64_t sum = 0;
  for (const auto& file : kPackageFiles) sum += file.second.size();
  // The unpacked size is the sum of the file sizes only; the empty file and the empty folder add
  // zero.
  EXPECT_EQ(ArchiveInfo(*library_, ToWide(zip), ArchiveFormat::Zip).unpackedSize(), sum);

  std::vector<uint64_t> progress;
  std::set<std::wstring> files;
  ArchiveExtractor extractor(*library_, ArchiveFormat::Zip);
  extractor.setProgressHandler([&](uint64_t completed) { progress.push_back(completed); });
  // The file handler gets leaf names only, and only for files: readme.txt rather than
  // docs/guide/readme.txt, and no entry for emptydir.
  extractor.setFileHandler([&](const std::wstring& name) { files.insert(name); });
  extractor.extract(ToWide(zip), ToWide(at("out")));

  for (const auto& [name, data] : kPackageFiles) {
    EXPECT_EQ(readFile(at("out/" + name)), data) << name;
    // Three seconds of tolerance allow for rounding of the time stored in the archive.
    auto age = fs::last_write_time(pathOf(at("out/" + name))) - kTime;
    EXPECT_LT(std::chrono::abs(age), std::chrono::seconds(3)) << name;
  }
  EXPECT_TRUE(fs::is_directory(pathOf(at("out/emptydir"))));
  EXPECT_TRUE(fs::is_empty(pathOf(at("out/emptydir"))));

  ASSERT_FALSE(progress.empty());
  // Progress reports are cumulative byte counts, never going back, and the last one equals the
  // total of all files.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), sum);
  EXPECT_EQ(files, (std::set<std::wstring>{L"readme.txt", L"empty.txt", L"big.bin", ToWide(u8"名前 ☃.txt"),
                                           L"run.sh"}));
}

TEST_F(ArchiveExtract, ListsItemsAndRejectsAnIndexEqualToTheCount) {
  // Three items: a folder entry, then two files of 2 and 3 bytes, so the unpacked size is 5 and
  // the folder counts for nothing.
  std::string zip = makeZip(ZipWriter().add("dir/", "").add("dir/a.txt", "aa").add("b.txt", "bbb"));
  ArchiveInfo info(*library_, ToWide(zip), ArchiveFormat::Zip);
  ASSERT_EQ(info.itemCount(), 3u);
  EXPECT_EQ(info.unpackedSize(), 5u);
  EXPECT_EQ(info.itemProperty(1, kpidPath).asString(), L"dir" + std::wstring(1, platform::kWidePathSeparator) + L"a.txt");
  EXPECT_TRUE(info.itemProperty(0, kpidIsDir).asBool());

  ArchiveExtractor extractor(*library_, ArchiveFormat::Zip);
  try {
    // Index 3 equals itemCount() and is one past the last. The whole request is refused before
    // anything is written, even though index 0 is valid, as the check on out below shows.
    extractor.extractItems(ToWide(zip), ToWide(at("out")), {0, 3});
    FAIL() << "no exception";
  } catch (const ArchiveException& error) {
    EXPECT_STREQ(error.what(), "Some index is not valid");
  }
  EXPECT_FALSE(fs::exists(pathOf(at("out"))));

  extractor.extractItems(ToWide(zip), ToWide(at("out")), {2});
  EXPECT_EQ(listTree(at("out")), (std::set<std::string>{"b.txt"}));
}

TEST_F(ArchiveExtract, ReplacesAnExistingReadOnlyFile) {
  std::string zip = makeZip(ZipWriter().add("a.txt", "new"));
  // The old content is longer than the new one, so the read-back also shows that the file was
  // truncated rather than overwritten in place.
  writeFile(at("out/a.txt"), "old, longer");
  ASSERT_TRUE(SetFileAttributesW(ToWide(at("out/a.txt")).c_str(), FILE_ATTRIBUTE_READONLY));
  extract(zip, at("out"));
  EXPECT_EQ(readFile(at("out/a.txt")), "new");
  // The read-only attribute of the replaced file is gone afterwards.
  EXPECT_EQ(GetFileAttributesW(ToWide(at("out/a.txt")).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(ArchiveExtract, ItemFailuresCarryTheItemMessageAndTheSignedCode) {
  // A folder with content stands where a.txt must go, so the extractor cannot remove it; the
  // message carries the full output path with the platform's own separator.
  fs::create_directories(pathOf(at("out/a.txt/inside")));
  std::string zip = makeZip(ZipWriter().add("a.txt", "x"), "dir.zip");
  EXPECT_EQ(extractionError(zip, at("out")),
            "Cannot delete output file " + at("out") + std::string(1, platform::kPathSeparator) +
                "a.txt (error code: -2147467260)");

  ZipWriter damaged;
  damaged.add("good.txt", "fine").add({"bad.txt", "damaged", /*corruptCrc=*/true});
  EXPECT_EQ(extractionError(makeZip(damaged, "crc.zip"), at("crc")), "CRC Failed (error code: -2147467259)");
  // The item before the damaged one stays extracted after the failure is reported.
  EXPECT_EQ(readFile(at("crc/good.txt")), "fine");
}

TEST_F(ArchiveExtract, OpeningFailuresNameTheArchive) {
  std::string missing = at(u8"missing Łódź.zip");
  try {
    ArchiveInfo(*library_, ToWide(missing), ArchiveFormat::Zip);
    FAIL() << "no exception";
  } catch (const ArchiveException& error) {
    // Each wide unit comes out as its low byte: Ł (U+0141) as 'A', ó (U+00F3) as 0xF3.
    EXPECT_EQ(std::string(error.what()), "Cannot open archive file '" + at("missing A\xF3" "dz.zip") + "'");
  }

  std::string text = at("notes.zip");
  writeFile(text, "This is not an archive at all.\n");
  // The two failures differ in wording: a file that cannot be opened gives "archive file" with the
  // name in quotes, while a file that is not an archive gives "archive". Neither creates the
  // output folder.
  EXPECT_EQ(extractionError(text, at("out")), "Cannot open archive '" + text + "'");
  EXPECT_FALSE(fs::exists(pathOf(at("out"))));
}

TEST_F(ArchiveExtract, TruncatedPackageRaises) {
  std::string zip = makePackage();
  std::string bytes = readFile(zip);
  // Half the size falls inside the large incompressible item; 30 bytes short cuts only the
  // directory at the end. Both must be reported as damaged while the archive is opened, so no
  // output folder appears.
  for (size_t keep : {bytes.size() / 2, bytes.size() - 30}) {
    std::string cut = at("cut-" + std::to_string(keep) + ".zip");
    writeFile(cut, bytes.substr(0, keep));
    std::string out = at("out-" + std::to_string(keep));
    // Cut inside an item, or only in the directory at the end with every item whole.
    EXPECT_THAT(extractionError(cut, out), HasSubstr("Cannot open archive '" + cut + "' (damaged)"));
    EXPECT_FALSE(fs::exists(pathOf(out)));
  }
}

TEST_F(ArchiveExtract, MissingCodecLibraryRaisesWithTheModuleNotFoundCode) {
  try {
    // The constructor itself throws when the module cannot be loaded; the object is never usable.
    CodecLibrary missing(L"no-such-codec-library.dll");
    FAIL() << "no exception";
  } catch (const ArchiveException& error) {
    EXPECT_STREQ(error.what(), "Cannot load 7-zip library (error 126)");
  }
}

TEST_F(ArchiveExtract, NeverWritesOutsideTheOutputFolder) {
  // Written byte for byte: archivers normalise such names away.
  const std::string outside = at("outside.txt");
  const std::vector<std::string> hostile = {
      "../outside.txt", "a/../../outside.txt", "..\\outside.txt", "a\\..\\..\\outside.txt",
      outside,  // absolute
      "/outside.txt", "\\outside.txt", "C:/outside.txt", "C:outside.txt", "..",
  };
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    // Each round starts with no output folder, and hostile.zip is overwritten, so the tree check
    // below sees only what this round produced.
    fs::remove_all(pathOf(at("out")));
    std::string zip = makeZip(ZipWriter().add("fine.txt", "ok").add(name, "escaped"), "hostile.zip");
    EXPECT_THAT(extractionError(zip, at("out")), HasSubstr("Refusing item outside the output directory: "));
    EXPECT_FALSE(fs::exists(pathOf(outside)));
    EXPECT_FALSE(fs::exists(pathOf("/outside.txt")));
    // The whole scratch tree must hold exactly the archive, out and fine.txt: fine.txt, placed
    // before the hostile item, is still extracted, and no stray folder such as "a" is left behind
    // by the hostile path.
    EXPECT_EQ(listTree(root_), (std::set<std::string>{"hostile.zip", "out/", "out/fine.txt"}));
  }
}

TEST_F(ArchiveExtract, ItemWithoutPathIsNamedAfterTheArchive) {
  writeFile(at("data.gz"), gzipWithoutNameOrTime("gzip payload"));
  ArchiveExtractor extractor(*library_, ArchiveFormat::GZip);
  extractor.extract(ToWide(at("data.gz")), ToWide(at("out")));
  // With no name stored in the gzip data, the item is named after the archive with its ".gz"
  // removed: data.gz gives data.
  EXPECT_EQ(listTree(at("out")), (std::set<std::string>{"data"}));
  EXPECT_EQ(readFile(at("out/data")), "gzip payload");
  // No time stored (-n): the file keeps the time it was written at.
  auto age = fs::file_time_type::clock::now() - fs::last_write_time(pathOf(at("out/data")));
  EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(10));
}

// Opens archives for a callback driven by hand.
struct Opener : ArchiveOpener {
  using ArchiveOpener::ArchiveOpener;
  using ArchiveOpener::openInArchive;
};

TEST_F(ArchiveExtract, ItemsInTestOrSkipModeGetNoStreamAndKeepTheirAttributes) {
  ZipWriter writer;
  // The item carries the read-only mode 0444, which an extraction would apply to the file.
  writer.add({"ro.txt", "x", false, 0444});
  std::string zip = makeZip(writer);
  Opener opener(*library_, ArchiveFormat::Zip);
  CodecPtr<IInArchive> archive(opener.openInArchive(ToWide(zip)));
  writeFile(at("out/ro.txt"), "already here");
  auto callback = CodecPtr<ExtractCallback>::share(new ExtractCallback(opener, archive.get(), ToWide(zip), ToWide(at("out"))));
  for (INT32 mode : {kTest, kSkip}) {
    // The stream pointer starts out as non-null garbage, so the test can see that GetStream really
    // sets it to null in test and skip modes.
    ISequentialOutStream* stream = reinterpret_cast<ISequentialOutStream*>(&mode);
    EXPECT_EQ(callback->GetStream(0, &stream, mode), S_OK);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(callback->PrepareOperation(mode), S_OK);
    EXPECT_EQ(callback->SetOperationResult(kOK), S_OK);
  }
  EXPECT_EQ(readFile(at("out/ro.txt")), "already here");
  // Neither mode touches the existing file: its content stays, and the item's read-only mode is
  // not applied.
  EXPECT_EQ(GetFileAttributesW(ToWide(at("out/ro.txt")).c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

  ISequentialOutStream* stream = nullptr;
  ASSERT_EQ(callback->GetStream(0, &stream, kExtract), S_OK);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(callback->PrepareOperation(kExtract), S_OK);
  UINT32 written = 0;
  EXPECT_EQ(stream->Write("y", 1, &written), S_OK);
  stream->Release();
  // A data error reported after the write makes SetOperationResult return E_FAIL with that
  // message, yet the byte already written stays in the file.
  EXPECT_EQ(callback->SetOperationResult(kDataError), E_FAIL);
  EXPECT_EQ(callback->errorMessage(), L"Data Error");
  EXPECT_EQ(readFile(at("out/ro.txt")), "y");
  EXPECT_EQ(callback->SetOperationResult(kOK), E_FAIL);  // once failed, always failed
}

TEST_F(ArchiveExtract, EncryptedItemsNeedThePassword) {
  writeFile(at("src/secret.txt"), "hidden");
  ASSERT_TRUE(run(sevenZip("a -tzip -pletmein \"" + at("locked.zip") + "\" \"" + at("src/secret.txt") + "\"")));

  // Without a password or a password handler, extraction fails with this message.
  EXPECT_THAT(extractionError(at("locked.zip"), at("none")), HasSubstr("Password is not defined"));

  ArchiveExtractor extractor(*library_, ArchiveFormat::Zip);
  extractor.setPasswordHandler([] { return std::wstring(L"letmein"); });
  extractor.extract(ToWide(at("locked.zip")), ToWide(at("asked")));
  EXPECT_EQ(readFile(at("asked/secret.txt")), "hidden");

  ArchiveExtractor withPassword(*library_, ArchiveFormat::Zip);
  withPassword.setPassword(L"wrong");
  // A wrong password set directly is used without asking and makes the extraction throw.
  EXPECT_THROW(withPassword.extract(ToWide(at("locked.zip")), ToWide(at("wrong"))), ArchiveException);
}

}  // namespace
