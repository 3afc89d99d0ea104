// Small text helpers of the localisation files.
#pragma once

#include <string>

// ASCII upper case, byte by byte; other bytes unchanged.
std::string AsciiUpper(std::string text);

// Drops one trailing '\r' (CR LF files read as LF).
void StripCarriageReturn(std::string& line);
