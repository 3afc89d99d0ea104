// Writes a package's entries into a zip archive through libzip.
#pragma once

#include <string>
#include <vector>

#include "Package/Tool/ProductFolder.h"

// Writes `entries` to `zipPath` with Unix permission bits and modification times kept; the
// archive appears whole or not at all. False with a sentence in `error` on failure.
bool WritePackageZip(const std::string& zipPath, const std::vector<PackageEntry>& entries,
                     std::string& error);
