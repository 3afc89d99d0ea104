#include "Uninstall/UninstallFlow.h"

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <vector>

#include "Install/InstallJournal.h"
#include "Platform/DirectoryRemoval.h"
#include "Platform/ShortcutTarget.h"
#include "Platform/Windows.h"
#include "Framework/InstallContract.h"
#include "Framework/StdoutLine.h"
#include "Uninstall/Removal.h"
#include "Platform/TextConvert.h"
#include "Uninstall/UninstallTexts.h"

namespace {

const wchar_t kCompatibilityKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Compatibility Assistant\\"
    L"Persisted";
constexpr REGSAM kCompatibilityAccess = 0x2001F;  // KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY
constexpr UINT kRunningBoxStyle = MB_YESNO | MB_ICONERROR | MB_TASKMODAL;
// Qt's native name of the shared memory under the key "ZazaZivezuva": a fixed prefix, the key's
// letters and the SHA-1 of the key in hex.
const wchar_t kInstanceSegment[] =
    L"qipc_sharedmemory_ZazaZivezuva0a3def698889e4479599de581be34bc5251ceadf";
// The variables that hand the paths of the self-deletion to the command interpreter.
const wchar_t kSelfDeleteProgram[] = L"ZAZA_UNINSTALL_PROGRAM";
const wchar_t kSelfDeleteFolder[] = L"ZAZA_UNINSTALL_FOLDER";
using product::kStartMenuFolderName;
const char* const kListName = product::kUninstallListName;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The program's own path (wide; no classic path limit).
std::wstring OwnPathWide() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::wstring();
    if (length < buffer.size() - 1) return std::wstring(buffer.data(), length);
    if (buffer.size() >= 32768) return std::wstring();
    buffer.resize(buffer.size() * 2);
  }
}

std::string ParentOf(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return std::string();
  return path.substr(0, separator == 0 ? 1 : separator);
}

std::string NameOf(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Any entry by that name, even one that is no file to read: the list reader then refuses it.
bool EntryExists(const std::string& path) {
  return GetFileAttributesW(platform::ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Whether `path` lies inside `folder`: some folder on its way up is `folder` itself, compared
// as the platform compares paths (by identity).
bool LiesIn(const std::string& path, const std::string& folder) {
  for (std::string up = ParentOf(path); !up.empty(); up = ParentOf(up)) {
    if (platform::SameDirectory(up, folder)) return true;
    if (up.size() <= 3) break;  // "/", "C:\"
  }
  return false;
}

// Deletes the shortcut whose path the record holds under `valueName` when it points into
// `folder`, with the line saying whether the path was found. Returns the path.
std::string DeleteRecordedShortcut(const char* valueName, const std::string& subject,
                                   const char* failureLine, const std::string& folder) {
  std::string link = ReadUserRegistryString(product::kRecordKey, valueName);
  if (link.empty()) {
    PrintLine(failureLine);
    return link;
  }
  PrintLine(subject + " Success! Path: " + link);
  std::string target;
  if (platform::ReadShortcutTarget(link, target) && LiesIn(target, folder)) {
    DeleteShortcut(link);
  } else if (EntryExists(link)) {
    PrintLine("Shortcut " + link + " does not point into " + folder + ", kept.");
  }
  return link;
}

// The platform's message box with texts from the language table (UTF-8).
int ShowBox(const std::string& text, UINT style,
            const std::string& caption = UninstallText("uninstall_title")) {
  return MessageBoxW(nullptr, platform::ToWide(text).c_str(), platform::ToWide(caption).c_str(),
                     style);
}

// A failure told to the user: a box, or under /S a line on standard error.
void Tell(const UninstallOptions& options, const std::string& sentence, const std::string& detail) {
  std::string text = detail.empty() ? sentence : sentence + "\n" + detail;
  if (options.silent) {
    std::cerr << text << std::endl;
  } else {
    ShowBox(text, MB_OK | MB_ICONERROR);
  }
}

// Removes `folder` when it is empty.
void RemoveEmptyFolder(const std::string& folder) {
  if (!folder.empty()) RemoveDirectoryW(platform::ToWide(folder).c_str());
}

std::string ReasonFor(const RemovalOutcome& outcome, const std::string& folder) {
  const std::string& item = outcome.item;
  switch (outcome.problem) {
    case RemovalProblem::kListUnreadable: return UninstallText("uninstall_list_missing");
    case RemovalProblem::kListTooLarge: return UninstallText("uninstall_list_too_large");
    case RemovalProblem::kRefusedEntry: return UninstallText("uninstall_refused_entry", item);
    case RemovalProblem::kInUse: return UninstallText("uninstall_in_use", item);
    case RemovalProblem::kTooLong: return UninstallText("uninstall_too_long", item);
    case RemovalProblem::kOtherFileSystem: return UninstallText("uninstall_other_fs", item);
    default:
      return UninstallText("uninstall_not_removed", item.empty() ? folder : item,
                           std::to_string(outcome.code));
  }
}

// Finishes what an interrupted installation into `folder` left: its rollback comes before any
// removal. False when a rollback was needed and failed.
bool FinishInterruptedInstallation(const std::string& folder) {
  if (folder.empty()) return true;
  std::vector<std::string> lines;
  bool failed = false;
  try {
    failed = InstallJournal::recover(std::filesystem::u8path(folder), &lines) ==
             InstallJournal::Recovery::Failed;
  } catch (const std::exception& error) {
    lines.push_back(std::string("Rolling back an interrupted installation failed: ") + error.what());
    failed = true;
  }
  for (const std::string& line : lines) PrintLine(line);
  return !failed;
}

void RemoveCompatibilityMark(const std::wstring& ownPath) {
  HKEY key = nullptr;
  if (ownPath.empty() ||
      RegOpenKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, kCompatibilityAccess, &key) !=
          ERROR_SUCCESS) {
    return;
  }
  RegDeleteValueW(key, ownPath.c_str());
  RegCloseKey(key);
}

// The start-menu folder the installer made goes with its last shortcut.
void RemoveEmptyStartMenuFolder(const std::string& startMenuLink) {
  std::string folder = ParentOf(startMenuLink);
  if (NameOf(folder) == kStartMenuFolderName) RemoveEmptyFolder(folder);
}

}  // namespace

UninstallOptions ParseUninstallArguments(const std::vector<std::string>& arguments) {
  UninstallOptions options;
  for (const std::string& argument : arguments) {
    if (argument == "/S" || argument == "/s") options.silent = true;
  }
  return options;
}

bool MarkCompatibilityHandled() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kCompatibilityKey, 0, kCompatibilityAccess, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  bool written = false;
  std::wstring path = OwnPathWide();
  // Without its own path the program would name no value at all (the key's default value).
  if (!path.empty()) {
    const DWORD handled = 1;
    written = RegSetValueExW(key, path.c_str(), 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&handled), sizeof handled) ==
              ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return written;
}

