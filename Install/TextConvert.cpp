/*
 * Converts between code-page text and wide strings in two passes: first ask the platform function
 * how many characters the result needs, then convert into a buffer of exactly that size.
 */
#include "Install/TextConvert.h"

std::wstring ToWideString(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  // The explicit length keeps the terminating NUL out of both the count and the result.
  int length = static_cast<int>(text.size());
  int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  // A count of zero or less means the conversion failed, so the result is empty, as for empty
  // input.
  if (needed <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, &wide[0], needed);
  return wide;
}

std::string ToNarrowString(const std::wstring& text, UINT codePage) {
  if (text.empty()) return std::string();
  int length = static_cast<int>(text.size());
  int needed = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return std::string();
  std::string narrow(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), length, &narrow[0], needed, nullptr, nullptr);
  return narrow;
}
