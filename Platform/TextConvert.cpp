/*
 * Converts between narrow and wide text with two calls to each Win32 conversion function: the
 * first, given no buffer, returns the output length, and the second fills a string sized to
 * exactly that length, so no terminator is added.
 */
#include "Platform/TextConvert.h"

namespace platform {

std::wstring ToWide(std::string_view text, UINT codePage) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  // Zero or less means the text does not convert in this code page, so the result is empty.
  if (needed <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::string ToNarrow(std::wstring_view text, UINT codePage) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string narrow(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

std::wstring ToWide(const char* text, UINT codePage) {
  return text == nullptr ? std::wstring() : ToWide(std::string_view(text), codePage);
}

std::string ToNarrow(const wchar_t* text, UINT codePage) {
  return text == nullptr ? std::string() : ToNarrow(std::wstring_view(text), codePage);
}

}  // namespace platform
