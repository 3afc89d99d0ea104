#include "Install/RegistryValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <vector>

#include "Framework/InstallContract.h"
#include "Framework/StdoutLine.h"
#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

namespace {

const char kCurrentUser[] = "HKEY_CURRENT_USER\\";
const char kLocalMachine[] = "HKEY_LOCAL_MACHINE\\";

// The hive and the key below it; false for a path that names no hive we write to.
bool SplitKeyPath(const std::string& keyPath, HKEY& hive, std::wstring& subKey) {
  auto startsWith = [&keyPath](const char* prefix, size_t length) {
    return keyPath.compare(0, length, prefix) == 0;
  };
  size_t length;
  if (startsWith(kCurrentUser, sizeof kCurrentUser - 1)) {
    hive = HKEY_CURRENT_USER;
    length = sizeof kCurrentUser - 1;
  } else if (startsWith(kLocalMachine, sizeof kLocalMachine - 1)) {
    hive = HKEY_LOCAL_MACHINE;
    length = sizeof kLocalMachine - 1;
  } else {
    return false;
  }
  subKey = platform::ToWide(keyPath.substr(length));
  return true;
}

// Replaces a link left at `link` (a shell link or symbolic link), never anything else.
void RemoveOldLink(const QString& link) {
  QFileInfo existing(link);
  if (existing.isSymLink() || existing.isShortcut()) QFile::remove(link);
}

bool MakeLink(const std::string& target, const QString& link) {
  RemoveOldLink(link);
  return QFile(QString::fromStdString(target)).link(link);
}

}  // namespace

bool ReadRegistryValue(const std::string& keyPath, const std::string& name, std::string& out) {
  out.clear();
  HKEY hive;
  std::wstring subKey;
  if (!SplitKeyPath(keyPath, hive, subKey)) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(hive, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;

  std::wstring valueName = platform::ToWide(name);
  DWORD type = 0;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size);
  if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(buffer.data()), &size);
    // A value stored without its terminating NUL is read whole.
    if (status == ERROR_SUCCESS) out = platform::ToNarrow(buffer.data());
  }
  RegCloseKey(key);
  return !out.empty();
}

bool WriteRegistryValue(const std::string& keyPath, const std::string& name,
                        const std::string& value) {
  HKEY hive;
  std::wstring subKey;
  if (!SplitKeyPath(keyPath, hive, subKey)) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(hive, subKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  std::wstring valueName = platform::ToWide(name);
  std::wstring data = platform::ToWide(value);
  LSTATUS status = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(data.c_str()),
                                  static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

std::string DesktopShortcutPath() {
  return (QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/" +
          product::kProductLinkName)
      .toStdString();
}

std::string StartMenuShortcutPath(const std::string& linkName) {
  return (QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + "/" +
          product::kStartMenuFolderName + "/" + QString::fromStdString(linkName))
      .toStdString();
}

bool CreateDesktopShortcut(const std::string& target, std::string& link) {
  QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  // A fresh account may have no desktop folder yet.
  QDir().mkpath(desktop);
  QString path = desktop + "/" + product::kProductLinkName;
  link = path.toStdString();
  return MakeLink(target, path);
}

bool CreateStartMenuShortcut(const std::string& target, const std::string& linkName,
                             std::string& link) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + "/" +
                   product::kStartMenuFolderName + "/";
  QDir().mkpath(folder);
  QString path = folder + QString::fromStdString(linkName);
  link = path.toStdString();
  return MakeLink(target, path);
}

bool LaunchProduct(const std::string& exe, const std::string& dir) {
  wchar_t program[MAX_PATH] = {};
  wchar_t directory[MAX_PATH] = {};
  // The conversion includes the terminating NUL and fails when it does not fit.
  if (MultiByteToWideChar(CP_UTF8, 0, exe.c_str(), -1, program, MAX_PATH) == 0 ||
      MultiByteToWideChar(CP_UTF8, 0, dir.c_str(), -1, directory, MAX_PATH) == 0) {
    PrintLine("Launch skipped, path too long:" + exe);
    return false;
  }
  // The program is named as the application, so a folder with blanks never makes a shorter
  // prefix ("C:\Program.exe", a planted "Zaza") a candidate; quoted, the command line gives the
  // program the same path as its first argument.
  std::wstring line = std::wstring(L"\"") + program + L"\"";
  std::vector<wchar_t> commandLine(line.begin(), line.end());
  commandLine.push_back(L'\0');
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, directory, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}
