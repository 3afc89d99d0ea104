/*
 * Converts between narrow strings in the system ANSI code page and wide strings: each conversion
 * first asks the platform for the length, then converts into a buffer that size.
 */
#include "Uninstall/TextConversion.h"

#include <vector>

#include "Platform/Windows.h"

std::wstring ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  int length = static_cast<int>(text.size());
  // With no output buffer the call returns only the needed length, zero on failure.
  int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), length, nullptr, 0);
  if (size <= 0) return std::wstring();
  // The extra zeroed element ends the string, since converting an explicit length writes no NUL.
  std::vector<wchar_t> buffer(static_cast<size_t>(size) + 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), length, buffer.data(), size);
  return std::wstring(buffer.data());
}

std::string ToNarrow(const std::wstring& text) {
  if (text.empty()) return std::string();
  int length = static_cast<int>(text.size());
  int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, buffer.data(), size, nullptr, nullptr);
  return std::string(buffer.data());
}
