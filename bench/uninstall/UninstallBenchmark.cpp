// Removal of an installed tree of 20,000 files by the uninstaller's RemoveListedContent against
// `rm -rf` of an identical tree, in the same run. Prints both times and their ratio.
//
// The rounds take turns in both orders: which tree is made first (the older tree is further
// into its write-back, and its removal waits for the disk longer) and which side is timed first.
//
// Usage: UninstallBenchmark [work folder]   (default: ./uninstall-bench-work)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Uninstall/Removal.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTopDirectories = 10;
constexpr int kSubdirectories = 20;
constexpr int kFilesPerSubdirectory = 100;  // 10 * 20 * 100 = 20,000 files
constexpr int kRounds = 12;

// An installed product: nested folders of small files, a few top-level files and the list.
void MakeTree(const fs::path& root) {
  fs::create_directories(root);
  std::string list;
  const std::string content(512, 'z');
  for (int t = 0; t < kTopDirectories; ++t) {
    std::string top = "module" + std::to_string(t);
    list += "<d>" + top + "\n";
    for (int s = 0; s < kSubdirectories; ++s) {
      fs::path folder = root / top / ("part" + std::to_string(s));
      fs::create_directories(folder);
      for (int f = 0; f < kFilesPerSubdirectory; ++f) {
        std::ofstream(folder / ("file" + std::to_string(f) + ".dat"), std::ios::binary) << content;
      }
    }
  }
  std::ofstream(root / "Uninstall.xml", std::ios::binary) << list;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double TimeUninstall(const fs::path& root) {
  auto start = std::chrono::steady_clock::now();
  bool removed = RemoveListedContent(root.string());
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (!removed) {
    std::fprintf(stderr, "RemoveListedContent failed\n");
    std::exit(1);
  }
  return Seconds(elapsed);
}

double TimeRm(const fs::path& root) {
  std::string command = "rm -rf \"" + root.string() + "\"";
  auto start = std::chrono::steady_clock::now();
  int status = std::system(command.c_str());
  auto elapsed = std::chrono::steady_clock::now() - start;
  if (status != 0) {
    std::fprintf(stderr, "rm -rf failed\n");
    std::exit(1);
  }
  return Seconds(elapsed);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  fs::path work = argc > 1 ? fs::path(argv[1]) : fs::current_path() / "uninstall-bench-work";
  fs::remove_all(work);
  std::vector<double> uninstall, rm, ratios;
  for (int round = 0; round < kRounds; ++round) {
    fs::path installed = work / "installed";
    fs::path copy = work / "copy";
    if (round % 4 < 2) {
      MakeTree(installed);
      MakeTree(copy);
    } else {
      MakeTree(copy);
      MakeTree(installed);
    }
    // Alternate the order so that neither side always meets a warmer cache.
    double u, r;
    if (round % 2 == 0) {
      u = TimeUninstall(installed);
      r = TimeRm(copy);
    } else {
      r = TimeRm(copy);
      u = TimeUninstall(installed);
    }
    uninstall.push_back(u);
    rm.push_back(r);
    ratios.push_back(u / r);
    std::printf("round %d: RemoveListedContent %.3f s, rm -rf %.3f s, ratio %.2f\n", round + 1, u,
                r, u / r);
    fs::remove_all(installed);
  }
  fs::remove_all(work);
  std::printf("uninstall removal of %d files: median %.3f s; rm -rf: median %.3f s; "
              "ratio %.2f (target at most 1.00)\n",
              kTopDirectories * kSubdirectories * kFilesPerSubdirectory, Median(uninstall),
              Median(rm), Median(ratios));
  return 0;
}