std::string ReadUserRegistryString(const std::string& keyPath, const std::string& valueName) {
  std::wstring key = platform::ToWide(keyPath);
  std::wstring name = platform::ToWide(valueName);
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
      result = platform::ToNarrow(buffer.data());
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

bool ProductIsRunning() {
  HANDLE segment = OpenFileMappingW(FILE_MAP_READ, FALSE, kInstanceSegment);
  if (segment == nullptr) return false;
  CloseHandle(segment);
  return true;
}

int RunUninstall(const UninstallOptions& options) {
  const std::wstring ownPath = OwnPathWide();
  // Paths are UTF-8 throughout: a folder named outside the ANSI code page is reached too.
  const std::string ownFolder = ParentOf(platform::ToNarrow(ownPath));
  const std::string recorded = ReadUserRegistryString(product::kRecordKey, product::kInstallDirValue);

  // The installation this program belongs to: its own folder, when that holds a list.
  std::string installDir;
  if (!ownFolder.empty() && !IsRootOrBlank(ownFolder) &&
      EntryExists(ownFolder + platform::kPathSeparator + kListName)) {
    installDir = ownFolder;
  } else if (recorded.empty()) {
    PrintLine("Get Install Dir Failed!");
    Tell(options, UninstallText("uninstall_not_found"), std::string());
    return kUninstallNothingFound;
  } else if (IsRootOrBlank(recorded)) {
    PrintLine("Install Dir \"" + recorded + "\" is a root or blank, refused.");
    PrintLine("Get Install Dir Failed!");
    Tell(options, UninstallText("uninstall_not_found"), recorded);
    return kUninstallNothingFound;
  } else {
    installDir = recorded;
  }
  PrintLine("Get Install Dir Success! Dir: " + installDir);
  // The record, its shortcuts and the start-menu folder belong to this installation only when
  // the record names this very folder.
  const bool recordIsOurs = !recorded.empty() && (recorded == installDir ||
                                                  platform::SameDirectory(recorded, installDir));

  if (ProductIsRunning()) {
    PrintLine("Zaza Zivezuva is running, nothing removed.");
    if (options.silent) {
      std::cerr << UninstallText("uninstall_running") << std::endl;
    } else {
      // The answer changes nothing: the user closes the product and runs the uninstaller again.
      ShowBox(UninstallText("uninstall_running"), kRunningBoxStyle, "Installed Failed");
    }
    PrintLine("Delete Install Dir Failed!");
    return kUninstallProductRunning;
  }

  if (!options.silent &&
      ShowBox(UninstallText("uninstall_confirm", installDir),
              MB_YESNO | MB_ICONQUESTION) != IDYES) {
    PrintLine("Uninstall declined, nothing removed.");
    return kUninstallDeclined;
  }

  // An installation that was interrupted is rolled back before anything is removed.
  const bool installDirRolledBack = FinishInterruptedInstallation(installDir);
  if (!installDirRolledBack ||
      (ownFolder != installDir && !FinishInterruptedInstallation(ownFolder))) {
    PrintLine("Delete Install Dir Failed!");
    Tell(options, UninstallText("uninstall_failed"),
         UninstallText("uninstall_rollback_failed",
                       installDirRolledBack ? ownFolder : installDir));
    return kUninstallFailed;
  }

  RemovalOutcome outcome;
  if (!RemoveListedContent(installDir, &outcome)) {
    PrintLine("Delete Install Dir Failed!");
    Tell(options, UninstallText("uninstall_failed"), ReasonFor(outcome, installDir));
    return kUninstallFailed;
  }
  DeleteFileW(platform::ToWide(installDir + platform::kPathSeparator + kListName).c_str());

  if (recordIsOurs) {
    DeleteRecordedShortcut(product::kDesktopLinkValue, "Get Desktop Link Path",
                           "Get Desktop Link Path Failed!", installDir);
    // "Link Link" as the uninstaller has always written it: scripts match the line.
    std::string startMenuLink =
        DeleteRecordedShortcut(product::kStartMenuLinkValue, "Get Start Menu Link Path",
                               "Get Start Menu Link Link Path Failed!", installDir);
    // The uninstaller's own start-menu shortcut lies beside the product's; its path is not
    // recorded, and it would be left pointing at nothing.
    std::string uninstallLink = ParentOf(startMenuLink);
    std::string target;
    if (!uninstallLink.empty()) {
      uninstallLink += startMenuLink[uninstallLink.size()];
      uninstallLink += product::kUninstallLinkName;
      if (platform::ReadShortcutTarget(uninstallLink, target) && LiesIn(target, installDir)) {
        DeleteShortcut(uninstallLink);
      }
      RemoveEmptyStartMenuFolder(startMenuLink);
    }
    SHDeleteKeyA(HKEY_CURRENT_USER, product::kRecordKey);
    RemoveCompatibilityMark(ownPath);
  } else {
    PrintLine("The install record names another folder (" + recorded + "): kept.");
  }
  // "Sucess" as the uninstaller has always written it: scripts and tests match the line.
  PrintLine("Delete Install Dir Sucess!");
  if (!options.silent) ShowBox(UninstallText("uninstall_done"), MB_OK | MB_ICONINFORMATION);

  // The program file last: where a running program may delete its own file, it does; where not,
  // the command interpreter does it after the program has ended. The installation folder goes
  // with it when nothing else is left in it.
  if (DeleteFileW(ownPath.c_str())) {
    RemoveEmptyFolder(ownFolder);
    if (ownFolder != installDir) RemoveEmptyFolder(installDir);
  } else {
    if (ownFolder != installDir) RemoveEmptyFolder(installDir);
    ScheduleSelfDelete(ownFolder);
  }
  return kUninstallRemoved;
}

void DeleteShortcut(const std::string& path) { DeleteFileW(platform::ToWide(path).c_str()); }

uint32_t ScheduleSelfDelete(const std::string& folder) {
  std::wstring self = OwnPathWide();
  if (self.empty()) return 0;
  wchar_t interpreter[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableW(L"COMSPEC", interpreter, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  std::vector<wchar_t> shortPath(self.size() + 1);
  length = GetShortPathNameW(self.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  if (length == 0 || length >= shortPath.size()) return 0;
  std::wstring program(shortPath.data(), length);
  std::wstring dir = platform::ToWide(folder);
  // The paths reach the interpreter through its environment, expanded once where it reads the
  // line: a '%' in a folder name is then taken as it is, never as a variable to expand. Quoted:
  // where no short form exists the path keeps its blanks. The folder goes only when empty
  // (rmdir without /s).
  SetEnvironmentVariableW(kSelfDeleteProgram, program.c_str());
  std::wstring commandLine = L"\"" + std::wstring(interpreter) + L"\" /c del \"%" +
                             kSelfDeleteProgram + L"%\"";
  if (!dir.empty()) {
    SetEnvironmentVariableW(kSelfDeleteFolder, dir.c_str());
    commandLine += L" & rmdir \"%" + std::wstring(kSelfDeleteFolder) + L"%\"";
  }
  // The interpreter starts outside the folder, which it could not remove while inside it.
  std::wstring outside = platform::ToWide(ParentOf(folder));

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                      nullptr, outside.empty() ? nullptr : outside.c_str(), &startup, &process)) {
    return GetLastError();
  }
  // The interpreter waits at idle priority while this program, at high priority, ends and
  // releases its file.
  SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
  SetFileAttributesW(program.c_str(), FILE_ATTRIBUTE_NORMAL);
  SetPriorityClass(process.hProcess, IDLE_PRIORITY_CLASS);
  ResumeThread(process.hThread);
  return 0;
}
