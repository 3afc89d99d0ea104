/*
 * Splits the process's wide command line into narrow arguments and ignores argc and argv.
 */
#include "Platform/ProgramArguments.h"

#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

namespace platform {

std::vector<std::string> ProgramArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  // Index 0 is the program itself and is skipped.
  for (int i = 1; i < count; ++i) arguments.push_back(ToNarrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace platform
