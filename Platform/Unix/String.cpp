/*
 * Character counts by strlen and wcslen, with a null pointer counting as empty.
 */
#include "Platform/Unix/String.h"

#include <cstring>
#include <cwchar>

int lstrlenA(LPCSTR text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }

int lstrlenW(LPCWSTR text) { return text != nullptr ? static_cast<int>(std::wcslen(text)) : 0; }
