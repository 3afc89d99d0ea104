// A handler that opens archives of one format.
#pragma once

#include "Archive/ArchiveFormat.h"
#include "Archive/ArchiveHandler.h"

#include <string>

namespace archive {

struct IInArchive;

class ArchiveOpener : public ArchiveHandler {
 public:
  ArchiveOpener(const CodecLibrary& library, const ArchiveFormat& format);

  const ArchiveFormat& format() const { return format_; }

 protected:
  // An opened archive with one reference for the caller. Raises "Cannot open archive file '…'"
  // when the file cannot be read and "Cannot open archive '…'" when the library rejects it.
  IInArchive* openInArchive(const std::wstring& path) const;

 private:
  const ArchiveFormat& format_;
};

}  // namespace archive
