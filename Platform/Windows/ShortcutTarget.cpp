#include "Platform/ShortcutTarget.h"

#include "Platform/Windows.h"

#include <objbase.h>
#include <shobjidl.h>

namespace platform {
namespace {

std::wstring Wide(const std::string& text) {
  int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], size);
  wide.resize(static_cast<size_t>(size) - 1);
  return wide;
}

}  // namespace

bool CreateShortcut(const std::string& link, const std::string& target) {
  bool initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  bool saved = false;
  IShellLinkW* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&shellLink)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->SetPath(Wide(target).c_str())) &&
        SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      saved = SUCCEEDED(file->Save(Wide(link).c_str(), TRUE));
      file->Release();
    }
    shellLink->Release();
  }
  if (initialized) CoUninitialize();
  return saved;
}

bool ReadShortcutTarget(const std::string& link, std::string& target) {
  std::wstring wide = Wide(link);
  if (wide.empty()) return false;
  bool initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  bool read = false;
  IShellLinkW* shellLink = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&shellLink)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t path[32768] = {};
      if (SUCCEEDED(file->Load(wide.c_str(), STGM_READ)) &&
          shellLink->GetPath(path, 32768, nullptr, SLGP_RAWPATH) == S_OK && path[0] != L'\0') {
        int length = WideCharToMultiByte(CP_ACP, 0, path, -1, nullptr, 0, nullptr, nullptr);
        if (length > 0) {
          std::string narrow(static_cast<size_t>(length), '\0');
          WideCharToMultiByte(CP_ACP, 0, path, -1, &narrow[0], length, nullptr, nullptr);
          narrow.resize(static_cast<size_t>(length) - 1);
          target = narrow;
          read = true;
        }
      }
      file->Release();
    }
    shellLink->Release();
  }
  if (initialized) CoUninitialize();
  return read;
}

}  // namespace platform
