// The window texts: one column per language, one row per key ("zuvuririzerive.tsv").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Locale/LanguageIndex.h"

class MultiLanguageTable {
 public:
  // Longest line read, in characters; a longer line is read up to this length and ends loading.
  static constexpr size_t kMaxLineLength = 5119;

  // Reads the header (language codes after the first cell) and the rows (key, then one text per
  // column). Cells are split at runs of tabs, so empty cells vanish. False when the file cannot
  // be opened.
  bool Load(const std::string& path);

  // The text for `key` in the first column whose language index equals `languageIndex`; empty
  // when there is no such column or no text there.
  std::string GetText(int languageIndex, const std::string& key) const;

 private:
  std::vector<LanguageIndex> columns;
  // key -> column position -> text (UTF-8)
  std::map<std::string, std::map<size_t, std::string>> rows;
};
