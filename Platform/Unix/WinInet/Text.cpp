/*
 * Compares strings without regard to case and checks HTTP tokens. Case folding touches only ASCII
 * A to Z, so every other byte, including non-ASCII ones, must match exactly.
 */
#include "Platform/Unix/WinInet/Text.h"

#include <cstring>

namespace platform::inet {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsToken(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && std::strchr("!#$%&'*+-.^_`|~", c) == nullptr) return false;
    // strchr finds the string's own terminator when given NUL, so this check is what rejects an
    // embedded NUL byte.
    if (c == 0) return false;
  }
  return true;
}

}  // namespace platform::inet
