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
// program folder on Windows (Windows/Paths.cpp), the user's home folder elsewhere
// (Unix/Paths.cpp).
std::string ProgramFilesDirectory();

}  // namespace platform
