// The one conversion pair between narrow and wide text, through the platform's code-page
// functions. Empty in, empty out; text that does not convert gives an empty result. The whole
// length is converted, embedded NULs included.
#pragma once

#include <string>
#include <string_view>

#include "Platform/Windows.h"

namespace platform {

std::wstring ToWide(std::string_view text, UINT codePage = CP_UTF8);
std::string ToNarrow(std::wstring_view text, UINT codePage = CP_UTF8);
// NUL-terminated text as the Windows calls hand it over; a null pointer is empty text.
std::wstring ToWide(const char* text, UINT codePage = CP_UTF8);
std::string ToNarrow(const wchar_t* text, UINT codePage = CP_UTF8);

}  // namespace platform
