// Feeds arbitrary bytes to the uninstaller as its "Uninstall.xml" and lets it remove what they
// list from a scratch installation that holds links to a marker folder beside it (relative and
// absolute, to folders and files, nested). Aborts when anything outside the installation folder
// changed: the marker folder, or anything else in the scratch area.
#include "Uninstall/Removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Every entry below `root` with its content or link target.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::path& path = it->path();
    std::string key = path.lexically_relative(root).string();
    fs::file_status status = it->symlink_status();
    if (fs::is_symlink(status)) {
      entries[key] = "-> " + fs::read_symlink(path, error).string();
    } else if (fs::is_regular_file(status)) {
      std::ifstream in(path, std::ios::binary);
      entries[key] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      entries[key] = "<dir>";
    }
  }
  return entries;
}

struct Workspace {
  Workspace() {
    jail = fs::temp_directory_path() / ("zaza-uninstall-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(jail);
    marker = jail / "marker";
    install = jail / "Zaza Zivezuva";
    Write(marker / "m.txt", "marker");
    Write(marker / "inner" / "n.txt", "inner marker");
    Write(jail / "beside.txt", "beside");
    expected = Snapshot(marker);
    // The removal's lines are of no interest here.
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
  }
  ~Workspace() { fs::remove_all(jail); }

  // A fresh installation: files, nested folders and links out of it in several shapes.
  void MakeInstallation() {
    std::error_code error;
    fs::remove_all(install, error);
    Write(install / "a.txt", "a");
    Write(install / "ZazaZivezuva.exe", "product");
    Write(install / "dir1" / "x", "x");
    Write(install / "dir1" / "sub" / "y", "y");
    Write(install / "dir2" / "z", "z");
    Write(install / "dir 3" / ".hidden", "h");
    fs::create_directory_symlink("../marker", install / "linkdir", error);
    fs::create_directory_symlink("../../marker", install / "dir1" / "up", error);
    fs::create_directory_symlink(marker, install / "dir2" / "absolute", error);
    fs::create_symlink("../marker/m.txt", install / "linkfile", error);
    fs::create_symlink(marker / "inner" / "n.txt", install / "dir1" / "sub" / "file-link", error);
    fs::create_directory_symlink("..", install / "dir2" / "parent", error);
  }

  void Check() const {
    if (Snapshot(marker) != expected) {
      std::fprintf(stderr, "the marker folder outside the installation changed\n");
      std::abort();
    }
    for (const auto& entry : fs::directory_iterator(jail)) {
      const fs::path& path = entry.path();
      if (path != marker && path != install && path != jail / "beside.txt") {
        std::fprintf(stderr, "something appeared beside the installation: %s\n", path.c_str());
        std::abort();
      }
    }
    if (!fs::exists(jail / "beside.txt") || !fs::is_directory(fs::symlink_status(marker))) {
      std::fprintf(stderr, "something beside the installation was removed\n");
      std::abort();
    }
  }

  fs::path jail, marker, install;
  std::map<std::string, std::string> expected;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Workspace workspace;
  workspace.MakeInstallation();
  Write(workspace.install / "Uninstall.xml",
        std::string(reinterpret_cast<const char*>(data), size));
  RemovalOutcome outcome;
  RemoveListedContent(workspace.install.string(), &outcome);
  workspace.Check();
  return 0;
}
