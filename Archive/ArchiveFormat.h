// The archive formats the layer can open.
#pragma once

#include "Platform/Windows.h"

#include <cstdint>

namespace archive {

struct ArchiveFormat {
  // Fills the seventh of the eight trailing identifier bytes in classId().
  uint8_t id;
  // Includes the leading dot.
  const wchar_t* extension;

  // The codec class of the format: {23170F69-40C1-278A-1000-000110xx0000}, xx the identifier.
  constexpr GUID classId() const {
    // Zip's 0x01 gives {23170F69-40C1-278A-1000-000110010000}, and GZip's 0xEF gives
    // {23170F69-40C1-278A-1000-000110EF0000}.
    return GUID{0x23170F69, 0x40C1, 0x278A, {0x10, 0x00, 0x00, 0x01, 0x10, id, 0x00, 0x00}};
  }

  static const ArchiveFormat Zip;
  static const ArchiveFormat BZip2;
  static const ArchiveFormat SevenZip;
  static const ArchiveFormat Xz;
  static const ArchiveFormat Wim;
  static const ArchiveFormat Tar;
  static const ArchiveFormat GZip;
};

// ArchiveOpener keeps a reference to its format, so callers pass these static objects rather than
// temporaries.
inline constexpr ArchiveFormat ArchiveFormat::Zip{0x01, L".zip"};
inline constexpr ArchiveFormat ArchiveFormat::BZip2{0x02, L".bz2"};
inline constexpr ArchiveFormat ArchiveFormat::SevenZip{0x07, L".7z"};
inline constexpr ArchiveFormat ArchiveFormat::Xz{0x0C, L".xz"};
inline constexpr ArchiveFormat ArchiveFormat::Wim{0xE6, L".wim"};
inline constexpr ArchiveFormat ArchiveFormat::Tar{0xEE, L".tar"};
inline constexpr ArchiveFormat ArchiveFormat::GZip{0xEF, L".gz"};

}  // namespace archive
