// Removal against what an attacker or an unlucky user puts into an installation: folders of
// other file systems mounted inside it, lists that never end (listed folders swapped for links
// while the removal runs: the Removal suite, on every platform). Whatever happens, nothing outside
// the installation changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <cstdio>

#include "UninstallerHarness.h"
#include "Uninstall/Removal.h"
#include "Uninstall/UninstallConfig.h"

namespace {

namespace fs = std::filesystem;
using testsupport::MakeFile;
using testsupport::TempDir;
using namespace uninstalltest;

// Every entry below `root` with its content (links as their target text).
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    std::string key = fs::relative(path, root).string();
    if (fs::is_symlink(it->symlink_status())) {
      entries[key] = "-> " + fs::read_symlink(path).string();
    } else if (fs::is_regular_file(it->symlink_status())) {
      entries[key] = testsupport::ReadFile(path);
    } else {
      entries[key] = "<dir>";
    }
  }
  return entries;
}

class RemovalAttack : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = root_.path() / "Zaza Zivezuva";
    outside_ = root_.path() / "outside";
    MakeFile(outside_ / "precious.txt", "keep");
    MakeFile(outside_ / "deeper" / "more.txt", "keep too");
    fs::create_directories(install_);
  }

  void MakeInstallation() {
    fs::copy_file(UNINSTALL_PROGRAM, install_ / "Uninstall.exe",
                  fs::copy_options::overwrite_existing);
    MakeFile(install_ / "ZazaZivezuva.exe", "product");
    MakeFile(install_ / "plugins" / "a.dll", "a");
    MakeFile(install_ / "plugins" / "sub" / "b.dll", "b");
    MakeFile(install_ / "data" / "c.dat", "c");
    MakeFile(install_ / "Uninstall.xml",
             "<f>ZazaZivezuva.exe\r\n<f>Uninstall.exe\r\n<d>plugins\r\n<d>data\r\n");
  }

  // Runs `script` in a mount namespace of its own (mounts vanish with it); false when this
  // machine allows none.
  bool InMountNamespace(const std::string& script, int& status) {
    fs::path file = root_.path() / "script.sh";
    MakeFile(file, "set -e\n" + script);
    status = testsupport::RunCommand("unshare -m --propagation private sh \"" + file.string() + "\"",
                                     root_.path() / "script.txt");
    output_ = testsupport::ReadFile(root_.path() / "script.txt");
    return status != 125;
  }

  TempDir root_;
  fs::path install_;
  fs::path outside_;
  std::string output_;
};

TEST_F(RemovalAttack, MountedFoldersAreNeverEntered) {
  if (testsupport::RunCommand("unshare -m true", root_.path() / "probe.txt") != 0) {
    GTEST_SKIP() << "no mount namespace can be made here (unshare -m needs root or user "
                    "namespaces): " << testsupport::ReadFile(root_.path() / "probe.txt");
  }
  struct Case {
    const char* label;
    std::string mountPoint;  // inside the installation
    std::string mount;       // the mount command, %s the mount point
  } cases[] = {
      {"outside folder bound inside a listed folder", "plugins/sub/mounted",
       "mount --bind \"" + outside_.string() + "\" %s"},
      {"outside folder bound at a listed folder", "data", "mount --bind \"" + outside_.string() +
                                                              "\" %s"},
      {"another file system inside a listed folder", "plugins/tmp",
       "mount -t tmpfs none %s && echo inside > %s/inside.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(install_);
    fs::create_directories(install_);
    MakeInstallation();
    auto before = Snapshot(outside_);
    const std::string point = "\"" + (install_ / c.mountPoint).string() + "\"";
    std::string mount = c.mount;
    for (size_t at; (at = mount.find("%s")) != std::string::npos;) mount.replace(at, 2, point);
    int status = -1;
    // The uninstaller runs while the mount stands; what the mount shows is checked inside.
    ASSERT_TRUE(InMountNamespace(
        "mkdir -p " + point + "\n" + mount + "\n" + "ls " + point + " > \"" +
            (root_.path() / "seen-before.txt").string() + "\"\n" + "set +e\n\"" +
            (install_ / "Uninstall.exe").string() + "\" /S\necho status=$?\nls " + point +
            " > \"" + (root_.path() / "seen-after.txt").string() + "\"\n",
        status));
    EXPECT_EQ(0, status) << output_;
    // Refused in words, with a failure status; what was mounted is all there.
    EXPECT_NE(std::string::npos, output_.find("status=1")) << output_;
    EXPECT_NE(std::string::npos, output_.find("mounted inside the installation folder")) << output_;
    EXPECT_EQ(testsupport::ReadFile(root_.path() / "seen-before.txt"),
              testsupport::ReadFile(root_.path() / "seen-after.txt"));
    EXPECT_EQ(before, Snapshot(outside_));
  }
}

TEST_F(RemovalAttack, EndlessOrHugeListsAreRefusedWithoutReading) {
  MakeInstallation();
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> make;
    ListReading expected;
  } cases[] = {
      {"linked to an endless source",
       [](const fs::path& list) { fs::create_symlink("/dev/zero", list); },
       ListReading::kUnreadable},
      {"a pipe nobody writes",
       [](const fs::path& list) { ASSERT_EQ(0, ::mkfifo(list.c_str(), 0600)); },
       ListReading::kUnreadable},
      {"larger than any real list",
       [](const fs::path& list) { MakeFile(list, std::string(kMaxListBytes + 1, '\n')); },
       ListReading::kTooLarge},
      {"one endless line",
       [](const fs::path& list) {
         MakeFile(list, "<d>plugins\n<f>" + std::string(kMaxListLineBytes, 'x') + "\n");
       },
       ListReading::kLineTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const fs::path list = install_ / "Uninstall.xml";
    fs::remove(list);
    c.make(list);
    UninstallConfig config;
    EXPECT_EQ(c.expected, ReadUninstallConfig(list.string(), config));
    EXPECT_TRUE(config.topDirectories.empty());
    RunResult run = RunProgram(install_ / "Uninstall.exe", install_, root_.path());
    EXPECT_EQ(kUninstallFailed, run.status);
    EXPECT_NE(std::string::npos, run.errors.find("(Uninstall.xml)")) << run.errors;
    EXPECT_TRUE(fs::exists(install_ / "plugins" / "a.dll"));
    EXPECT_TRUE(fs::exists(install_ / "ZazaZivezuva.exe"));
  }
}

}  // namespace
