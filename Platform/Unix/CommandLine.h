// The Windows command-line conventions, for the Unix process calls only.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Splits arguments by the Windows C runtime's rules: blanks separate outside quotes; 2n
// backslashes before a quote give n backslashes and toggle quoting; 2n+1 give n and a literal
// quote; "" inside quotes is a literal quote; other backslashes are literal.
std::vector<std::string> SplitArguments(const std::string& text);

// Candidates for the program in a command line, in the order Windows tries them: the quoted
// token, or for an unquoted line every prefix that ends before a blank and finally the first
// token through the last blank-free text. Each candidate comes with the rest of the line.
struct ProgramCandidate {
  std::string program;
  std::string rest;
};
std::vector<ProgramCandidate> ProgramCandidates(const std::string& commandLine);

// The folders of PATH, in order, each ending in '/' ("./" for an empty entry).
std::vector<std::string> PathFolders();

}  // namespace platform
