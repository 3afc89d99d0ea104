// The install settings record: its defaults and the directory helpers the folder field uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Install/InstallSettings.h"
#include "Platform/Paths.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

TEST(InstallSettingsRecord, DefaultsAndDirectoryHelpers) {
  InstallSettings& settings = GetInstallSettings();
  EXPECT_EQ(&settings, &GetInstallSettings());
  // Windows' folder of 32-bit programs; elsewhere the user's home folder.
  const char* programs =
      platform::kPathSeparator == '\\' ? "c:\\Program Files (x86)" : std::getenv("HOME");
  ASSERT_NE(programs, nullptr);
  EXPECT_EQ(settings.installDir,
            std::string(programs) + platform::kPathSeparator + "Zaza Zivezuva");
  EXPECT_TRUE(settings.createDesktopIcon);

  TempDir temp;
  const std::string nested = temp.file("missing/child");
  EXPECT_FALSE(MakeDirectory(nested)) << "only the last level is created";
  EXPECT_FALSE(fs::exists(temp.path() / "missing"));
  const std::string named = temp.file("Zaza \xC3\x9C" "ber");  // UTF-8 "Zaza Über"
  EXPECT_FALSE(DirectoryExists(named));
  EXPECT_TRUE(MakeDirectory(named));
  EXPECT_TRUE(DirectoryExists(named));
  EXPECT_TRUE(fs::is_directory(fs::u8path(named)));
}

}  // namespace
