// Text checks of the HTTP protocol.
#pragma once

#include <string>

namespace platform::inet {

bool EqualsIgnoreCase(const std::string& a, const std::string& b);
// HTTP token characters (header names, methods).
bool IsToken(const std::string& text);

}  // namespace platform::inet
