/*
 * Takes the language part of a locale name and picks the first supported code containing it,
 * falling back to the default.
 */
#include "Locale/LanguageChoice.h"

#include "Locale/TextUtil.h"

const std::vector<std::string>& SupportedLanguageCodes() {
  static const std::vector<std::string> codes = {
      "ZH-TW", "EN-US", "ID-ID", "VI-VN", "TH-TH", "FIL-PH", "MS-MY",
      "UR-PK", "AR-AE", "PT-BR", "ES-ES", "HI-IN", "TR-TR"};
  return codes;
}

std::string LanguageFromLocaleName(const std::string& localeName) {
  const std::string name = AsciiUpper(localeName);
  const std::string::size_type underscore = name.find('_');
  // Exactly one underscore is required: "zh_TW" gives "ZH", while "en" or "sr_Latn_RS" gives "EN".
  if (underscore == std::string::npos || name.find('_', underscore + 1) != std::string::npos) {
    return "EN";
  }
  return name.substr(0, underscore);
}

std::string ChooseLanguageCode(const std::string& systemLanguage) {
  for (const std::string& code : SupportedLanguageCodes()) {
    // A substring match: "EN" finds "EN-US", but an empty language matches the first code,
    // "ZH-TW".
    if (code.find(systemLanguage) != std::string::npos) return code;
  }
  return kDefaultLanguageCode;
}
