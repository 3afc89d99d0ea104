/*
 * Reads the ';'-separated mapping file into the global table, where each kept line becomes a
 * record whose code joins two of its fields. The list is then stable-sorted by the record's first
 * text field, so equal keys keep file order and positions can serve as language indexes. The start
 * hook fills the table; the exit hook deletes it and clears the pointer.
 */
#include "Locale/LocaleMapping.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "Framework/ProgramFolder.h"
#include "Locale/TextUtil.h"
#include "Platform/Paths.h"

LocaleMappingList* LocaleMappingTable = nullptr;

namespace {

constexpr size_t kMappingFieldCount = 8;

// Cuts line + ";" before every ';': empty fields survive, the appended ';' adds none.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  for (;;) {
    // For "a;;b" the loop yields "a", "", "b"; a line without ';' yields one field.
    std::string::size_type end = line.find(';', start);
    if (end == std::string::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::string LocaleMappingPath() {
  const char separator = platform::kPathSeparator;
  return ResourceRoot() + "Resources" + separator + "Locale" + separator + "LocaleMapping.tsv";
}

void LoadLocaleMapping(const std::string& path) {
  if (LocaleMappingTable == nullptr) LocaleMappingTable = new LocaleMappingList;
  LocaleMappingList& table = *LocaleMappingTable;
  table.clear();

  std::ifstream file(path);
  std::string line;
  while (file && std::getline(file, line)) {
    StripCarriageReturn(line);
    if (line.empty() || line[0] == '-') continue;
    std::vector<std::string> fields = SplitFields(line);
    if (fields.size() < kMappingFieldCount) continue;

    LocaleMappingRecord record;
    record.id = std::atoi(fields[0].c_str());
    fields[6] = AsciiUpper(fields[6]);
    // For example, field 3 "TW" and field 6 "zh" give the code "ZH-TW".
    record.code = fields[6] + "-" + fields[3];
    // The record's fields[0] is raw field 1, the sort key; raw field 0 only feeds id.
    for (int i = 0; i < 7; ++i) record.fields[i] = fields[i + 1];
    table.push_back(std::move(record));
  }

  // std::string compares as unsigned char, which is the order the index relies on.
  std::stable_sort(table.begin(), table.end(),
                   [](const LocaleMappingRecord& a, const LocaleMappingRecord& b) {
                     return a.fields[0] < b.fields[0];
                   });
}

void LoadLocaleMapping() { LoadLocaleMapping(LocaleMappingPath()); }

void LocaleTablesStartHook() {
  if (LocaleMappingTable == nullptr) LocaleMappingTable = new LocaleMappingList;
  LoadLocaleMapping();
}

void LocaleTablesExitHook() {
  delete LocaleMappingTable;
  LocaleMappingTable = nullptr;
}
