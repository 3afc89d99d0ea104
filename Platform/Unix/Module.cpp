/*
 * Emulates Windows module loading over dlopen, dlsym and dlclose, turning each outcome into a
 * Windows last-error code. LoadLibraryExW converts the wide name to a native path and picks the
 * folders a bare name may come from. It then hands the chosen path to Open, which is the only
 * caller of dlopen. A private byte's address serves as the kernel32 module: GetModuleHandleA
 * returns it, GetProcAddress finds nothing in it, and FreeLibrary accepts it without touching the
 * loader.
 */
#include "Platform/Unix/Module.h"
#include "Platform/Unix/FileSupport.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Stands for "kernel32.dll", which has no exports here.
char kernelStandIn;

HMODULE KernelStandIn() { return reinterpret_cast<HMODULE>(&kernelStandIn); }

std::string ProgramFolder() {
  char buffer[4096];
  // readlink does not NUL-terminate, so the returned length bounds the string. The folder keeps
  // its trailing slash so a name can be appended directly: /opt/app/run gives /opt/app/.
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Exists(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0;
}

HMODULE Open(const std::string& path) {
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    ::dlerror();  // clears the loader's message; the error code says it all
    // A bare name searched by the loader exists only if it was found.
    bool found = path.find('/') != std::string::npos && Exists(path);
    // A path with a slash that exists but will not load, such as a file in the wrong format, gives
    // ERROR_BAD_EXE_FORMAT.
    SetLastError(found ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<HMODULE>(module);
}

}  // namespace

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags) {
  std::string native;
  if (!platform::NativePath(fileName, native)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (native.find('/') != std::string::npos) return Open(native);
  // No search flag means both places. With APPLICATION_DIR alone, only the program folder is
  // tried, and an absent file fails with ERROR_MOD_NOT_FOUND. With SYSTEM32 alone, the program
  // folder is skipped and dlopen does the searching.
  bool anyDirectory = (flags & (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) == 0;
  bool programFolder = anyDirectory ||
                       (flags & (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
  bool systemFolders = anyDirectory ||
                       (flags & (LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
  if (programFolder) {
    std::string candidate = ProgramFolder() + native;
    if (Exists(candidate)) return Open(candidate);
  }
  if (systemFolders) return Open(native);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HMODULE LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE module) {
  if (module == KernelStandIn()) return TRUE;
  if (module == nullptr || ::dlclose(module) != 0) {
    ::dlerror();
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  if (module == nullptr || procName == nullptr) {
    SetLastError(module == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (module == KernelStandIn()) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  ::dlerror();
  void* symbol = ::dlsym(module, procName);
  if (symbol == nullptr) {
    ::dlerror();
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC procedure;
  // Copying the bytes converts the object pointer into a function pointer without a cast between
  // the two pointer kinds.
  std::memcpy(&procedure, &symbol, sizeof procedure);
  return procedure;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName == nullptr) {
    void* self = ::dlopen(nullptr, RTLD_LAZY);
    if (self != nullptr) ::dlclose(self);  // no load of its own: Windows does not count here
    return static_cast<HMODULE>(self);
  }
  if (::strcasecmp(moduleName, "kernel32.dll") == 0 || ::strcasecmp(moduleName, "kernel32") == 0) {
    return KernelStandIn();
  }
  // RTLD_NOLOAD only finds a library that is already loaded. The dlclose below drops the count
  // this dlopen just added, so the handle comes back without a load of its own.
  void* module = ::dlopen(moduleName, RTLD_LAZY | RTLD_NOLOAD);
  if (module == nullptr) {
    ::dlerror();
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ::dlclose(module);
  return static_cast<HMODULE>(module);
}
