// The window texts of one controller: the multi-language table and the chosen language.
#pragma once

#include <memory>
#include <string>

#include "Locale/LanguageIndex.h"
#include "Locale/MultiLanguageTable.h"

// Under ResourceRoot(): beside the program, or in the working folder.
constexpr const char* kWindowTextsPath = "Resources/Locale/zuvuririzerive.tsv";

class WindowTexts {
 public:
  // Loads the table (a missing file leaves every text empty) and resolves the system language.
  WindowTexts();

  std::string Get(const std::string& key) const;

  const LanguageIndex& language() const { return *languageIndex; }

 private:
  MultiLanguageTable table;
  std::unique_ptr<LanguageIndex> languageIndex;
};
