// Diagnostic lines on standard output: one line each, flushed at once so that a caller that
// redirects the stream sees them even if the program is stopped.
#pragma once

#include <iostream>
#include <string>

// The line and its end go out in one write: lines printed by other threads at the same time
// never land in the middle of it.
inline void PrintLine(const std::string& line) { std::cout << (line + '\n') << std::flush; }
