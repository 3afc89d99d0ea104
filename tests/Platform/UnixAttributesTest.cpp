// What only the Unix side of the platform's files does: Unix modes carried in attributes.
#include "tests/Archive/ArchiveTestSupport.h"
#include "tests/Support/UnixModes.h"

using namespace testing_support;
using testsupport::ModeOf;

namespace {

class UnixPlatform : public ScratchTest {};

TEST_F(UnixPlatform, AttributesCarryUnixModes) {
  writeFile(at("tool"), "x");
  const std::wstring tool = ToWide(at("tool"));
  EXPECT_TRUE(SetFileAttributesW(tool.c_str(), FILE_ATTRIBUTE_UNIX_EXTENSION | (0104755u << 16)));
  EXPECT_EQ(ModeOf(at("tool")), 0755u);  // no set-id bit from an archive
  EXPECT_TRUE(SetFileAttributesW(tool.c_str(), FILE_ATTRIBUTE_UNIX_EXTENSION | (0120777u << 16)));
  EXPECT_EQ(ModeOf(at("tool")), 0755u);  // nor one anybody may write
  EXPECT_TRUE(SetFileAttributesW(tool.c_str(), FILE_ATTRIBUTE_UNIX_EXTENSION | FILE_ATTRIBUTE_READONLY | (0100775u << 16)));
  EXPECT_EQ(ModeOf(at("tool")), 0555u);
  EXPECT_TRUE(SetFileAttributesW(tool.c_str(), FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(ModeOf(at("tool")), 0755u);
  EXPECT_TRUE(SetFileAttributesW(tool.c_str(), FILE_ATTRIBUTE_UNIX_EXTENSION));  // no mode: kept
  EXPECT_EQ(ModeOf(at("tool")), 0755u);

  fs::create_directories(pathOf(at("dir")));
  EXPECT_TRUE(SetFileAttributesW(ToWide(at("dir")).c_str(), FILE_ATTRIBUTE_UNIX_EXTENSION | (040555u << 16)));
  EXPECT_EQ(ModeOf(at("dir")), 0755u);  // items must still land inside
}

}  // namespace
