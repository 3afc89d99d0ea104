/*
 * Upper-cases with std::towupper, either one character carried in the pointer value itself or a
 * NUL-terminated string in place.
 */
#include "Platform/Unix/CharCase.h"

#include <cwctype>

LPWSTR CharUpperW(LPWSTR text) {
  auto value = reinterpret_cast<uintptr_t>(text);
  if (value < 0x10000) {
    return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(std::towupper(static_cast<wint_t>(value))));
  }
  for (LPWSTR p = text; *p != L'\0'; ++p) *p = static_cast<WCHAR>(std::towupper(static_cast<wint_t>(*p)));
  return text;
}
