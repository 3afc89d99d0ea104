// Small facts about native paths that both platforms answer.
#pragma once

#include <string>

namespace platform {

// The native directory separator: '\\' on Windows, '/' elsewhere.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
constexpr wchar_t kWidePathSeparator = L'\\';
#else
constexpr char kPathSeparator = '/';
constexpr wchar_t kWidePathSeparator = L'/';
#endif

// The folder a per-user program is installed under, without a trailing separator: the 32-bit
// program folder on Windows, the user's home folder elsewhere.
#ifdef _WIN32
inline std::string ProgramFilesDirectory() { return "c:\\Program Files (x86)"; }
#else
std::string ProgramFilesDirectory();
#endif

}  // namespace platform
