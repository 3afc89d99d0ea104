/*
 * Reproduces the Windows command-line conventions. SplitArguments walks the text once while
 * tracking whether it is inside quotes. ProgramCandidates lists where the program name might end,
 * so a caller can try each in turn. PathFolders turns PATH into folder prefixes that a program
 * name is appended to.
 */
#include "Platform/Unix/CommandLine.h"

#include <cstdlib>

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (true) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string argument;
    bool quoted = false;
    while (i < text.size() && (quoted || !IsBlank(text[i]))) {
      if (text[i] == '\\') {
        size_t backslashes = 0;
        while (i < text.size() && text[i] == '\\') {
          ++backslashes;
          ++i;
        }
        // A run of backslashes matters only before a quote: three then a quote give one backslash
        // and a literal quote, while four give two and leave the quote to toggle quoting.
        if (i < text.size() && text[i] == '"') {
          argument.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            argument += '"';
            ++i;
          }
        } else {
          argument.append(backslashes, '\\');
        }
        continue;
      }
      if (text[i] == '"') {
        // Within quotes, a doubled quote is one literal quote and quoting stays on.
        if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
          argument += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      argument += text[i++];
    }
    arguments.push_back(argument);
  }
  return arguments;
}

std::vector<ProgramCandidate> ProgramCandidates(const std::string& commandLine) {
  std::vector<ProgramCandidate> candidates;
  size_t start = 0;
  while (start < commandLine.size() && IsBlank(commandLine[start])) ++start;
  if (start >= commandLine.size()) return candidates;
  if (commandLine[start] == '"') {
    size_t close = commandLine.find('"', start + 1);
    size_t end = close == std::string::npos ? commandLine.size() : close;
    candidates.push_back({commandLine.substr(start + 1, end - start - 1),
                          close == std::string::npos ? std::string() : commandLine.substr(close + 1)});
    return candidates;
  }
  // For C:\a b\c.exe -x this yields C:\a, then C:\a b\c.exe with rest " -x", then the whole line
  // with an empty rest; i equal to the size stands for the end of the line.
  for (size_t i = start; i <= commandLine.size(); ++i) {
    if (i == commandLine.size() || IsBlank(commandLine[i])) {
      // Only the first blank of a run closes a candidate, so repeated or trailing blanks add no
      // duplicates.
      if (i > start && !IsBlank(commandLine[i - 1])) {
        candidates.push_back({commandLine.substr(start, i - start), commandLine.substr(i)});
      }
    }
  }
  return candidates;
}

std::vector<std::string> PathFolders() {
  std::vector<std::string> folders;
  const char* path = std::getenv("PATH");
  // An unset PATH acts as an empty one and yields the single folder "./"; a::b: gives a/, ./, b/,
  // ./.
  std::string entries = path != nullptr ? path : "";
  size_t from = 0;
  while (from <= entries.size()) {
    size_t colon = entries.find(':', from);
    std::string entry = entries.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    folders.push_back((entry.empty() ? "." : entry) + "/");
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  return folders;
}

}  // namespace platform
