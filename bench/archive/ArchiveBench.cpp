// Extraction speed of the archive layer against the 7-Zip command line (`7z x`) on the same
// package, in the same run: about 200 MB over 2,000 files, half text that compresses and half
// bytes that do not, zipped by `7z a -tzip`. Runs alternate; the ratio of the medians is printed
// (target: at most 1.05).
//
// Usage: ArchiveBench [work folder] [repetitions]
#include "Archive/ArchiveExtractor.h"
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
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  const fs::path source = work / "source";
  const fs::path package = work / "package.zip";
  const fs::path layerOut = work / "out-layer";
  const fs::path toolOut = work / "out-7z";
  fs::remove_all(work);
  fs::create_directories(work);

  std::printf("archive extraction: layer vs 7z x\n");
  uint64_t bytes = makeSource(source);
  if (run("cd '" + source.string() + "' && 7z a -tzip -bd '" + package.string() + "' . > /dev/null") != 0) return 1;
  fs::remove_all(source);
  std::printf("package: %d files, %.1f MB unpacked, %.1f MB zipped\n", kFolders * kFilesPerFolder, bytes / 1e6,
              fs::file_size(package) / 1e6);

  archive::CodecLibrary library(L"7z.dll");
  std::vector<double> layerTimes, toolTimes;
  // One untimed round first warms the page cache and the library.
  for (int round = 0; round <= repetitions; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      bool layer = (round + turn) % 2 == 0;  // alternate which goes first
      const fs::path& out = layer ? layerOut : toolOut;
      fs::remove_all(out);
      ::sync();
      auto start = Clock::now();
      if (layer) {
        archive::ArchiveExtractor extractor(library, archive::ArchiveFormat::Zip);
        extractor.extract(platform::ToWide(package.string()), platform::ToWide(out.string()));
      } else if (run("7z x -y -bd -o'" + out.string() + "' '" + package.string() + "' > /dev/null") != 0) {
        return 1;
      }
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      if (round > 0) (layer ? layerTimes : toolTimes).push_back(seconds);
    }
  }
  fs::remove_all(work);

  double layerMedian = median(layerTimes), toolMedian = median(toolTimes);
  std::printf("layer: median %.3f s, best %.3f s\n", layerMedian, *std::min_element(layerTimes.begin(), layerTimes.end()));
  std::printf("7z x:  median %.3f s, best %.3f s\n", toolMedian, *std::min_element(toolTimes.begin(), toolTimes.end()));
  double ratio = layerMedian / toolMedian;
  std::printf("ratio layer / 7z x (median): %.3f (target <= 1.05)\n", ratio);
  return 0;
}
