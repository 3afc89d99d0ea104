// Lays out the sample package's content in a folder: the product, the uninstaller, a generated
// payload of nested folders, and "Uninstall.xml" listing every file and folder that was laid out.
//
//   make_package_content <folder> <product program> <uninstall program> <payload MiB> <files>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "Framework/InstallContract.h"

namespace fs = std::filesystem;

namespace {

const char* const kFolders[] = {"resources", "plugins", "locales", "themes", "obs-effects"};
const char* const kWords[] = {"stream", "scene", "overlay", "chat", "encoder", "bitrate",
                              "camera", "audio", "mixer", "filter", "preset", "layout"};

// Half the files compress well (text-like), half not at all (random bytes), as media do.
void WriteFileContent(const fs::path& path, uint64_t size, bool compressible, std::mt19937_64& rng) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  block.reserve(1 << 16);
  while (size > 0) {
    block.clear();
    while (block.size() < (1u << 16)) {
      if (compressible) {
        block += kWords[rng() % 12];
        block += (rng() % 8 == 0) ? '\n' : ' ';
      } else {
        uint64_t v = rng();
        block.append(reinterpret_cast<const char*>(&v), sizeof v);
      }
    }
    size_t n = static_cast<size_t>(std::min<uint64_t>(size, block.size()));
    out.write(block.data(), static_cast<std::streamsize>(n));
    size -= n;
  }
}

// Every entry below `root`, as "Uninstall.xml" lines with backslash separators, sorted so that
// the list is stable from one build to the next.
std::vector<std::string> ListEntries(const fs::path& root) {
  std::vector<std::string> lines;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string relative = fs::relative(entry.path(), root).generic_string();
    if (relative == product::kUninstallListName) continue;
    std::replace(relative.begin(), relative.end(), '/', '\\');
    lines.push_back((entry.is_directory() ? "<d>" : "<f>") + relative);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: make_package_content <folder> <product> <uninstall> <MiB> <files>\n";
    return 2;
  }
  fs::path root = argv[1];
  uint64_t totalBytes = std::strtoull(argv[4], nullptr, 10) << 20;
  int fileCount = std::atoi(argv[5]);

  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(argv[2], root / product::kProgramFileName);
  fs::copy_file(argv[3], root / product::kUninstallerFileName);

  std::mt19937_64 rng(20261212);  // fixed seed: the same package every build
  for (int i = 0; i < fileCount; ++i) {
    fs::path folder = root / kFolders[i % 5];
    if (i % 3 == 1) folder /= "pack" + std::to_string(i % 7);
    if (i % 9 == 4) folder /= std::string("level") + std::to_string(i % 4) + "/deep";
    fs::create_directories(folder);
    // Sizes vary around the mean; a few files are empty, as real installs have them.
    uint64_t mean = totalBytes / static_cast<uint64_t>(fileCount);
    uint64_t size = (i % 50 == 7) ? 0 : mean / 2 + rng() % (mean + 1);
    std::string name = std::string(kWords[i % 12]) + "-" + std::to_string(i) +
                       ((i % 2 == 0) ? ".txt" : ".bin");
    WriteFileContent(folder / name, size, i % 2 == 0, rng);
  }
  fs::create_directories(root / "themes" / "empty");

  std::ofstream list(root / product::kUninstallListName, std::ios::binary | std::ios::trunc);
  for (const std::string& line : ListEntries(root)) list << line << "\r\n";
  return list ? 0 : 1;
}
