/*
 * Takes the first non-empty value of LC_ALL, LC_MESSAGES and LANG, drops its codeset and modifier,
 * and swaps underscores for hyphens. "de_DE.UTF-8@euro" gives "de-DE", and C or POSIX gives an
 * empty string.
 */
#include "Platform/UserLocale.h"

#include <cstdlib>

namespace platform {

std::string UserLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string locale(value);
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return std::string();
    for (char& c : locale) c = c == '_' ? '-' : c;
    return locale;
  }
  return std::string();
}

}  // namespace platform
