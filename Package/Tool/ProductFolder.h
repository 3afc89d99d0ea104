// What a product folder holds, as the packaging tool puts it into a package.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PackageEntry {
  std::string name;    // inside the package, '/' between components (UTF-8)
  std::string source;  // on disk; empty for an entry made in memory
  std::string content; // the entry's bytes when it is made in memory
  bool folder = false;
  uint32_t mode = 0;   // permission bits
  int64_t modified = 0;  // seconds since 1970
};

struct ProductFolder {
  std::vector<PackageEntry> entries;  // parents before their children, byte-wise order
  std::string uninstallList;          // "Uninstall.xml" as written into the package
};

// Reads `folder` into the entries of a package: every file and folder below it, plus
// "Uninstall.exe" from `uninstaller` when the folder lacks one, plus the generated
// "Uninstall.xml" (replacing one found in the folder). Names the uninstaller would refuse,
// names that are not UTF-8, links and special files are refused: false, with one line per
// refused entry in `problems`.
bool ReadProductFolder(const std::string& folder, const std::string& uninstaller,
                       ProductFolder& product, std::vector<std::string>& problems);

// The list the uninstaller reads: one line per top-level name of the package, "<d>" for a
// folder and "<f>" for a file, backslash separators, CR LF line ends.
std::string MakeUninstallList(const std::vector<PackageEntry>& entries);
