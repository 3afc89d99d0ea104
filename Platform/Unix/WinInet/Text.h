// Conversions between the wide strings of the WinINet calls and the UTF-8 bytes on the wire.
#pragma once

#include <string>

namespace platform::inet {

std::string ToUtf8(const wchar_t* text, size_t length);
inline std::string ToUtf8(const std::wstring& text) { return ToUtf8(text.data(), text.size()); }
// Malformed bytes become U+FFFD.
std::wstring FromUtf8(const std::string& text);

bool EqualsIgnoreCase(const std::string& a, const std::string& b);
// HTTP token characters (header names, methods).
bool IsToken(const std::string& text);

}  // namespace platform::inet
