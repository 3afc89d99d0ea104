// Loading shared libraries at run time under their Windows names.
//
// A bare name ("7z.dll") is looked for in the program's own folder first, then through the
// dynamic loader's search (never the current directory, unless the environment asks for it); a
// name with a slash is loaded as given. A missing module fails with ERROR_MOD_NOT_FOUND, one
// that exists but cannot be loaded with ERROR_BAD_EXE_FORMAT. Loads are counted.
#pragma once

#include "Platform/Unix/Types.h"

struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef INT_PTR (*FARPROC)();

#define LOAD_LIBRARY_SEARCH_APPLICATION_DIR 0x00000200
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000

HMODULE LoadLibraryW(LPCWSTR fileName);
// The search flags narrow where a bare name is looked for: the program's folder
// (APPLICATION_DIR), the system's library folders (SYSTEM32), or both (DEFAULT_DIRS).
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// "kernel32.dll" gives a stand-in module that exports nothing: callers that look up optional
// Windows functions in it find them absent. Null gives the program itself.
HMODULE GetModuleHandleA(LPCSTR moduleName);
