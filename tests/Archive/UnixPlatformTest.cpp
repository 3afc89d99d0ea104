// What the archive layer does only over the Unix side of the platform: items keep their Unix
// modes, no alternate data streams, and where libraries are looked for.
#include "Archive/ArchiveException.h"
#include "Archive/ArchiveExtractor.h"
#include "Archive/CodecLibrary.h"
#include "Archive/FileSystem.h"
#include "ArchiveTestSupport.h"
#include "ZipWriter.h"
#include "tests/Support/UnixModes.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace archive;
using namespace testing_support;
using testsupport::ModeOf;

namespace {

class UnixPlatform : public ScratchTest {};

TEST_F(UnixPlatform, ExtractedItemsKeepTheirModes) {
  ZipWriter zip;
  zip.add({"bin/", "", false, 0755}).add({"bin/tool", "#!/bin/sh\n", false, 0755}).add({"notes", "n", false, 0640});
  writeFile(at("modes.zip"), zip.bytes());
  CodecLibrary library(L"7z.dll");
  ArchiveExtractor(library, ArchiveFormat::Zip).extract(ToWide(at("modes.zip")), ToWide(at("out")));
  EXPECT_EQ(ModeOf(at("out/bin/tool")), 0755u);
  EXPECT_EQ(ModeOf(at("out/notes")), 0640u);
  EXPECT_EQ(::access(at("out/bin/tool").c_str(), X_OK), 0);
}

TEST_F(UnixPlatform, AlternateStreamsAreNotImplemented) {
  writeFile(at("file"), "x");
  FileFindInfo info;
  EXPECT_FALSE(info.find(ToWide(at("file:stream"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
  EXPECT_EQ(GetProcAddress(GetModuleHandleA("kernel32.dll"), "FindFirstStreamW"), nullptr);
  // A colon is an ordinary character here: without a file before it, the whole name is looked up.
  writeFile(at("a:b.txt"), "x");
  ASSERT_TRUE(info.find(ToWide(at("a:b.txt"))));
  EXPECT_EQ(info.name, L"a:b.txt");
}

TEST_F(UnixPlatform, LibrariesComeFromTheProgramFolderNotTheCurrentOne) {
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  // A library planted in the current folder is not loaded; the program's own is.
  ASSERT_EQ(::symlink("/usr/lib/p7zip/7z.so", at("planted.dll").c_str()), 0);
  ASSERT_EQ(::chdir(root_.c_str()), 0);
  EXPECT_EQ(LoadLibraryW(L"planted.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_NO_THROW(CodecLibrary(L"7z.dll"));
  ASSERT_EQ(::chdir(here), 0);

  // A bare name is looked for beside the program only, not in the system's folders.
  try {
    CodecLibrary system(L"libz.so.1");
    FAIL() << "no exception";
  } catch (const ArchiveException& error) {
    EXPECT_STREQ(error.what(), "Cannot load 7-zip library (error 126)");
  }
  // A system library without the entry.
  try {
    CodecLibrary wrong(L"/usr/lib/x86_64-linux-gnu/libz.so.1");
    FAIL() << "no exception";
  } catch (const ArchiveException& error) {
    EXPECT_STREQ(error.what(), "Cannot get CreateObject (error 127)");
  }
  writeFile(at("broken.dll"), "not a library");
  EXPECT_EQ(LoadLibraryW(ToWide(at("broken.dll")).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

}  // namespace
