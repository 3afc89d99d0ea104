/*
 * ASCII-only upper-casing and trimming of one trailing CR from lines read from text files.
 */
#include "Locale/TextUtil.h"

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void StripCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}
