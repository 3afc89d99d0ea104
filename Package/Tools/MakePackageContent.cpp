// Lays out the sample product in a folder: the product program and a generated payload of
// nested folders. The packaging tool adds the uninstaller and its list.
//
//   make_package_content <folder> <product program> <payload MiB> <files>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_package_content <folder> <product> <MiB> <files>\n";
    return 2;
  }
  fs::path root = argv[1];
  uint64_t totalBytes = std::strtoull(argv[3], nullptr, 10) << 20;
  int fileCount = std::atoi(argv[4]);

  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(argv[2], root / product::kProgramFileName);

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

  return 0;
}
