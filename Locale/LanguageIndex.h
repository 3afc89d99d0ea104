// A language code resolved to its position in the locale mapping.
#pragma once

#include <string>

class LanguageIndex {
 public:
  // Position of the first mapping record whose code equals `code` in ASCII upper case; -1 when
  // none has it (or no mapping is loaded).
  explicit LanguageIndex(const std::string& code);

  int value;
};
