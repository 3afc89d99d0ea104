// Two figures of the installer, each against a peer measured in the same run:
//  1. a whole-process quick install of a generated package, against `7z x` of the same package
//     (target: at most 0.85, the installer's fixed cost included: it unpacks on every core);
//  2. the time to the installer's first shown window, against a bare QML window program showing
//     the same window (the installer's own first document), so that the figure is the installer's
//     own start-up cost; the bare program's empty window is printed for reference.
// Rounds alternate between the sides; medians are compared. This machine's disk and CPU are
// shared, so there are enough rounds for a median to stand.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/Support/InstallerRuns.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::Median;
using bench::Quote;
using bench::Read;
using bench::Shell;
using bench::Write;

namespace {

constexpr int kInstallRounds = 9;
constexpr int kWindowRounds = 15;

double Best(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

double SecondsOf(const std::string& command) {
  auto start = Clock::now();
  if (Shell(command) != 0) {
    std::cerr << "failed: " << command << "\n";
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long long EpochMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Alternates whole-process quick installs from the current folder with `7z x` of its package.
void InstallRounds(const fs::path& stage, const fs::path& work, int rounds,
                   std::vector<double>& installer, std::vector<double>& sevenZip) {
  const fs::path package = fs::current_path() / "Resources/Zaza Zivezuva.zip";
  for (int round = 0; round < rounds; ++round) {
    installer.push_back(bench::InstallOnce(fs::current_path(), work / "home"));
    fs::remove_all(work / "x");
    Shell("sync");
    sevenZip.push_back(
        SecondsOf("7z x -y -bd -bso0 -o" + Quote(work / "x") + " " + Quote(package)));
  }
}

// The document with a hook that logs the first frame and quits, first in the search path.
std::string WithFirstFrameHook(std::string document) {
  auto end = document.rfind('}');
  // The root's closing brace stands on a line of its own in both documents.
  document.insert(end,
                  "    onFrameSwapped: { console.log(\"FIRST_FRAME \" + Date.now()); Qt.quit() }\n");
  return document;
}

// Milliseconds from the start of `command` to the first frame it logs.
double FirstFrameMilliseconds(const std::string& command, const fs::path& output) {
  long long start = EpochMilliseconds();
  Shell(command + " > " + Quote(output) + " 2>&1");
  std::string text = Read(output);
  auto at = text.find("FIRST_FRAME ");
  if (at == std::string::npos) {
    std::cerr << "no frame logged by: " << command << "\n" << text << "\n";
    std::exit(1);
  }
  return static_cast<double>(std::stoll(text.substr(at + 12)) - start);
}

}  // namespace

int main() {
  const fs::path stage = ZAZA_STAGE_DIR;
  const fs::path work = fs::absolute("install-bench");
  fs::remove_all(work);
  fs::create_directories(work / "run/Resources");
  bench::UseBenchEnvironment(work);
  fs::create_directory_symlink(stage / "Resources/QML", work / "run/Resources/QML");
  fs::create_directory_symlink(stage / "Resources/Locale", work / "run/Resources/Locale");
  fs::current_path(work / "run");
  // The installer reads the Resources beside its program: a copy of it in each folder it runs in.
  auto placeInstaller = [&stage](const fs::path& folder) {
    fs::copy_file(stage / "ZazaZivezuvaInstall", folder / "ZazaZivezuvaInstall");
    fs::create_symlink(stage / "7z.dll", folder / "7z.dll");
  };
  placeInstaller(work / "run");

  // A package of the product's shape, larger than the stage one so the unpacking dominates.
  std::cout << "generating a 200 MiB package over 2,000 files..." << std::endl;
  fs::path package = work / "run/Resources/Zaza Zivezuva.zip";
  Shell(Quote(MAKE_PACKAGE_CONTENT) + " " + Quote(work / "content") + " " + Quote(PRODUCT_PATH) +
        " 200 2000");
  fs::copy_file(UNINSTALL_PATH, work / "content/Uninstall.exe");
  Shell("cd " + Quote(work / "content") + " && 7z a -tzip -mx=1 -bd -bso0 " + Quote(package) +
        " .");

  // 1. Whole-process quick install against 7z x.
  std::vector<double> installer, sevenZip;
  InstallRounds(stage, work, kInstallRounds, installer, sevenZip);
  double installRatio = Median(installer) / Median(sevenZip);
  std::printf("quick install: installer %.3f s, 7z x %.3f s (medians of %d)\n", Median(installer),
              Median(sevenZip), kInstallRounds);
  std::printf("ratio installer / 7z x: %.2f (target at most 0.85)\n", installRatio);
  // The best rounds show the cost of the work itself, without the disk's and neighbours' noise.
  std::printf("best rounds: installer %.3f s, 7z x %.3f s, ratio %.2f\n", Best(installer),
              Best(sevenZip), Best(installer) / Best(sevenZip));

  // The same on a 2 MiB package: what the installer costs beyond unpacking (start, windows,
  // shortcuts, registry, product start, exit), the part no package size changes.
  fs::create_directories(work / "small/Resources");
  fs::create_directory_symlink(stage / "Resources/QML", work / "small/Resources/QML");
  fs::create_directory_symlink(stage / "Resources/Locale", work / "small/Resources/Locale");
  placeInstaller(work / "small");
  Shell(Quote(MAKE_PACKAGE_CONTENT) + " " + Quote(work / "small-content") + " " +
        Quote(PRODUCT_PATH) + " 1 20 > /dev/null");
  fs::copy_file(UNINSTALL_PATH, work / "small-content/Uninstall.exe");
  Shell("cd " + Quote(work / "small-content") + " && 7z a -tzip -mx=1 -bd -bso0 " +
        Quote(work / "small/Resources/Zaza Zivezuva.zip") + " .");
  fs::current_path(work / "small");
  std::vector<double> smallInstaller, smallSevenZip;
  InstallRounds(stage, work, kInstallRounds, smallInstaller, smallSevenZip);
  fs::current_path(work / "run");
  std::printf("fixed cost, 2 MiB package: installer %.0f ms, 7z x %.0f ms (medians);"
              " the installer's own %.0f ms are %.0f%% of 7z x on the large package\n",
              Median(smallInstaller) * 1000, Median(smallSevenZip) * 1000,
              (Median(smallInstaller) - Median(smallSevenZip)) * 1000,
              100 * (Median(smallInstaller) - Median(smallSevenZip)) / Median(sevenZip));

  // 2. Time to the first shown window against a bare QML window program.
  Write(work / "qml/QuickInstallWndView.qml",
        WithFirstFrameHook(Read(stage / "Resources/QML/QuickInstallWndView.qml")));
  fs::create_directory_symlink(stage / "Resources/QML/common", work / "qml/common");
  fs::create_directory_symlink(stage / "Resources/QML/images", work / "qml/images");
  Write(work / "bare.qml", WithFirstFrameHook(R"(import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    width: 720; height: 460; visible: true; color: "#14121f"
}
)"));
  // For the breakdown: the bare program showing the installer's own first document.
  std::string document = Read(work / "qml/QuickInstallWndView.qml");
  document.replace(document.find("objectName: \"QuickInstallWndView\""), 33,
                   "objectName: \"QuickInstallWndView\"; visible: true");
  Write(work / "qml/Shown.qml", document);

  std::vector<double> shown, bare, bareWithDocument;
  for (int round = 0; round < kWindowRounds; ++round) {
    shown.push_back(
        FirstFrameMilliseconds(Quote(work / "run/ZazaZivezuvaInstall"), work / "s.txt"));
    bareWithDocument.push_back(FirstFrameMilliseconds(
        Quote(BARE_WINDOW_PATH) + " " + Quote(work / "qml/Shown.qml"), work / "d.txt"));
    bare.push_back(FirstFrameMilliseconds(Quote(BARE_WINDOW_PATH) + " " + Quote(work / "bare.qml"),
                                          work / "b.txt"));
  }
  double shownRatio = Median(shown) / Median(bareWithDocument);
  std::printf("first window: installer %.0f ms, bare QML window program showing the same window"
              " %.0f ms (medians of %d)\n",
              Median(shown), Median(bareWithDocument), kWindowRounds);
  std::printf("ratio installer / bare program, same window: %.2f (target at most 1.5)\n",
              shownRatio);
  std::printf("for reference: the bare program showing an empty window takes %.0f ms;"
              " installer / that: %.2f\n",
              Median(bare), Median(shown) / Median(bare));

  Shell("pkill -f " + Quote(work.string() + "/") + " 2>/dev/null");
  fs::current_path(work.parent_path());
  fs::remove_all(work);
  return 0;
}
