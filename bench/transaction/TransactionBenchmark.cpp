// What the installation's journal costs, each figure against its peer in the same run, on a
// package of 200 MiB over 2,000 files:
//  1. a whole-process quick install by the installer, against the same installer built without
//     its journal (a build option used by this benchmark only);
//  2. the rollback of the fully unpacked package, against `rm -rf` of the same tree.
// Rounds alternate between the sides (and which goes first); medians are compared.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Install/InstallJournal.h"
#include "Install/ZlibHelper.h"
#include "bench/Support/InstallerRuns.h"

namespace fs = std::filesystem;
using bench::InstallOnce;
using bench::Median;
using bench::Quote;
using bench::Seconds;
using bench::Shell;

namespace {

constexpr int kRounds = 7;

// A folder the installer runs from: the program, the codec library and Resources/ beside it.
fs::path ProgramFolder(const fs::path& work, const char* name, const fs::path& program,
                       const fs::path& package) {
  const fs::path stage = ZAZA_STAGE_DIR;
  fs::path folder = work / name;
  fs::create_directories(folder / "Resources");
  fs::copy_file(program, folder / "ZazaZivezuvaInstall");
  fs::create_symlink(fs::canonical(stage / "7z.dll"), folder / "7z.dll");
  fs::create_directory_symlink(stage / "Resources/QML", folder / "Resources/QML");
  fs::create_directory_symlink(stage / "Resources/Locale", folder / "Resources/Locale");
  fs::create_symlink(package, folder / "Resources/Zaza Zivezuva.zip");
  return folder;
}

}  // namespace

int main() {
  const fs::path work = fs::absolute("transaction-bench");
  fs::remove_all(work);
  bench::UseBenchEnvironment(work);

  std::cout << "generating a 200 MiB package over 2,000 files..." << std::endl;
  const fs::path package = work / "package.zip";
  if (Shell(Quote(MAKE_PACKAGE_CONTENT) + " " + Quote(work / "content") + " " +
            Quote(PRODUCT_PATH) + " 200 2000 > /dev/null") != 0 ||
      Shell(Quote(PACKAGE_TOOL) + " --uninstaller " + Quote(UNINSTALL_PATH) + " " +
            Quote(work / "content") + " " + Quote(package) + " > /dev/null") != 0) {
    std::cerr << "cannot make the package\n";
    return 1;
  }
  fs::remove_all(work / "content");

  // 1. The installer with its journal against the installer without it.
  const fs::path with = ProgramFolder(work, "with", INSTALLER_PATH, package);
  const fs::path without = ProgramFolder(work, "without", INSTALLER_NO_JOURNAL_PATH, package);
  std::vector<double> journalled, plain;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      journalled.push_back(InstallOnce(with, work / "home"));
      plain.push_back(InstallOnce(without, work / "home"));
    } else {
      plain.push_back(InstallOnce(without, work / "home"));
      journalled.push_back(InstallOnce(with, work / "home"));
    }
  }
  std::printf("quick install: with journal %.3f s, without %.3f s (medians of %d)\n",
              Median(journalled), Median(plain), kRounds);
  std::printf("ratio with journal / without: %.3f (target at most 1.05)\n",
              Median(journalled) / Median(plain));

  // 2. Rollback of the unpacked package against rm -rf of the same tree.
  fs::current_path(work);
  std::vector<double> rollback, removal;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path target = work / "rollback" / "Zaza Zivezuva";
    fs::remove_all(work / "rollback");
    fs::create_directories(work / "rollback");
    InstallJournal journal;
    if (!journal.begin(target, fs::path())) {
      std::cerr << journal.failure() << "\n";
      return 1;
    }
    {
      // The unpacker names every item on standard output: kept out of the figures' output.
      std::fflush(stdout);
      const int saved = dup(STDOUT_FILENO);
      const int discard = open("/dev/null", O_WRONLY);
      dup2(discard, STDOUT_FILENO);
      {
        ZlibHelper helper(package.string(), target.string());
        helper.changeRecorder = &journal;
        helper.unzip();
      }
      std::fflush(stdout);
      dup2(saved, STDOUT_FILENO);
      close(discard);
      close(saved);
    }
    const fs::path copy = work / "removal" / "Zaza Zivezuva";
    fs::remove_all(work / "removal");
    Shell("7z x -y -bd -bso0 -o" + Quote(copy) + " " + Quote(package));
    Shell("sync");
    auto rollBack = [&] {
      rollback.push_back(Seconds([&] { journal.rollBack(); }));
      if (fs::exists(target)) {
        std::cerr << "the rollback left " << target << "\n";
        std::exit(1);
      }
    };
    auto remove = [&] { removal.push_back(Seconds([&] { Shell("rm -rf " + Quote(copy)); })); };
    if (round % 2 == 0) {
      rollBack();
      remove();
    } else {
      remove();
      rollBack();
    }
  }
  std::printf("removal of the unpacked package: rollback %.3f s, rm -rf %.3f s (medians of %d)\n",
              Median(rollback), Median(removal), kRounds);
  std::printf("ratio rollback / rm -rf: %.3f (target at most 1.5)\n",
              Median(rollback) / Median(removal));

  fs::current_path(work.parent_path());
  fs::remove_all(work);
  return 0;
}
