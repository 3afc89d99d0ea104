// Feeds arbitrary bytes to the archive layer as an archive and extracts it into a scratch
// folder. The first byte picks the format. Aborts when anything appears beside the output
// folder: hostile item paths must never leave it.
#include "Archive/ArchiveException.h"
#include "Archive/ArchiveExtractor.h"
#include "Archive/ArchiveInfo.h"
#include "Archive/CodecLibrary.h"
#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const archive::ArchiveFormat* const kFormats[] = {&archive::ArchiveFormat::Zip, &archive::ArchiveFormat::Tar,
                                                  &archive::ArchiveFormat::SevenZip,
                                                  &archive::ArchiveFormat::GZip};

// jail/a/b/c holds the input and out/; "..", "../..", "../../.." all stay inside jail/.
struct Workspace {
  Workspace() : library(L"7z.dll") {
    jail = fs::temp_directory_path() / ("zaza-archive-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(jail);
    work = jail / "a" / "b" / "c";
    fs::create_directories(work);
    input = work / "input";
    output = work / "out";
  }
  ~Workspace() { fs::remove_all(jail); }

  void clearOutput() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(output, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(output, ignored);
  }

  // Everything under jail/ must be the input, the output folder, or inside it.
  void checkContained() const {
    for (auto it = fs::recursive_directory_iterator(jail); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path& path = it->path();
      if (path == jail / "a" || path == jail / "a" / "b" || path == work || path == input || path == output) continue;
      if (path.native().compare(0, output.native().size() + 1, output.native() + "/") == 0) {
        if (fs::is_symlink(it->symlink_status())) {
          std::fprintf(stderr, "symbolic link written: %s\n", path.c_str());
          std::abort();
        }
        continue;
      }
      std::fprintf(stderr, "written outside the output folder: %s\n", path.c_str());
      std::abort();
    }
  }

  fs::path jail, work, input, output;
  archive::CodecLibrary library;
};

Workspace& workspace() {
  static Workspace* instance = new Workspace;
  static const bool cleanUp = (std::atexit([] { delete instance; }), true);
  (void)cleanUp;
  return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Workspace& space = workspace();
  {
    std::ofstream out(space.input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const archive::ArchiveFormat& format = *kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  try {
    archive::ArchiveInfo info(space.library, platform::ToWide(space.input.string()), format);
    info.unpackedSize();
  } catch (const archive::ArchiveException&) {
  }
  try {
    archive::ArchiveExtractor extractor(space.library, format);
    extractor.extract(platform::ToWide(space.input.string()), platform::ToWide(space.output.string()));
  } catch (const archive::ArchiveException&) {
    // Rejected archives are the common case.
  }
  space.checkContained();
  space.clearOutput();
  return 0;
}
