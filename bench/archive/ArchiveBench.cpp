// Extraction speed of the archive layer's parallel extractor against the 7-Zip command line
// (`7z x`) and libarchive's `bsdtar -xf` on the same package, in the same run: about 200 MB over
// 2,000 files, half text that compresses and half bytes that do not, zipped by `7z a -tzip`.
// Each round runs all three, in a rotating order; the ratios of the medians are printed
// (targets: at most 0.70 x 7z x, at most 0.90 x bsdtar). The single-threaded extractor is timed
// too, for reference. Then a package of one 150 MB item: how many progress reports per second
// the parallel extractor gives while it unpacks (target: at least 10).
//
// Usage: ArchiveBench [work folder] [repetitions]
#include "Archive/ArchiveExtractor.h"
#include "Archive/ParallelExtractor.h"
#include "Archive/CodecLibrary.h"
#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;

struct Random {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
};

// Text from a small vocabulary: compresses roughly threefold, like program resources do.
std::string text(size_t size, Random& random) {
  static const char* const kWords[] = {"stream", "live", "zaza", "camera", "scene", "audio", "video",
                                       "encoder", "bitrate", "frame", "overlay", "chat", "viewer",
                                       "settings", "profile", "window", "render", "source", "mixer"};
  std::string data;
  data.reserve(size + 16);
  while (data.size() < size) {
    data += kWords[random.next() % (sizeof kWords / sizeof kWords[0])];
    data += (random.next() % 9 == 0) ? '\n' : ' ';
  }
  data.resize(size);
  return data;
}

std::string noise(size_t size, Random& random) {
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random.next());
  return data;
}

uint64_t makeSource(const fs::path& source) {
  Random random{12345};
  uint64_t total = 0;
  for (int folder = 0; folder < kFolders; ++folder) {
    fs::path dir = source / ("part" + std::to_string(folder)) / "data";
    fs::create_directories(dir);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      size_t size = 20000 + random.next() % 160000;  // 100 kB on average
      bool compressible = (folder * kFilesPerFolder + file) % 2 == 0;
      std::string data = compressible ? text(size, random) : noise(size, random);
      std::ofstream(dir / ("file" + std::to_string(file) + (compressible ? ".txt" : ".bin")), std::ios::binary)
          .write(data.data(), static_cast<std::streamsize>(data.size()));
      total += size;
    }
  }
  return total;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int run(const std::string& command) {
  int status = std::system(command.c_str());
  if (status != 0) std::fprintf(stderr, "failed (%d): %s\n", status, command.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "zaza-archive-bench";
  const int repetitions = argc > 2 ? std::max(7, std::atoi(argv[2])) : 9;
  const fs::path source = work / "source";
  const fs::path package = work / "package.zip";
  fs::remove_all(work);
  fs::create_directories(work);

  std::printf("archive extraction: parallel layer vs 7z x vs bsdtar -xf\n");
  uint64_t bytes = makeSource(source);
  if (run("cd '" + source.string() + "' && 7z a -tzip -bd '" + package.string() + "' . > /dev/null") != 0) return 1;
  fs::remove_all(source);
  std::printf("package: %d files, %.1f MB unpacked, %.1f MB zipped\n", kFolders * kFilesPerFolder, bytes / 1e6,
              fs::file_size(package) / 1e6);

  archive::CodecLibrary library(L"7z.dll");
  enum Tool { kParallel, kSevenZip, kBsdtar, kSingle, kTools };
  const char* const names[kTools] = {"parallel layer", "7z x", "bsdtar -xf", "single layer"};
  std::vector<double> times[kTools];
  unsigned workers = 0;
  // One untimed round first warms the page cache and the library.
  for (int round = 0; round <= repetitions; ++round) {
    for (int turn = 0; turn < kTools; ++turn) {
      const int tool = (round + turn) % kTools;  // rotate which goes first
      const fs::path out = work / ("out-" + std::to_string(tool));
      fs::remove_all(out);
      ::sync();
      auto start = Clock::now();
      if (tool == kParallel) {
        archive::ParallelExtractor extractor(library, archive::ArchiveFormat::Zip);
        extractor.extract(platform::ToWide(package.string()), platform::ToWide(out.string()));
        workers = extractor.lastWorkers();
      } else if (tool == kSingle) {
        archive::ArchiveExtractor extractor(library, archive::ArchiveFormat::Zip);
        extractor.extract(platform::ToWide(package.string()), platform::ToWide(out.string()));
      } else if (tool == kSevenZip) {
        if (run("7z x -y -bd -o'" + out.string() + "' '" + package.string() + "' > /dev/null") != 0) return 1;
      } else {
        fs::create_directories(out);
        if (run("bsdtar -xf '" + package.string() + "' -C '" + out.string() + "'") != 0) return 1;
      }
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (round > 0) times[tool].push_back(seconds);
      fs::remove_all(out);
    }
  }

  std::printf("%d paired rounds; parallel layer ran %u workers on %u cores\n", repetitions, workers,
              std::thread::hardware_concurrency());
  double medians[kTools];
  for (int tool = 0; tool < kTools; ++tool) {
    medians[tool] = median(times[tool]);
    std::printf("%-15s median %.3f s, best %.3f s\n", names[tool], medians[tool],
                *std::min_element(times[tool].begin(), times[tool].end()));
  }
  std::printf("ratio parallel layer / 7z x (median): %.3f (target <= 0.70)\n", medians[kParallel] / medians[kSevenZip]);
  std::printf("ratio parallel layer / bsdtar -xf (median): %.3f (target <= 0.90)\n", medians[kParallel] / medians[kBsdtar]);
  std::printf("ratio single layer / 7z x (median): %.3f\n", medians[kSingle] / medians[kSevenZip]);

  // One large item: progress must keep moving while it is unpacked.
  const fs::path single = work / "single";
  fs::create_directories(single);
  {
    Random random{777};
    std::string data = noise(150u * 1000 * 1000, random);
    std::ofstream(single / "big.bin", std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
  }
  const fs::path singlePackage = work / "single.zip";
  if (run("cd '" + single.string() + "' && 7z a -tzip -bd '" + singlePackage.string() + "' . > /dev/null") != 0) return 1;
  fs::remove_all(single);
  std::vector<Clock::time_point> reports;
  archive::ParallelExtractor extractor(library, archive::ArchiveFormat::Zip);
  extractor.setProgressHandler([&](uint64_t) { reports.push_back(Clock::now()); });
  auto start = Clock::now();
  extractor.extract(platform::ToWide(singlePackage.string()), platform::ToWide((work / "single-out").string()));
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The reports between the first and the last, over the time between them.
  double span = reports.size() > 1 ? std::chrono::duration<double>(reports.back() - reports.front()).count() : 0;
  std::printf("one 150 MB item: %zu progress reports in %.3f s of unpacking (%.3f s in all): %.0f per second "
              "(target >= 10)\n",
              reports.size(), span, seconds, span > 0 ? (reports.size() - 1) / span : 0.0);
  fs::remove_all(work);
  return 0;
}
