/*
 * Creates shortcut files and reads their targets through the shell's link object, converting paths
 * between narrow and wide strings. Each call initializes COM on its thread, releases every
 * interface it obtained, and uninitializes only when its own initialization succeeded.
 */
#include "Platform/ShortcutTarget.h"

#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

#include <objbase.h>
#include <shobjidl.h>

#include <vector>

namespace platform {
bool CreateShortcut(const std::string& link, const std::string& target) {
  // S_FALSE, returned when COM is already initialized on this thread, also counts, so the later
  // CoUninitialize balances it; a thread already in another mode gets no uninitialize.
  bool initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  bool saved = false;
  IShellLinkW* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&shellLink)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->SetPath(ToWide(target).c_str())) &&
        SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      saved = SUCCEEDED(file->Save(ToWide(link).c_str(), TRUE));
      file->Release();
    }
    shellLink->Release();
  }
  if (initialized) CoUninitialize();
  return saved;
}

bool ReadShortcutTarget(const std::string& link, std::string& target) {
  std::wstring wide = ToWide(link);
  // An empty converted path is refused before COM is touched.
  if (wide.empty()) return false;
  bool initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  bool read = false;
  IShellLinkW* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&shellLink)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ))) {
        // 32768 characters hold the longest extended-length Windows path and its terminator.
        std::vector<wchar_t> path(32768, L'\0');
        // The target's item list first: it holds every name whole. The stored path may be
        // kept in the ANSI code page only (Wine keeps no other), which loses names outside it.
        PIDLIST_ABSOLUTE items = nullptr;
        if (shellLink->GetIDList(&items) == S_OK && items != nullptr) {
          if (!SHGetPathFromIDListEx(items, path.data(), static_cast<DWORD>(path.size()),
                                     GPFIDL_DEFAULT)) {
            path[0] = L'\0';
          }
          CoTaskMemFree(items);
        }
        // Falls back to the stored raw path when there was no item list or it gave no path.
        if (path[0] == L'\0' &&
            shellLink->GetPath(path.data(), static_cast<int>(path.size()), nullptr,
                               SLGP_RAWPATH) != S_OK) {
          path[0] = L'\0';
        }
        target = ToNarrow(path.data());
        // An empty target counts as a failure even when every call succeeded.
        read = !target.empty();
      }
      file->Release();
    }
    shellLink->Release();
  }
  if (initialized) CoUninitialize();
  return read;
}

}  // namespace platform
