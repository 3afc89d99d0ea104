#include "Locale/MultiLanguageTable.h"

#include <fstream>

#include "Locale/TextUtil.h"

namespace {

// Splits at tabs the way strtok does: runs of tabs are one separator, empty cells vanish.
std::vector<std::string> SplitCells(const std::string& line) {
  std::vector<std::string> cells;
  std::string::size_type start = line.find_first_not_of('\t');
  while (start != std::string::npos) {
    std::string::size_type end = line.find('\t', start);
    cells.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? end : line.find_first_not_of('\t', end);
  }
  return cells;
}

}  // namespace

bool MultiLanguageTable::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;

  bool header = true;
  std::string line;
  while (std::getline(file, line)) {
    StripCarriageReturn(line);
    const bool overLong = line.size() > kMaxLineLength;
    if (overLong) line.resize(kMaxLineLength);

    std::vector<std::string> cells = SplitCells(line);
    if (header) {
      // The first cell (with a byte order mark, if any) names nothing.
      for (size_t i = 1; i < cells.size(); ++i) columns.emplace_back(cells[i]);
      header = false;
    } else if (cells.size() >= 2) {
      auto& texts = rows[cells[0]];
      // Texts beyond the header's columns have no language and are dropped.
      for (size_t k = 0; k + 1 < cells.size() && k < columns.size(); ++k) {
        texts[k] = cells[k + 1];
      }
    }
    if (overLong) break;
  }
  return true;
}

std::string MultiLanguageTable::GetText(int languageIndex, const std::string& key) const {
  for (size_t column = 0; column < columns.size(); ++column) {
    if (columns[column].value != languageIndex) continue;
    auto row = rows.find(key);
    if (row == rows.end()) return std::string();
    auto text = row->second.find(column);
    return text == row->second.end() ? std::string() : text->second;
  }
  return std::string();
}
