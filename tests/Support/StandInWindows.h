// Stand-in window documents for running the real installer in tests: the names, properties and
// signals its controllers use, none of the looks, and a timer that acts as the user would.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// The build's stage/ folder: the installer program, "7z.dll" and Resources/ (set by CTest).
inline std::filesystem::path StageDir() { return std::filesystem::path(std::getenv("ZAZA_STAGE_DIR")); }

// A JavaScript string literal for a UTF-8 text.
inline std::string JsString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The quick-install window; `actions` run 100 ms after it is shown (clicks, as JavaScript),
// `handlers` are further QML lines of the window.
inline std::string QuickWindowDocument(const std::string& actions, const std::string& handlers = "") {
  return R"(import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    id: root
    objectName: "QuickInstallWndView"
    width: 240; height: 120
    property bool createshortcuts: true
    signal sigBtnQuickInstallClicked()
    signal sigBtnCustomInstallClicked()
    signal sigBtnQuickCreateDeskIconClicked()
    signal sigOpenAgreementPage()
)" + handlers + R"(    Timer {
        interval: 100; running: root.visible
        onTriggered: { )" + actions + R"( }
    }
}
)";
}

// What the stand-in custom-install window does once it is shown.
struct CustomWindowPlay {
  // With `install`, types this folder into the field and clicks install; otherwise the window
  // only shows itself.
  std::string installDir;
  bool install = true;
  // Clicks install again each time the window leaves its installing state (a user who tries
  // again after a failure); otherwise once each time it is shown.
  bool installAgainWhenIdle = false;
  // Closes the window once the progress reaches this ratio (a user closing it while it
  // installs); below 0 never.
  double closeAt = -1;
};

// The custom-install window. It logs its installing state with the shortcut choice, the folder
// field, the final folder shown under it and every progress value.
inline std::string CustomWindowDocument(const CustomWindowPlay& play) {
  std::string closing;
  if (play.closeAt >= 0) {
    closing = "            if (!root.closed && value >= " + std::to_string(play.closeAt) +
              ") { root.closed = true; root.close() }\n";
  }
  std::string timer;
  if (play.install) {
    timer = std::string("    Timer {\n        interval: 100; running: root.visible") +
            (play.installAgainWhenIdle ? " && !root.installing" : "") +
            "\n        onTriggered: { root.install_dir = " + JsString(play.installDir) +
            "; root.sigBtnInstallClicked() }\n    }\n";
  }
  return R"(import QtQuick 2.15
import QtQuick.Window 2.15
Window {
    id: root
    objectName: "CustomInstalWndView"
    width: 240; height: 120
    property string install_dir: ""
    property string install_target: ""
    property bool createshortcuts: true
    property bool btn_be_enabled: true
    property bool installing: false
    property bool closed: false
    signal sigBtnInstallClicked()
    signal sigBtnSelectInstallDir()
    signal sigOpenAgreementPage()
    signal sigBtnCustomCreateDeskIconClicked()
    onInstallingChanged: console.log("installing " + installing + " createshortcuts " + createshortcuts)
    onInstall_dirChanged: console.log("install_dir " + install_dir)
    onInstall_targetChanged: console.log("install_target " + install_target)
    Item {
        objectName: "progress_bar"
        property real value: 0
        onValueChanged: {
            console.log("progress " + value)
)" + closing + R"(        }
    }
    Text { objectName: "text_process" }
    Rectangle { objectName: "btn_install" }
)" + timer + R"(}
)";
}

}  // namespace testsupport
