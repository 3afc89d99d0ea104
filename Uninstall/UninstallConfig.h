// "Uninstall.xml": the list of what the product package put into the installation directory.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

// The top-level names below the installation directory that the list names.
struct UninstallConfig {
  // Removed as whole trees, in byte-wise ascending order.
  std::set<std::string> topDirectories;
  // Removed one by one, in the order of the list; a name listed twice is here twice.
  std::vector<std::string> topFiles;
};

// Bounds of a list that is read at all: the largest real list is far below both, and a list
// linked to an endless source or one endless line must not take the machine's memory.
constexpr size_t kMaxListBytes = 4u << 20;
constexpr size_t kMaxListLineBytes = 8192;

enum class ListReading {
  kRead,
  kUnreadable,   // missing, no access, or not a regular file
  kTooLarge,     // more than kMaxListBytes
  kLineTooLong,  // a line of more than kMaxListLineBytes
};

// Reads the list (`path` in UTF-8) line by line: "<f>" and "<d>" lines add their top-level name,
// everything else is ignored. A UTF-8 byte-order mark before the first line is dropped. A list
// beyond the bounds adds nothing.
ListReading ReadUninstallConfig(const std::string& path, UninstallConfig& config);

// The same; false when the list could not be read for any reason.
bool ParseUninstallConfig(std::string path, UninstallConfig& config);
