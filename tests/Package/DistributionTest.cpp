// The installer as it is handed out: stage/ made of real files, a copy of it installing from its
// new place, `cmake --install` and the cpack archive laying out the same folder, and the codec
// library taken from beside the program only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "Framework/InstallContract.h"
#include "Install/RegistryValues.h"
#include "tests/Support/Command.h"
#include "tests/Support/Files.h"
#include "tests/Support/StandInWindows.h"
#include "tests/Support/TempDir.h"

namespace fs = std::filesystem;
using testsupport::MakeFile;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::StageDir;

namespace {

const std::string& kRecordKey = product::kRecordKeyPath;

fs::path BinaryDir() { return fs::path(std::getenv("ZAZA_BINARY_DIR")); }

// Every entry below `root`: its kind, and for a file its size and content digest.
// The log folder that a run of the staged installer leaves beside it is not part of the layout.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::directory_entry& entry = *it;
    if (it.depth() == 0 && entry.path().filename() == "Logs") {
      it.disable_recursion_pending();
      continue;
    }
    std::string kind;
    if (entry.is_symlink()) {
      kind = "link";
    } else if (entry.is_directory()) {
      kind = "dir";
    } else {
      std::string content = ReadFile(entry.path());
      kind = std::to_string(content.size()) + ":" + std::to_string(std::hash<std::string>()(content));
      // Only the program must be executable; data files keep what their source had.
      if (entry.path().filename() == "ZazaZivezuvaInstall" &&
          (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none) {
        kind += " +x";
      }
    }
    entries[fs::relative(entry.path(), root).string()] = kind;
  }
  return entries;
}

class Distribution : public ::testing::Test {
 protected:
  void SetUp() override {
    home = root.path() / "home";
    fs::create_directories(home);
    testsupport::UseHome(home);
  }

  void TearDown() override {
    // The product the installer started, and anything else started from this test's folders.
    std::system(("pkill -f \"" + root.path().string() + "/\" 2>/dev/null").c_str());
  }

  // A copy of stage/ as a user gets it, under a new name in another place.
  fs::path CopyStage() {
    fs::path copy = root.path() / "handed out" / "Zaza Zivezuva installer";
    fs::create_directories(copy.parent_path());
    EXPECT_EQ(RunCommand("cp -a \"" + StageDir().string() + "\" \"" + copy.string() + "\"",
                         root.path() / "cp.txt"),
              0);
    return copy;
  }

  // Runs `program` from `folder` with the quick window clicking "install" at once.
  std::string RunQuickInstall(const fs::path& folder, const fs::path& program, int& status,
                              const std::string& environment = "") {
    fs::path documents = root.path() / "qml";
    MakeFile(documents / "QuickInstallWndView.qml",
             testsupport::QuickWindowDocument("root.sigBtnQuickInstallClicked()"));
    testsupport::SetEnvironment("DAZI_ZAR_ADOR", (documents.string() + "/").c_str());
    status = RunCommand("cd \"" + folder.string() + "\" && " + environment + " timeout 300 \"" +
                            program.string() + "\"",
                        root.path() / "run.txt");
    testsupport::SetEnvironment("DAZI_ZAR_ADOR", nullptr);
    return ReadFile(root.path() / "run.txt");
  }

  testsupport::TempDir root;
  fs::path home;
};

TEST_F(Distribution, StageHoldsRealFilesTheProgramAndTheCodecLibrarysOwnFile) {
  for (const auto& entry : fs::recursive_directory_iterator(StageDir())) {
    EXPECT_FALSE(entry.is_symlink()) << entry.path();
  }
  EXPECT_EQ(ReadFile(StageDir() / "7z.dll"), ReadFile(CODEC_LIBRARY));
  EXPECT_EQ(ReadFile(StageDir() / "ZazaZivezuvaInstall"), ReadFile(INSTALLER_PROGRAM));
  EXPECT_TRUE(fs::is_regular_file(StageDir() / "Resources/Zaza Zivezuva.zip"));
  EXPECT_TRUE(fs::is_regular_file(StageDir() / "Resources/QML/QuickInstallWndView.qml"));
  // The fonts the build cuts for the windows, with the licences they come under.
  int fonts = 0;
  for (const auto& entry : fs::directory_iterator(BinaryDir() / "shipped-fonts")) {
    if (entry.path().extension() == ".ttf") ++fonts;
    EXPECT_EQ(ReadFile(StageDir() / "Resources/Fonts" / entry.path().filename()),
              ReadFile(entry.path()))
        << entry.path();
  }
  EXPECT_EQ(fonts, 7);
  for (const char* licence : {"LICENSE-Noto.txt", "LICENSE-Droid.txt", "LICENSE-Apache-2.0.txt"}) {
    EXPECT_NE(ReadFile(StageDir() / "Resources/Fonts" / licence).find("License"), std::string::npos)
        << licence;
  }
}

