// Running the real uninstaller from an installation folder, and the installation record it
// reads, for the run and round-trip tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Framework/InstallContract.h"
#include "tests/Support/Command.h"
#include "Platform/TextConvert.h"
#include "Platform/Windows.h"
#include "tests/Support/Files.h"
#include "tests/Support/Lines.h"
#include "tests/Support/TempDir.h"
#include "Uninstall/UninstallFlow.h"

namespace uninstalltest {

namespace fs = std::filesystem;
using testsupport::SplitLines;

struct RunResult {
  int status = -1;
  std::vector<std::string> lines;  // standard output
  std::string errors;              // standard error
};

inline void DeleteInstallRecord() { SHDeleteKeyA(HKEY_CURRENT_USER, product::kRecordKey); }

inline bool InstallRecordExists() {
  const std::wstring record = platform::ToWide(product::kRecordKey);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, record.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

// Writes one value of the record as the installer does (from UTF-8); `withNul` false leaves the
// string's terminating NUL out.
inline void WriteRecordValue(const std::string& name, const std::string& value,
                             DWORD type = REG_SZ, bool withNul = true) {
  const std::wstring record = platform::ToWide(product::kRecordKey);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, record.c_str(), 0, nullptr,
                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  std::wstring wide = platform::ToWide(value);
  DWORD bytes = static_cast<DWORD>((wide.size() + (withNul ? 1 : 0)) * sizeof(wchar_t));
  RegSetValueExW(key, platform::ToWide(name).c_str(), 0, type,
                 reinterpret_cast<const BYTE*>(wide.c_str()), bytes);
  RegCloseKey(key);
}

// Runs a program from `folder` as a user's shortcut does, its output captured. The uninstaller
// asks before it removes anything: "/S" runs it without the question.
inline RunResult RunProgram(const fs::path& program, const fs::path& folder,
                            const fs::path& scratch, const std::string& arguments = "/S",
                            const std::string& environment = std::string()) {
  // Files of their own for every run: under Wine a helper process the first run started (the
  // desktop process, when the failure box looked for a display) may still hold the first ones.
  static int runs = 0;
  ++runs;
  fs::path out = scratch / ("stdout-" + std::to_string(runs) + ".txt");
  fs::path err = scratch / ("stderr-" + std::to_string(runs) + ".txt");
  // Paths in UTF-8, as the command runner takes the line.
  std::string command = "cd \"" + folder.u8string() + "\" && " + environment + "\"" +
                        program.u8string() + "\" " + arguments + " > \"" + out.u8string() +
                        "\" 2> \"" + err.u8string() + "\"";
  RunResult result;
  result.status = testsupport::RunShellCommand(command.c_str());
  // Text-mode output: "\r\n" line ends on Windows.
  result.lines = SplitLines(testsupport::ReadTextFile(out));
  result.errors = testsupport::ReadTextFile(err);
  return result;
}

// Whether a running program can delete its own file here (Linux); on Windows the command
// interpreter deletes it after the program has ended.
inline bool RunningProgramDeletesItself() { return fs::path::preferred_separator == '/'; }

}  // namespace uninstalltest
