/*
 * Keeps one opened IInArchive for the object's lifetime and answers item queries from it. Every
 * library call whose result is not S_OK becomes an ArchiveException.
 */
#include "Archive/ArchiveInfo.h"

#include "Archive/ArchiveException.h"

namespace archive {

// The archive opens after the base is built, because openInArchive needs the library and the
// format. A throw here leaves no object to destroy.
ArchiveInfo::ArchiveInfo(const CodecLibrary& library, const std::wstring& path, const ArchiveFormat& format)
    : ArchiveOpener(library, format), inArchive_(openInArchive(path)) {}

// Out of line: the release call belongs with the layer's other calls into the library.
ArchiveInfo::~ArchiveInfo() = default;

uint32_t ArchiveInfo::itemCount() const {
  UINT32 count = 0;
  if (inArchive_->GetNumberOfItems(&count) != S_OK) {
    throw ArchiveException("Could not retrieve the number of items in the archive");
  }
  return count;
}

PropVariant ArchiveInfo::itemProperty(uint32_t index, PROPID propertyId) const {
  PropVariant property;
  if (inArchive_->GetProperty(index, propertyId, &property) != S_OK) {
    throw ArchiveException("Could not retrieve property for item at index " + std::to_string(index));
  }
  return property;
}

uint64_t ArchiveInfo::unpackedSize() const {
  uint64_t total = 0;
  // The item count is queried again on each pass, so a failing count raises mid-sum. Sizes 10,
  // none and 5 give 15.
  for (uint32_t index = 0; index < itemCount(); ++index) {
    PropVariant size = itemProperty(index, kpidSize);
    if (!size.isEmpty()) total += size.asUInt64();
  }
  return total;
}

}  // namespace archive
