// The arguments a program was started with, in UTF-8.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name. Windows: the wide command line, split by the runtime's
// rules (the narrow `argv` holds them in the ANSI code page, losing what lies outside it);
// elsewhere `argv` itself, which is UTF-8 already.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform
