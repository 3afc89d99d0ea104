// "Uninstall.xml": the list of what the product package put into the installation directory.
#pragma once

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

// Reads the list line by line: "<f>" and "<d>" lines add their top-level name, everything else
// is ignored. Returns false only when the file cannot be opened.
bool ParseUninstallConfig(std::string path, UninstallConfig& config);
