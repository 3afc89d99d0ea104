// What the user reads when an installation fails: each message of the archive layer (as it words
// it) becomes a sentence of the language table and a detail line with the file in correct
// characters and the code; the sentences exist in every language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Install/InstallFailure.h"
#include "Locale/LanguageIndex.h"
#include "Locale/LocaleMapping.h"
#include "Locale/MultiLanguageTable.h"
#include "Platform/Paths.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// One expected outcome: the message given to DescribeFailure, the key and detail it must produce,
// and optionally the exact English sentence and the start of the Arabic one. A null english or
// arabic skips only that comparison; the checks that both texts exist and differ still run.
struct Case {
  const char* name;
  std::string message;  // as the archive layer (or the installer) words it
  // Compared with report.key; the texts checked below are looked up by report.key, not by this
  // field.
  const char* key;
  // Must match byte for byte; an empty string means the failure has no file or code to show.
  std::string detail;
  const char* english;
  // Only a prefix: the Arabic sentence must begin with these bytes and may go on after them.
  const char* arabic;
};

}  // namespace

// Every case runs against one shared context. Each case's sentences must exist in both languages,
// so a key missing from either column of the table fails here.
TEST(InstallFailureText, EachFailureGetsItsSentenceAndADetailWithThePathAndTheCode) {
  testsupport::TempDir temp;
  // A folder name in several scripts: the detail must carry it unchanged.
  const std::string dir = temp.path().u8string() + "/Verrouill\xC3\xA9 \xE6\xB8\xAC\xE8\xA9\xA6";
  // The item as the user reads it: in the system's own separators.
  const std::string inUse =
      dir + platform::kPathSeparator + "data" + platform::kPathSeparator + "in use.bin";
  // The item named as currentItem is created on disk under the non-ASCII folder, so a lookup of
  // the item finds a real file.
  fs::create_directories(fs::u8path(dir) / "data");
  testsupport::WriteFile(fs::u8path(dir) / "data/in use.bin", "held");
  // Only named, never created, so an archive that cannot be opened at this path reads as missing.
  const std::string package = temp.path().u8string() + "/Resources/Zaza Zivezuva.zip";
  const std::string damaged = temp.path().u8string() + "/damaged.zip";
  // Exists and starts like a zip but holds nothing valid; it is used only in the last check.
  testsupport::WriteFile(fs::u8path(damaged), "PK\x03\x04 not a zip");

  // Each case takes its own copy and adds the current item, so the final check sees this context
  // without one.
  FailureContext context;
  context.packagePath = package;
  context.installDir = dir;
  // The codec details are this path followed by the parenthesised number from the message, for
  // example " (error 126)".
  context.codecLibrary = "/opt/zaza/7z.dll";

  // Decimal codes in messages reappear in details as the same 32-bit value in hex: -2147467259
  // plus 2^32 is 2147500037, printed 0x80004005. Where a message holds only a code, or a path as
  // mangled as /mangled/path, the detail names the context's current item in system separators.
  // The link and journal cases keep the path from the message as written, and an unknown message
  // is its own detail.
  const Case cases[] = {
      {"codec library missing", "Cannot load 7-zip library (error 126)", kCodecMissingKey,
       "/opt/zaza/7z.dll (error 126)",
       "The installer's component 7z.dll is missing or cannot be loaded. Please download the "
       "installer again.",
       "\xD9\x85\xD9\x83\xD9\x88\xD9\x91\xD9\x86 \xD8\xA7\xD9\x84\xD9\x85\xD8\xAB\xD8\xA8\xD9\x91"
       "\xD8\xAA 7z.dll"},
      {"codec library without its entry", "Cannot get CreateObject (error 127)", kCodecMissingKey,
       "/opt/zaza/7z.dll (error 127)", nullptr, nullptr},
      {"package missing", "Cannot open archive file '" + package + "'", kPackageMissingKey,
       package, "The installation package is missing. Please download the installer again.",
       "\xD8\xAD\xD8\xB2\xD9\x85\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xAA\xD8\xAB\xD8\xA8\xD9\x8A\xD8\xAA "
       "\xD9\x85\xD9\x81\xD9\x82\xD9\x88\xD8\xAF\xD8\xA9"},
      {"package damaged", "Cannot open archive '" + package + "' (damaged)", kPackageDamagedKey,
       package, "The installation package is damaged. Please download the installer again.",
       nullptr},
      {"item damaged", "CRC Failed (error code: -2147467259)", kItemDamagedKey,
       inUse + " (CRC Failed, 0x80004005)",
       "A file in the installation package is damaged. Please download the installer again.",
       nullptr},
      {"disk full", " (error code: -2147024784)", kDiskFullKey,
       inUse + " (0x80070070)",
       "There is not enough free space on the disk. Free some space or choose another folder, "
       "then try again.",
       "\xD9\x84\xD8\xA7 \xD8\xAA\xD9\x88\xD8\xAC\xD8\xAF \xD9\x85\xD8\xB3\xD8\xA7\xD8\xAD\xD8\xA9"},
      {"no permission", " (error code: -2147024891)", kNoPermissionKey,
       inUse + " (0x80070005)",
       "You have no permission to write to this folder. Choose another folder and try again.",
       nullptr},
      {"file in use, as Windows says it", " (error code: -2147024864)", kFileInUseKey,
       inUse + " (0x80070020)",
       "A file in the installation folder is in use by another program. Close that program and "
       "try again.",
       nullptr},
      {"file in use, output file not opened",
       "Cannot open output file /mangled/path (error code: -2147467260)", kFileInUseKey,
       inUse + " (0x80004004)", nullptr, nullptr},
      {"link in the folder on an item's path",
       "Refusing to write through a link: " + dir + "/data (error code: -2147467260)",
       kLinkInFolderKey, dir + "/data",
       "The installation folder holds a link to another place, and the installer writes nothing "
       "through it. Remove the link or choose another folder and try again.",
       nullptr},
      {"cancelled", "Cancelled (error code: -2147467260)", kCancelledKey, "",
       "The installation was cancelled.", nullptr},
      {"product running", "Zaza Zivezuva is running", kRunningKey, "",
       "Zaza Zivezuva is running. Close it, then start the installation again.", nullptr},
      {"installation record not written",
       "Cannot write the installation record (registry value InstallDir)", kRecordNotWrittenKey,
       "HKEY_CURRENT_USER\\Software\\Zaza Zivezuva\\InstallDir",
       "The installation could not be recorded in your user settings. Make sure your user "
       "profile can be written to, then try again.",
       nullptr},
      {"earlier interrupted installation still recorded",
       "An interrupted installation is still recorded in " + dir + "/.zaza-install-journal",
       kInterruptedPendingKey, dir + "/.zaza-install-journal",
       "An earlier installation into this folder was interrupted and could not be undone. "
       "Choose another folder or try again.",
       nullptr},
      {"anything else", "Something new went wrong", kUnknownFailureKey,
       "Something new went wrong", "Zaza Zivezuva could not be installed.", nullptr},
  };

  // The mapping file and the sentence table both come from the source tree named by the
  // ZAZA_SOURCE_DIR environment variable.
  LoadLocaleMapping(std::string(std::getenv("ZAZA_SOURCE_DIR")) +
                    "/Resources/Locale/LocaleMapping.tsv");
  MultiLanguageTable table;
  // ASSERT ends the test here if loading fails, since every text check below depends on the table.
  ASSERT_TRUE(table.Load(std::string(std::getenv("ZAZA_SOURCE_DIR")) +
                         "/Resources/Locale/zuvuririzerive.tsv"));
  // Their value fields select the language column in each GetText call.
  const LanguageIndex english("EN-US");
  const LanguageIndex arabic("AR-AE");

  for (const Case& c : cases) {
    // A fresh copy per case, so setting the item leaves the shared context unchanged for the final
    // check.
    FailureContext here = context;
    // Relative to installDir; the expected details join it to the folder with platform separators,
    // as in inUse.
    here.currentItem = "data/in use.bin";
    const FailureReport report = DescribeFailure(c.message, here);
    // The case name is streamed into each failure message, so a failing row can be told apart from
    // the others.
    EXPECT_EQ(report.key, c.key) << c.name;
    EXPECT_EQ(report.detail, c.detail) << c.name;
    const std::string englishText = table.GetText(english.value, report.key);
    const std::string arabicText = table.GetText(arabic.value, report.key);
    EXPECT_FALSE(englishText.empty()) << c.name;
    EXPECT_FALSE(arabicText.empty()) << c.name;
    // Equal texts would mean the same string stands in both languages for this key.
    EXPECT_NE(englishText, arabicText) << c.name;
    if (c.english != nullptr) EXPECT_EQ(englishText, c.english) << c.name;
    // rfind starting at position 0 can only match at index 0, so this is a prefix test; it returns
    // size_t, hence 0u.
    if (c.arabic != nullptr) EXPECT_EQ(arabicText.rfind(c.arabic, 0), 0u) << c.name;
  }

  // An existing package that cannot be opened is damaged, not missing.
  context.packagePath = damaged;
  // Same wording as the package-missing case, but this file exists, so the key has to follow from
  // the file on disk rather than from the message.
  EXPECT_EQ(DescribeFailure("Cannot open archive file '" + damaged + "'", context).key,
            std::string(kPackageDamagedKey));
}

// Without a code that says why, a folder whose mode forbids writing is a permission failure, also
// for a user (root) whom the mode does not stop.
TEST(InstallFailureText, ReadOnlyFolderIsAPermissionFailure) {
  testsupport::TempDir temp;
  const fs::path locked = temp.path() / "locked";
  fs::create_directories(locked);
  // The owner may read and enter but not write. The test expects the same result whoever runs it,
  // so the key must follow from the mode bits, not from whether this user could actually write.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  FailureContext context;
  context.installDir = locked.u8string();
  context.currentItem = "ZazaZivezuva.exe";
  // The same code as the "output file not opened" case above, which gives kFileInUseKey; here the
  // read-only folder turns it into a permission failure.
  const FailureReport report = DescribeFailure(
      "Cannot open output file " + locked.string() + "/ZazaZivezuva.exe (error code: -2147467260)",
      context);
  // Write access comes back before the checks, since entries in a folder without write permission
  // cannot be deleted when the temp folder is removed.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(report.key, std::string(kNoPermissionKey));
  // The detail names the folder, not the file. It carries -2147467260 in hex: 2^32 minus
  // 2147467260 is 2147500036, printed 0x80004004.
  EXPECT_EQ(report.detail, locked.u8string() + " (0x80004004)");
}
