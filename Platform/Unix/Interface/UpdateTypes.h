// The Windows names the Update library's interface uses, for systems without the SDK: what a
// program linking the library needs, and nothing of the platform layer's other emulated names.
// Installed beside HttpManager.h. Inside the build Platform/Unix/Types.h and WinInet.h repeat
// these declarations; both compile together, so they cannot drift apart.
#pragma once

#include <cstdint>

typedef unsigned char BYTE;
typedef uint32_t DWORD;
typedef wchar_t WCHAR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef DWORD* LPDWORD;
typedef LPVOID HINTERNET;

// The calling thread's last-error value, as the library leaves it: after an operation returned
// 0, a WinINet number (ERROR_INTERNET_*, 12000 and above) or a system one tells why.
DWORD GetLastError();
void SetLastError(DWORD code);
