// Extracts archives of one format into a directory.
#pragma once

#include "Archive/ArchiveOpener.h"

#include <cstdint>
#include <string>
#include <vector>

namespace archive {

class ArchiveExtractor : public ArchiveOpener {
 public:
  ArchiveExtractor(const CodecLibrary& library, const ArchiveFormat& format);

  // Every item; existing files are replaced.
  void extract(const std::wstring& archivePath, const std::wstring& outDir) const;
  // The listed items, or every item when the list is empty. Raises ArchiveException with the
  // failed item's message and the library's result: "<message> (error code: <signed result>)".
  void extractItems(const std::wstring& archivePath, const std::wstring& outDir,
                    const std::vector<uint32_t>& indices) const;
};

}  // namespace archive
