// File streams and file-system helpers on real files.
#include "Archive/CInFileStream.h"
#include "Archive/COutFileStream.h"
#include "Archive/CodecPtr.h"
#include "Archive/FileSystem.h"
#include "ArchiveTestSupport.h"

using namespace archive;
using namespace testing_support;

namespace {

// Each case lists three measures for one path; forward slashes act as separators on every
// platform, and a stream index of -1 means the path has no stream colon.
TEST(PathPrefix, RootServerAndStreamPositions) {
  struct Case {
    const wchar_t* path;
    // Length of the root prefix including the separator that closes it, so "C:/dir/file" gives 3;
    // it is 0 when there is no such separator, as with "C:file" or "//server/share".
    int root;
    // Length of the "//server/" part of UNC forms, for example 9 for "//server/share" and 15 for
    // "//?/UNC/server/share/"; 0 for other paths.
    int server;
    // Index of the colon that opens an alternate stream. A drive colon never counts, and neither
    // does a colon with a separator after it, as in "dir:x/file".
    int streamColon;
  };
  // Forward slashes separate on every platform.
  const Case cases[] = {
      {L"", 0, 0, -1},
      {L"name", 0, 0, -1},
      {L"/name", 1, 0, -1},
      {L"C:/dir/file", 3, 0, -1},
      {L"C:file", 0, 0, -1},
      {L"//server", 0, 0, -1},
      {L"//server/share", 0, 9, -1},
      {L"//server/share/dir", 15, 9, -1},
      {L"//./device", 4, 0, -1},
      {L"//?/C:/dir", 7, 0, -1},
      {L"//?/UNC/server/share/dir", 21, 15, -1},
      {L"//?/unc/server/share/", 21, 15, -1},
      {L"file:stream", 0, 0, 4},
      {L"C:/dir/file:stream:$DATA", 3, 0, 11},
      {L"dir:x/file", 0, 0, -1},
      {L"C::stream", 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    EXPECT_EQ(rootPrefixLength(c.path), c.root);
    EXPECT_EQ(serverPrefixLength(c.path), c.server);
    EXPECT_EQ(streamColonIndex(c.path), c.streamColon);
  }
  // A drive root needs the separator after the colon; the "//?/" prefix and a lower-case letter
  // are accepted.
  EXPECT_TRUE(isDriveRoot(L"C:/"));
  EXPECT_TRUE(isDriveRoot(L"//?/c:/"));
  EXPECT_FALSE(isDriveRoot(L"C:/dir"));
  EXPECT_FALSE(isDriveRoot(L"C:"));
}

TEST(PathPrefix, PlatformErrorsBecomeHresults) {
  // Zero maps to E_FAIL rather than S_OK, so a failed call never reads as success.
  EXPECT_EQ(hresultFromError(0), E_FAIL);
  EXPECT_EQ(hresultFromError(ERROR_ACCESS_DENIED), static_cast<HRESULT>(0x80070005));
  // A plain code keeps its low 16 bits under 0x8007, so 0x12345 becomes 0x80072345; a value that
  // is already a failure HRESULT, such as E_ABORT, passes through unchanged.
  EXPECT_EQ(hresultFromError(0x12345), static_cast<HRESULT>(0x80072345));
  EXPECT_EQ(hresultFromError(static_cast<DWORD>(E_ABORT)), E_ABORT);
}

class FileSystem : public ScratchTest {};

TEST_F(FileSystem, CreateDirectoryTreeMakesMissingParentsOnly) {
  EXPECT_TRUE(createDirectoryTree(ToWide(at("a/b/c/"))));
  EXPECT_TRUE(fs::is_directory(pathOf(at("a/b/c"))));
  // Asking again for an existing tree succeeds, and doubled separators are tolerated.
  EXPECT_TRUE(createDirectoryTree(ToWide(at("a/b/c"))));  // already there
  EXPECT_TRUE(createDirectoryTree(ToWide(at("a/x//y"))));
  EXPECT_TRUE(fs::is_directory(pathOf(at("a/x/y"))));

  writeFile(at("file"), "x");
  // A path that names a file, or runs through one, fails instead of counting as done.
  EXPECT_FALSE(createDirectoryTree(ToWide(at("file"))));
  EXPECT_FALSE(createDirectoryTree(ToWide(at("file/sub/deeper"))));
  EXPECT_FALSE(createDirectoryTree(L"Q:/"));

  // An existing folder counts as success, but an existing file fails and sets
  // ERROR_ALREADY_EXISTS.
  EXPECT_TRUE(createDirectory(ToWide(at("a"))));  // exists as a directory
  EXPECT_FALSE(createDirectory(ToWide(at("file"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(FileSystem, DeleteFileForceRemovesReadOnlyFilesButNotDirectories) {
  writeFile(at("locked"), "x");
  ASSERT_TRUE(SetFileAttributesW(ToWide(at("locked")).c_str(), FILE_ATTRIBUTE_READONLY));
  // Plain DeleteFileW refuses the read-only file, so the next check shows that deleteFileForce
  // does more than call it.
  EXPECT_FALSE(DeleteFileW(ToWide(at("locked")).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(deleteFileForce(ToWide(at("locked"))));
  EXPECT_FALSE(fs::exists(pathOf(at("locked"))));

  fs::create_directories(pathOf(at("dir")));
  // Folders are refused even when empty.
  EXPECT_FALSE(deleteFileForce(ToWide(at("dir"))));
  EXPECT_TRUE(fs::is_directory(pathOf(at("dir"))));
}

TEST_F(FileSystem, FindDescribesFilesAndDirectories) {
  writeFile(at("dir/data.bin"), std::string(1234, 'd'));
  FileFindInfo info;
  ASSERT_TRUE(info.find(ToWide(at("dir/data.bin"))));
  EXPECT_EQ(info.name, L"data.bin");
  EXPECT_EQ(info.size, 1234u);
  EXPECT_FALSE(info.isDirectory());
  EXPECT_FALSE(info.isAlternateStream);

  ASSERT_TRUE(info.find(ToWide(at("dir"))));
  EXPECT_TRUE(info.isDirectory());
  EXPECT_EQ(info.name, L"dir");

  // The last error tells a missing leaf (ERROR_FILE_NOT_FOUND) from a missing parent folder
  // (ERROR_PATH_NOT_FOUND).
  EXPECT_FALSE(info.find(ToWide(at("dir/missing"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(info.find(ToWide(at("nowhere/missing"))));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileSystem, InputStreamReadsAtMostFourMebibytesPerCall) {
  const std::string data = noise(10u << 20, 3);
  writeFile(at("in.bin"), data);
  auto stream = CodecPtr<CInFileStream>::share(new CInFileStream);
  ASSERT_TRUE(stream->open(ToWide(at("in.bin"))));

  UINT64 size = 0;
  EXPECT_EQ(stream->GetSize(&size), S_OK);
  EXPECT_EQ(size, data.size());
  std::string buffer(data.size(), '\0');
  UINT32 read = 0;
  // A 10 MiB request returns only 4 MiB with S_OK, so callers must loop until they have what they
  // need.
  EXPECT_EQ(stream->Read(&buffer[0], static_cast<UINT32>(buffer.size()), &read), S_OK);
  EXPECT_EQ(read, 4u << 20);
  EXPECT_EQ(buffer.substr(0, read), data.substr(0, read));

  UINT64 position = 0;
  // Origin 2 is the end, so -10 on 10485760 bytes gives 10485750.
  EXPECT_EQ(stream->Seek(-10, 2, &position), S_OK);
  EXPECT_EQ(position, data.size() - 10);
  // An unknown origin fails and leaves the position where it was.
  EXPECT_EQ(stream->Seek(0, 3, &position), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(position, data.size() - 10);
  // Asking for 100 bytes with 10 left yields a short read of 10 with S_OK.
  EXPECT_EQ(stream->Read(&buffer[0], 100, &read), S_OK);
  EXPECT_EQ(read, 10u);
  EXPECT_EQ(stream->Seek(-1, 0, &position), hresultFromError(ERROR_NEGATIVE_SEEK));

  CStreamFileProps props = {};
  EXPECT_EQ(stream->GetProps2(&props), S_OK);
  EXPECT_EQ(props.Size, data.size());
  EXPECT_EQ(props.NumLinks, 1u);

  EXPECT_FALSE(CodecPtr<CInFileStream>::share(new CInFileStream)->open(ToWide(at("missing"))));
}

TEST_F(FileSystem, OutputStreamWritesEverythingAndResizesInPlace) {
  const std::string data = noise(10u << 20, 5);
  auto stream = CodecPtr<COutFileStream>::share(new COutFileStream);
  ASSERT_TRUE(stream->open(ToWide(at("out.bin")), CREATE_ALWAYS));
  UINT32 written = 0;
  // Unlike Read, Write takes the whole 10 MiB in one call.
  EXPECT_EQ(stream->Write(data.data(), static_cast<UINT32>(data.size()), &written), S_OK);
  EXPECT_EQ(written, data.size());
  EXPECT_EQ(stream->processedSize(), data.size());

  // Shorter than the position: the file is cut and the position stays past its end.
  EXPECT_EQ(stream->SetSize(1000), S_OK);
  UINT64 position = 0;
  // Offset 0 from origin 1 reports the position without moving it; after the cut it is still
  // 10485760.
  EXPECT_EQ(stream->Seek(0, 1, &position), S_OK);
  EXPECT_EQ(position, data.size());
  EXPECT_EQ(stream->Seek(0, 7, nullptr), STG_E_INVALIDFUNCTION);
  EXPECT_EQ(stream->close(), S_OK);
  EXPECT_EQ(readFile(at("out.bin")), data.substr(0, 1000));

  // A missing parent folder fails the open with ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(stream->open(ToWide(at("no-folder/out.bin")), CREATE_ALWAYS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileSystem, ArchiveFileEntryDescribesTheArchiveOrRaises) {
  writeFile(at("pkg.zip"), "12345");
  ArchiveFileEntry entry(ToWide(at("pkg.zip")));
  EXPECT_EQ(entry.name(), L"pkg.zip");
  EXPECT_EQ(entry.size(), 5u);
  EXPECT_FALSE(entry.isDirectory());

  fs::create_directories(pathOf(at("folder")));
  // The trailing separator is dropped from the stored path.
  ArchiveFileEntry folder(ToWide(at("folder/")));
  EXPECT_TRUE(folder.isDirectory());
  EXPECT_EQ(folder.path(), ToWide(at("folder")));

  try {
    // A missing path throws std::runtime_error whose message quotes the path.
    ArchiveFileEntry missing(ToWide(at("missing.zip")));
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Invalid path '" + at("missing.zip") + "'!");
  }
}

}  // namespace
