#include "Uninstall/UninstallFlow.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "Framework/InstallContract.h"
#include "Framework/StdoutLine.h"
#include "Platform/TextConvert.h"
#include "Platform/Windows.h"
#include "Uninstall/Removal.h"

namespace {

const wchar_t kCompatibilityKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\"
    L"Persisted";
constexpr REGSAM kCompatibilityAccess = 0x2001F;  // KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY
constexpr UINT kFailureBoxStyle = MB_YESNO | MB_ICONERROR | MB_TASKMODAL;

// The program's own path; empty when it is unknown or does not fit the classic path limit.
bool OwnPath(wchar_t (&path)[MAX_PATH]) {
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return length > 0 && length < MAX_PATH;
}

// Deletes the shortcut whose path the record holds under `valueName`, with the line saying
// whether the path was found. Returns the path.
std::string DeleteRecordedShortcut(const char* valueName, const std::string& subject,
                                   const char* failureLine) {
  std::string link = ReadUserRegistryString(product::kRecordKey, valueName);
  if (link.empty()) {
    PrintLine(failureLine);
    return link;
  }
  PrintLine(subject + " Success! Path: " + link);
  DeleteShortcut(link);
  return link;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool MarkCompatibilityHandled() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, kCompatibilityAccess, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  wchar_t path[MAX_PATH] = {};
  bool written = false;
  // Without its own path the program would name no value at all (the key's default value).
  if (OwnPath(path)) {
    const DWORD handled = 1;
    written = RegSetValueExW(key, path, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&handled),
                             sizeof handled) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return written;
}

std::string ReadUserRegistryString(const std::string& keyPath, const std::string& valueName) {
  std::wstring key = platform::ToWide(keyPath, CP_ACP);
  std::wstring name = platform::ToWide(valueName, CP_ACP);
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &handle) !=
      ERROR_SUCCESS) {
    return std::string();
  }
  std::string result;
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExW(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_SZ) {
    // As many characters as the value has bytes: the zeroed excess terminates a value that
    // was stored without its NUL.
    std::vector<wchar_t> buffer(static_cast<size_t>(size) + 1, L'\0');
    DWORD bytes = size;
    if (RegQueryValueExW(handle, name.c_str(), nullptr, &type,
                         reinterpret_cast<LPBYTE>(buffer.data()), &bytes) == ERROR_SUCCESS &&
        type == REG_SZ) {
      result = platform::ToNarrow(buffer.data(), CP_ACP);
    }
  }
  RegCloseKey(handle);
  return result;
}

bool IsRootOrBlank(const std::string& installDir) {
  const char* blanks = " \t\r\n";
  size_t first = installDir.find_first_not_of(blanks);
  if (first == std::string::npos) return true;
  std::string dir = installDir.substr(first, installDir.find_last_not_of(blanks) - first + 1);
  while (!dir.empty() && IsSeparator(dir.back())) dir.pop_back();
  if (dir.empty()) return true;  // "/" or "\"
  if (dir.size() == 2 && dir[1] == ':') return true;  // "C:" or "C:\"
  if (dir.size() >= 2 && IsSeparator(dir[0]) && IsSeparator(dir[1])) {
    // "\\server\share" is the root of a share.
    size_t separators = 0;
    for (size_t i = 2; i < dir.size(); ++i) separators += IsSeparator(dir[i]) ? 1 : 0;
    return separators <= 1;
  }
  return false;
}

void RunUninstall() {
  std::string installDir =
      ReadUserRegistryString(product::kRecordKey, product::kInstallDirValue);
  if (installDir.empty()) {
    PrintLine("Get Install Dir Failed!");
    return;
  }
  if (IsRootOrBlank(installDir)) {
    PrintLine("Install Dir \"" + installDir + "\" is a root or blank, refused.");
    PrintLine("Get Install Dir Failed!");
    return;
  }
  PrintLine("Get Install Dir Success! Dir: " + installDir);

  if (!RemoveListedContent(installDir)) {
    // The answer changes nothing: the user closes the product and runs the uninstaller again.
    MessageBoxA(nullptr, "Zaza Zivezuva is running. Please turn off and try again!",
                "Installed Failed", kFailureBoxStyle);
    PrintLine("Delete Install Dir Failed!");
    return;
  }
  std::remove((installDir + platform::kPathSeparator + product::kUninstallListName).c_str());

  DeleteRecordedShortcut(product::kDesktopLinkValue, "Get Desktop Link Path",
                         "Get Desktop Link Path Failed!");
  // "Link Link" as the uninstaller has always written it: scripts match the line.
  std::string startMenuLink =
      DeleteRecordedShortcut(product::kStartMenuLinkValue, "Get Start Menu Link Path",
                             "Get Start Menu Link Link Path Failed!");
  // The uninstaller's own start-menu shortcut lies beside the product's; its path is not
  // recorded, and it would be left pointing at nothing.
  size_t separator = startMenuLink.find_last_of("/\\");
  if (separator != std::string::npos) {
    DeleteShortcut(startMenuLink.substr(0, separator + 1) + product::kUninstallLinkName);
  }
  SHDeleteKeyA(HKEY_CURRENT_USER, product::kRecordKey);
  // "Sucess" as the uninstaller has always written it: scripts match the line.
  PrintLine("Delete Install Dir Sucess!");
  ScheduleSelfDelete();
}

void DeleteShortcut(const std::string& path) { DeleteFileW(platform::ToWide(path, CP_ACP).c_str()); }

uint32_t ScheduleSelfDelete() {
  wchar_t self[MAX_PATH] = {};
  if (!OwnPath(self)) return 0;
  wchar_t interpreter[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableW(L"COMSPEC", interpreter, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  length = GetShortPathNameW(self, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  // Quoted: where no short form exists the path keeps its blanks.
  wchar_t commandLine[2 * MAX_PATH + 32] = {};
  std::swprintf(commandLine, sizeof commandLine / sizeof commandLine[0], L"\"%ls\" /c del \"%ls\"",
                interpreter, self);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      nullptr, &startup, &process)) {
    return GetLastError();
  }
  // The interpreter waits at idle priority while this program, at high priority, ends and
  // releases its file.
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  SetFileAttributesW(self, FILE_ATTRIBUTE_NORMAL);
  SetPriorityClass(process.hProcess, IDLE_PRIORITY_CLASS);
  ResumeThread(process.hThread);
  return 0;
}