TEST_F(Distribution, InstallRulesAndTheArchiveLayOutTheStagedFolder) {
  const auto staged = Snapshot(StageDir());
  fs::path prefix = root.path() / "prefix";
  ASSERT_EQ(RunCommand(std::string(CMAKE_PROGRAM) + " --install \"" + BinaryDir().string() +
                           "\" --component Installer --prefix \"" + prefix.string() + "\"",
                       root.path() / "install.txt"),
            0)
      << ReadFile(root.path() / "install.txt");
  EXPECT_EQ(Snapshot(prefix), staged);

  fs::path dist = root.path() / "dist";
  ASSERT_EQ(RunCommand("cd \"" + BinaryDir().string() + "\" && \"" CPACK_PROGRAM "\" -B \"" +
                           dist.string() + "\"",
                       root.path() / "cpack.txt"),
            0)
      << ReadFile(root.path() / "cpack.txt");
  fs::path unpacked = root.path() / "unpacked";
  fs::create_directories(unpacked);
  ASSERT_EQ(RunCommand("tar -xzf \"" + dist.string() + "\"/ZazaZivezuva-*-Linux.tar.gz -C \"" +
                           unpacked.string() + "\"",
                       root.path() / "tar.txt"),
            0)
      << ReadFile(root.path() / "tar.txt");
  std::vector<fs::path> top;
  for (const auto& entry : fs::directory_iterator(unpacked)) top.push_back(entry.path());
  ASSERT_EQ(top.size(), 1u) << "the archive unpacks into one folder";
  EXPECT_EQ(Snapshot(top.front()), staged);
}

TEST_F(Distribution, CopiedStageInstallsFromItsNewPlace) {
  fs::path copy = CopyStage();
  // Started as a shortcut may start it: from another working folder.
  fs::path elsewhere = root.path() / "somewhere else";
  fs::create_directories(elsewhere);
  int status = -1;
  std::string out = RunQuickInstall(elsewhere, copy / "ZazaZivezuvaInstall", status);
  ASSERT_EQ(status, 0) << out;
  const fs::path dir = home / "Zaza Zivezuva";
  EXPECT_TRUE(fs::is_regular_file(dir / "ZazaZivezuva.exe")) << out;
  EXPECT_TRUE(fs::is_regular_file(dir / "Uninstall.exe")) << out;
  std::string value;
  ASSERT_TRUE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value)) << out;
  EXPECT_EQ(value, dir.string());
}

// Without "7z.dll" beside the program the user is told, even with a copy of the library in
// the working folder, on PATH and on the loader's search path.
TEST_F(Distribution, CodecLibraryIsTakenFromBesideTheProgramOnly) {
  fs::path copy = CopyStage();
  fs::remove(copy / "7z.dll");
  fs::remove(copy / "ZazaZivezuvaInstall");
  fs::copy_file(INSTALL_PLAYER_PATH, copy / "ZazaZivezuvaInstall");
  fs::permissions(copy / "ZazaZivezuvaInstall", fs::perms(0755));
  fs::path planted = root.path() / "planted";
  fs::create_directories(planted);
  fs::copy_file(CODEC_LIBRARY, planted / "7z.dll");
  int status = -1;
  std::string out = RunQuickInstall(
      planted, copy / "ZazaZivezuvaInstall", status,
      "LD_LIBRARY_PATH=\"" + planted.string() + "\" PATH=\"" + planted.string() + ":$PATH\"");
  EXPECT_EQ(status, 0) << out;
  auto box = out.find("box:");
  ASSERT_NE(box, std::string::npos) << out;
  EXPECT_NE(out.substr(box, out.find('\n', box) - box).find("126"), std::string::npos)
      << "the box names the missing module: " << out;
  EXPECT_NE(out.find("left open:CustomInstalWndView installing=0"), std::string::npos) << out;
  std::string value;
  EXPECT_FALSE(ReadRegistryValue(kRecordKey, product::kInstallDirValue, value));
  EXPECT_FALSE(fs::exists(home / "Zaza Zivezuva" / "ZazaZivezuva.exe"));
}

}  // namespace
