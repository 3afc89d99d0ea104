// The user's locale name, for programs that choose their language without a toolkit.
#pragma once

#include <string>

namespace platform {

// "zh-TW", "en-US", ...: Windows' user default locale name; elsewhere the locale the
// environment names for messages (LC_ALL, LC_MESSAGES, LANG), "zh_TW.UTF-8" given as "zh-TW".
// Empty when none is set.
std::string UserLocaleName();

}  // namespace platform
