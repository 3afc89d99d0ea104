// Narrow/wide conversions through the platform's code-page functions; empty in, empty out.
#pragma once

#include <string>

#include "Platform/Windows.h"

std::wstring ToWideString(const std::string& text, UINT codePage);
std::string ToNarrowString(const std::wstring& text, UINT codePage);
