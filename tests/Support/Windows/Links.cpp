// Junctions through the reparse-point control code, as the system's "mklink /J" makes them, and
// symbolic links through CreateSymbolicLinkW. Wine makes neither (tests/WineQuirks.h): there the
// link is made on the host, which Wine shows as a link (a folder link as a reparse point).
#include "tests/Support/Links.h"

#include <windows.h>
#include <winioctl.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/Support/Polling.h"
#include "tests/WineQuirks.h"

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// The mount-point form of the reparse data (REPARSE_DATA_BUFFER with MountPointReparseBuffer).
struct MountPointReparseData {
  DWORD tag;
  WORD dataLength;  // bytes after the first eight
  WORD reserved;
  WORD substituteNameOffset;  // bytes into pathBuffer
  WORD substituteNameLength;  // bytes, without the terminating NUL
  WORD printNameOffset;
  WORD printNameLength;
  WCHAR pathBuffer[1];
};
constexpr size_t kMountPointHeader = offsetof(MountPointReparseData, pathBuffer);
constexpr size_t kReparseHeader = offsetof(MountPointReparseData, substituteNameOffset);

std::error_code LastError() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

// The full path without the long-path prefix: what a junction names after "\??\".
std::wstring FullPath(const fs::path& path) {
  std::wstring wide = path.wstring();
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), size, &full[0], nullptr));
  if (full.compare(0, 4, L"\\\\?\\") == 0) full.erase(0, 4);
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  return full;
}

std::wstring Utf8ToWide(const char* text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(size > 0 ? size : 1), L'\0');
  if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text, -1, &wide[0], size);
  wide.resize(wide.size() - 1);
  return wide;
}

// The host's name of a Windows path ("/home/.../drive_c/..."), from Wine's own export.
std::wstring HostPath(const fs::path& path) {
  typedef char*(CDECL * UnixName)(LPCWSTR);
  auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return std::wstring();
  char* name = unixName(FullPath(path).c_str());
  if (name == nullptr) return std::wstring();
  std::wstring wide = Utf8ToWide(name);
  HeapFree(GetProcessHeap(), 0, name);
  return wide;
}

// The Windows name of a host path (Z:\bin\ln), from Wine's own export.
std::wstring WindowsPathOfHost(const char* hostPath) {
  typedef WCHAR*(CDECL * DosName)(const char*);
  auto dosName = reinterpret_cast<DosName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (dosName == nullptr) return std::wstring();
  WCHAR* name = dosName(hostPath);
  if (name == nullptr) return std::wstring();
  std::wstring path(name);
  HeapFree(GetProcessHeap(), 0, name);
  return path;
}

// Starts a host program (Wine runs it beside itself, and neither waits for it nor reports its
// exit status: what it makes tells).
std::error_code StartHostProgram(const char* program, std::wstring arguments) {
  std::wstring path = WindowsPathOfHost(program);
  if (path.empty()) return std::make_error_code(std::errc::operation_not_supported);
  std::wstring command = L"\"" + path + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return LastError();
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return std::error_code();
}

