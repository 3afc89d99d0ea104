/*
 * Looks up the uninstaller's sentences in a tab-separated language table compiled into the
 * program. Table parses it once into language code, key and text. UninstallLanguage picks a column
 * from the user's locale. UninstallTextIn looks a key up in that column, then in English, then
 * falls back to the key itself, and fills in the markers.
 */
#include "Uninstall/UninstallTexts.h"

#include <map>
#include <vector>

#include "Platform/UserLocale.h"

extern const char kLanguageTable[];

namespace {

const char kDefaultLanguage[] = "EN-US";

// Keeps empty pieces: "a\t\tb" gives three parts, and "" gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// language code -> key -> text
const std::map<std::string, std::map<std::string, std::string>>& Table() {
  // Built once on first use. The first line names the language code of each column, and every
  // later line starts with its key. Empty cells are left out, so a lookup falls back to English
  // for them.
  static const auto table = [] {
    std::map<std::string, std::map<std::string, std::string>> result;
    std::vector<std::string> lines = Split(kLanguageTable, '\n');
    if (lines.empty()) return result;
    std::vector<std::string> codes = Split(lines[0], '\t');
    for (size_t i = 1; i < lines.size(); ++i) {
      std::string line = lines[i];
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::string> cells = Split(line, '\t');
      for (size_t column = 1; column < cells.size() && column < codes.size(); ++column) {
        if (!cells[column].empty()) result[codes[column]][cells[0]] = cells[column];
      }
    }
    return result;
  }();
  return table;
}

std::string Upper(std::string text) {
  for (char& c : text) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

void Replace(std::string& text, const std::string& marker, const std::string& value) {
  size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), value);
}

}  // namespace

std::string UninstallLanguage() {
  std::string locale = Upper(platform::UserLocaleName());
  // The language part before "-" or "_": "ZH-TW" gives "ZH", while "DE" stays whole.
  std::string language = locale.substr(0, locale.find_first_of("-_"));
  if (language.empty()) return kDefaultLanguage;
  // The exact code first ("PT-BR"), then the first column of the same language.
  for (const auto& column : Table()) {
    if (column.first == locale) return column.first;
  }
  // The map is sorted, so for "ZH-HK" with no such column this picks the alphabetically first
  // "ZH-" code.
  for (const auto& column : Table()) {
    if (column.first.compare(0, language.size() + 1, language + "-") == 0) return column.first;
  }
  return kDefaultLanguage;
}

std::string UninstallTextIn(const std::string& language, const std::string& key,
                            const std::string& first, const std::string& second) {
  std::string text;
  for (const std::string& code : {language, std::string(kDefaultLanguage)}) {
    auto column = Table().find(code);
    if (column == Table().end()) continue;
    auto cell = column->second.find(key);
    if (cell != column->second.end()) {
      text = cell->second;
      break;
    }
  }
  // A key missing from both columns is shown as the key itself.
  if (text.empty()) text = key;
  // Only the first occurrence of each marker is replaced.
  Replace(text, "%1", first);
  Replace(text, "%2", second);
  return text;
}

std::string UninstallText(const std::string& key, const std::string& first,
                          const std::string& second) {
  return UninstallTextIn(UninstallLanguage(), key, first, second);
}
