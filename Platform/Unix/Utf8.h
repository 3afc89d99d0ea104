// Wide strings and native (UTF-8) file-system strings, for the Unix implementation only.
#pragma once

#include <string>

#include "Platform/Unix/Nls.h"

namespace platform {

inline std::string ToUtf8(const wchar_t* text, size_t length) {
  if (text == nullptr || length == 0) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr,
                                 nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr,
                        nullptr);
  }
  return out;
}

inline std::string ToUtf8(const wchar_t* text) {
  return text == nullptr ? std::string() : ToUtf8(text, std::char_traits<wchar_t>::length(text));
}

inline std::wstring FromUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  }
  return out;
}

// Copies text into a caller's buffer the way the Windows "get string" calls do: the length
// without the NUL when it fits, otherwise the size needed including the NUL.
inline DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = L'\0';
  return static_cast<DWORD>(text.size());
}

}  // namespace platform
