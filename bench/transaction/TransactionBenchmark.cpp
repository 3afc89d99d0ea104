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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 7;

std::string Quote(const fs::path& path) { return "\"" + path.string() + "\""; }
int Shell(const std::string& command) { return std::system(command.c_str()); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void SetEnv(const char* name, const fs::path& value) { ::setenv(name, value.c_str(), 1); }

template <class Body>
double Seconds(Body body) {
  auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void StopProducts(const fs::path& home) {
  // The installer ends as soon as it has started the product, which writes its start record a
  // moment later: a product left running would stop the next install at its alert.
  const fs::path launches = home / ".local/share/Zaza Zivezuva/launches.log";
  for (int wait = 0; wait < 3000 && Read(launches).find('\n') == std::string::npos; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::istringstream log(Read(launches));
  for (std::string line; std::getline(log, line);) {
    auto first = line.find('\t');
    auto second = line.find('\t', first + 1);
    if (first != std::string::npos && second != std::string::npos) {
      const std::string pid = line.substr(first + 1, second - first - 1);
      Shell("kill " + pid + " 2>/dev/null");
      // The product holds the instance key until it has ended: the next install must not start
      // before, or it would stop at the running-product alert.
      for (int wait = 0; wait < 3000; ++wait) {
        const std::string state = Read("/proc/" + pid + "/stat");
        if (state.empty() || state.find(") Z") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  fs::remove(launches);
}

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

double InstallOnce(const fs::path& folder, const fs::path& home) {
  fs::remove_all(home / "Zaza Zivezuva");
  fs::remove_all(home / ".config");
  Shell("sync");
  double seconds = Seconds([&] {
    // A run that stops at a box (which nobody answers here) ends as a failure, not a hang.
    if (Shell("cd " + Quote(folder) + " && timeout 900 ./ZazaZivezuvaInstall > /dev/null 2>&1") !=
        0) {
      std::cerr << "installer failed in " << folder << "\n";
      std::exit(1);
    }
  });
  if (!fs::exists(home / "Zaza Zivezuva/Uninstall.xml")) {
    std::cerr << "no installation made by " << folder << "\n";
    std::exit(1);
  }
  StopProducts(home);
  return seconds;
}

}  // namespace

int main() {
  const fs::path work = fs::absolute("transaction-bench");
  fs::remove_all(work);
  fs::create_directories(work / "home");
  fs::create_directories(work / "qml");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_QUICK_BACKEND", "software", 1);
  SetEnv("HOME", work / "home");
  SetEnv("XDG_CONFIG_HOME", work / "home/.config");
  SetEnv("XDG_DATA_HOME", work / "home/.local/share");
  SetEnv("DAZI_ZAR_ADOR", work / "qml/");
  // A temporary folder of its own: another program's instance key (a product some test started)
  // would stop every install here at the running-product alert.
  fs::create_directories(work / "tmp");
  SetEnv("TMPDIR", work / "tmp");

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
  std::ofstream(work / "qml/QuickInstallWndView.qml") << R"(import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    id: root
    objectName: "QuickInstallWndView"
    property bool createshortcuts: false
    signal sigBtnQuickInstallClicked()
    signal sigBtnCustomInstallClicked()
    signal sigBtnQuickCreateDeskIconClicked()
    signal sigOpenAgreementPage()
    onVisibleChanged: if (visible) { createshortcuts = false; sigBtnQuickCreateDeskIconClicked(); sigBtnQuickInstallClicked() }
}
)";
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
