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

}  // namespace testsupport
