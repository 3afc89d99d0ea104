// Code-page conversions. The ANSI and OEM code pages are UTF-8 here; wide strings are wchar_t
// strings, one unit per code point.
#pragma once

#include "Platform/Unix/Types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

UINT GetACP();

// Windows semantics: a length of -1 means "up to and including the terminating NUL"; an output
// capacity of 0 asks for the required size; too small a buffer fails with
// ERROR_INSUFFICIENT_BUFFER; invalid input fails with ERROR_NO_UNICODE_TRANSLATION under the
// strict flag and is replaced otherwise. Code pages other than UTF-8 go through iconv ("CP<n>").
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                        LPWSTR wide, int wideCapacity);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                        LPSTR multiByte, int multiByteCapacity, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar);
