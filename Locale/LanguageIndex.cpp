/*
 * Resolves a language code to the position of its first match in the loaded mapping table,
 * otherwise -1.
 */
#include "Locale/LanguageIndex.h"

#include "Locale/LocaleMapping.h"
#include "Locale/TextUtil.h"

LanguageIndex::LanguageIndex(const std::string& code) : value(-1) {
  if (LocaleMappingTable == nullptr) return;
  const std::string wanted = AsciiUpper(code);
  for (size_t i = 0; i < LocaleMappingTable->size(); ++i) {
    if ((*LocaleMappingTable)[i].code == wanted) {
      value = static_cast<int>(i);
      return;
    }
  }
}
