/*
 * Pairs a loaded multi-language table with the language chosen at construction. Get looks a key up
 * for that language.
 */
#include "UI/Ctrl/WindowTexts.h"

#include "Framework/ProgramFolder.h"
#include "Locale/LanguageChoice.h"

WindowTexts::WindowTexts() {
  table.Load(ResourcePath(kWindowTextsPath));
  languageIndex = std::make_unique<LanguageIndex>(ChooseLanguageCode());
}

std::string WindowTexts::Get(const std::string& key) const {
  return table.GetText(languageIndex->value, key);
}
