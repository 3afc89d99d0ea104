// Conversions between the program's narrow strings (system ANSI code page) and wide strings.
#pragma once

#include <string>

std::wstring ToWide(const std::string& text);
// Characters the code page lacks become the platform's default character.
std::string ToNarrow(const std::wstring& text);
