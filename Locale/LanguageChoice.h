// Which language the windows speak: the system locale's language matched against the supported
// codes.
#pragma once

#include <string>
#include <vector>

// The supported codes, in the order they are tried.
const std::vector<std::string>& SupportedLanguageCodes();

constexpr const char* kDefaultLanguageCode = "EN-US";

// The language part of a locale name ("zh_TW" -> "ZH"): the name in upper case split at '_';
// exactly two parts give the first one, anything else "EN".
std::string LanguageFromLocaleName(const std::string& localeName);

// The first supported code containing `systemLanguage`, or the default code.
std::string ChooseLanguageCode(const std::string& systemLanguage);

// The system locale's language (QLocale) and the code chosen for it.
std::string GetSystemLanguage();
std::string ChooseLanguageCode();
