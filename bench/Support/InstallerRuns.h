// Whole-process runs of the installer for the benchmarks: an isolated home, a stand-in quick
// window that installs at once, one timed quick install with its checks, the product it started
// stopped before the next round.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Framework/InstallContract.h"

namespace bench {

namespace fs = std::filesystem;

inline std::string Quote(const fs::path& path) { return "\"" + path.string() + "\""; }

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void Write(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline void SetEnv(const char* name, const fs::path& value) { ::setenv(name, value.c_str(), 1); }

template <class Body>
double Seconds(Body body) {
  auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The quick-install window without its looks: it installs, without shortcuts, once shown.
inline const char kInstallAtOnceDocument[] = R"(import QtQuick 2.15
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

// Runs the installer programs that follow in `work`: the offscreen platform, a home and a
// temporary folder there (another program's instance key must not look like a running product),
// the window documents from work/qml/, where the quick window installs at once.
inline void UseBenchEnvironment(const fs::path& work) {
  fs::create_directories(work / "home");
  fs::create_directories(work / "qml");
  fs::create_directories(work / "tmp");
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("QT_QUICK_BACKEND", "software", 1);
  SetEnv("HOME", work / "home");
  SetEnv("XDG_CONFIG_HOME", work / "home/.config");
  SetEnv("XDG_DATA_HOME", work / "home/.local/share");
  SetEnv("DAZI_ZAR_ADOR", work / "qml/");
  SetEnv("TMPDIR", work / "tmp");
  Write(work / "qml/QuickInstallWndView.qml", kInstallAtOnceDocument);
}

// Stops the product an install started (its pid is in the product's start log) and waits until
// it has ended: it holds the instance key, and the next install would stop at the
// running-product alert.
inline void StopProducts(const fs::path& home) {
  // The installer ends as soon as it has started the product, which writes its start record a
  // moment later.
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
      for (int wait = 0; wait < 3000; ++wait) {
        const std::string state = Read("/proc/" + pid + "/stat");
        if (state.empty() || state.find(") Z") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
  }
  fs::remove(launches);
}

// One timed quick install by the installer in `folder` into the default folder below `home`,
// from an empty home; ends the benchmark when it fails or installs nothing.
inline double InstallOnce(const fs::path& folder, const fs::path& home) {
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
  // Every package holds the product program; not every one an uninstall list (the install
  // benchmark's is zipped by 7z from generated content).
  if (!fs::exists(home / "Zaza Zivezuva" / product::kProgramFileName)) {
    std::cerr << "no installation made by " << folder << "\n";
    std::exit(1);
  }
  StopProducts(home);
  return seconds;
}

}  // namespace bench
