// One opened archive, for listing its items.
#pragma once

#include "Archive/ArchiveOpener.h"
#include "Archive/CodecInterfaces.h"
#include "Archive/CodecPtr.h"
#include "Archive/PropVariant.h"

#include <cstdint>
#include <string>

namespace archive {

class ArchiveInfo : public ArchiveOpener {
 public:
  // Opens the archive at once; raises ArchiveException when that fails.
  ArchiveInfo(const CodecLibrary& library, const std::wstring& path, const ArchiveFormat& format);
  ~ArchiveInfo() override;

  uint32_t itemCount() const;
  PropVariant itemProperty(uint32_t index, PROPID propertyId) const;
  // The sum of the items' sizes; items without one count 0.
  uint64_t unpackedSize() const;

 private:
  CodecPtr<IInArchive> inArchive_;
};

}  // namespace archive