bool Exists(const fs::path& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(FullPath(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// A link made by the host's own "ln -s".
std::error_code MakeHostLink(const fs::path& at, const fs::path& target) {
  std::wstring hostAt = HostPath(at);
  std::wstring hostTarget = HostPath(target);
  if (hostAt.empty() || hostTarget.empty()) {
    return std::make_error_code(std::errc::operation_not_supported);
  }
  std::error_code error =
      StartHostProgram("/bin/ln", L"-s -n -- " + Quoted(hostTarget) + L" " + Quoted(hostAt));
  if (error) return error;
  bool made = WaitFor([&at] { return Exists(at); }, std::chrono::seconds(60));
  return made ? std::error_code() : std::make_error_code(std::errc::no_link);
}

}  // namespace

std::error_code MakeLink(const fs::path& at, const fs::path& target, bool directory) {
  DWORD flags = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE (developer mode)
  if (directory) flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  if (!CreateSymbolicLinkW(FullPath(at).c_str(), FullPath(target).c_str(), flags)) {
    return LastError();
  }
  if (GetFileAttributesW(FullPath(at).c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (winequirks::LinksAreMadeOnlyByTheHost()) return MakeHostLink(at, target);
    return std::make_error_code(std::errc::no_link);
  }
  return std::error_code();
}

std::error_code MakeJunction(const fs::path& at, const fs::path& target) {
  const std::wstring folder = FullPath(at);
  const std::wstring substitute = L"\\??\\" + FullPath(target);
  const std::wstring print = FullPath(target);
  if (!CreateDirectoryW(folder.c_str(), nullptr)) return LastError();

  const size_t names = (substitute.size() + 1 + print.size() + 1) * sizeof(WCHAR);
  std::vector<unsigned char> buffer(kMountPointHeader + names);
  auto* data = reinterpret_cast<MountPointReparseData*>(buffer.data());
  data->tag = IO_REPARSE_TAG_MOUNT_POINT;
  data->dataLength = static_cast<WORD>(buffer.size() - kReparseHeader);
  data->substituteNameOffset = 0;
  data->substituteNameLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
  data->printNameOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(WCHAR));
  data->printNameLength = static_cast<WORD>(print.size() * sizeof(WCHAR));
  auto* names8 = reinterpret_cast<unsigned char*>(buffer.data() + kMountPointHeader);
  std::memcpy(names8, substitute.c_str(), (substitute.size() + 1) * sizeof(WCHAR));
  std::memcpy(names8 + data->printNameOffset, print.c_str(), (print.size() + 1) * sizeof(WCHAR));

  HANDLE handle = CreateFileW(folder.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    std::error_code error = LastError();
    RemoveDirectoryW(folder.c_str());
    return error;
  }
  DWORD returned = 0;
  BOOL set = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                             static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
  std::error_code error = set ? std::error_code() : LastError();
  CloseHandle(handle);
  if (set) return error;
  RemoveDirectoryW(folder.c_str());
  if (winequirks::LinksAreMadeOnlyByTheHost()) return MakeHostLink(at, target);
  return error;
}

// Natively a thread swapping by rename and fresh junctions. Under Wine a rename moves what a link
// names rather than the link: the host's shell swaps instead, told to stop by a file.
struct LinkSwapper::State {
  std::atomic<bool> running{false};
  std::atomic<bool> done{false};
  std::thread thread;
  fs::path hostFiles;  // the host shell's script and signal files
};

LinkSwapper::LinkSwapper(std::vector<fs::path> folders, fs::path movedTo, fs::path target)
    : state_(std::make_unique<State>()) {
  if (winequirks::LinksAreMadeOnlyByTheHost()) {
    state_->hostFiles = movedTo / "swapper";
    fs::create_directories(state_->hostFiles);
    std::ofstream script(state_->hostFiles / "swap.sh", std::ios::binary);
    // Arguments: the signal folder, the folder for moved ones, the target, then the folders.
    script << "signals=$1; moved=$2; target=$3; shift 3\n"
              "touch \"$signals/running\"\n"
              "while [ ! -e \"$signals/stop\" ]; do\n"
              "  i=0\n"
              "  for folder in \"$@\"; do\n"
              "    i=$((i+1))\n"
              "    mv -T \"$folder\" \"$moved/moved$i\" 2>/dev/null && ln -s \"$target\" \"$folder\"\n"
              "  done\n"
              "done\n"
              // Its links go with it: Wine's runtime would clean up through them.
              "for folder in \"$@\"; do [ -L \"$folder\" ] && rm -f \"$folder\"; done\n"
              "touch \"$signals/stopped\"\n";
    script.close();
    std::wstring arguments = Quoted(HostPath(state_->hostFiles / "swap.sh")) + L" " +
                             Quoted(HostPath(state_->hostFiles)) + L" " +
                             Quoted(HostPath(movedTo)) + L" " + Quoted(HostPath(target));
    for (const fs::path& folder : folders) arguments += L" " + Quoted(HostPath(folder));
    if (!StartHostProgram("/bin/sh", arguments)) state_->running = true;
    return;
  }
  state_->thread = std::thread([state = state_.get(), folders, movedTo, target] {
    state->running = true;
    while (!state->done) {
      for (size_t i = 0; i < folders.size() && !state->done; ++i) {
        fs::path moved = movedTo / ("moved" + std::to_string(i));
        if (MoveFileExW(FullPath(folders[i]).c_str(), FullPath(moved).c_str(), 0)) {
          MakeJunction(folders[i], target);
        }
      }
    }
  });
}

LinkSwapper::~LinkSwapper() { stop(); }

bool LinkSwapper::started() {
  if (!state_->hostFiles.empty()) {
    return state_->running &&
           WaitFor([this] { return Exists(state_->hostFiles / "running"); },
                   std::chrono::seconds(60));
  }
  while (!state_->running) std::this_thread::yield();
  return true;
}

void LinkSwapper::stop() {
  if (!state_->hostFiles.empty()) {
    if (state_->running && !state_->done) {
      std::ofstream(state_->hostFiles / "stop").put('\n');
      WaitFor([this] { return Exists(state_->hostFiles / "stopped"); }, std::chrono::seconds(120));
    }
    state_->done = true;
    return;
  }
  state_->done = true;
  if (state_->thread.joinable()) state_->thread.join();
}

}  // namespace testsupport
