/*
 * Gives the user's default locale name as ASCII, or empty on failure.
 */
#include "Platform/UserLocale.h"

#include "Platform/Windows.h"

namespace platform {

std::string UserLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return std::string();
  std::string narrow;
  // Each character keeps its low seven bits.
  for (const wchar_t* c = name; *c != L'\0'; ++c) narrow += static_cast<char>(*c & 0x7F);
  return narrow;
}

}  // namespace platform
