// Diagnostic lines on standard output: one line each, flushed at once so that a caller that
// redirects the stream sees them even if the program is stopped.
#pragma once

#include <iostream>
#include <string>

inline void PrintLine(const std::string& line) { std::cout << line << std::endl; }
