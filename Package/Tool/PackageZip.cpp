#include "Package/Tool/PackageZip.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>

namespace {

constexpr zip_uint16_t kExtendedTimestamp = 0x5455;  // "UT": exact Unix times
constexpr zip_uint32_t kDosDirectory = 0x10;

std::string LibraryError(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

// Unix host: the mode with its file type sits in the high half of the external attributes, as
// Info-ZIP writes it and 7-Zip reads it.
bool SetMetadata(zip_t* archive, zip_int64_t index, const PackageEntry& entry) {
  zip_uint32_t mode = entry.mode | (entry.folder ? S_IFDIR : S_IFREG);
  zip_uint32_t attributes = (mode << 16) | (entry.folder ? kDosDirectory : 0);
  if (zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       attributes) != 0) {
    return false;
  }
  // The DOS time keeps two-second steps in local time; the extra field keeps the second.
  if (zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), static_cast<time_t>(entry.modified),
                         0) != 0) {
    return false;
  }
  uint32_t seconds = static_cast<uint32_t>(entry.modified);
  zip_uint8_t field[5] = {1, static_cast<zip_uint8_t>(seconds), static_cast<zip_uint8_t>(seconds >> 8),
                          static_cast<zip_uint8_t>(seconds >> 16), static_cast<zip_uint8_t>(seconds >> 24)};
  return zip_file_extra_field_set(archive, static_cast<zip_uint64_t>(index), kExtendedTimestamp,
                                  ZIP_EXTRA_FIELD_NEW, field, sizeof field,
                                  ZIP_FL_LOCAL | ZIP_FL_CENTRAL) == 0;
}

}  // namespace

bool WritePackageZip(const std::string& zipPath, const std::vector<PackageEntry>& entries,
                     std::string& error) {
  int code = 0;
  zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) {
    zip_error_t detail;
    zip_error_init_with_code(&detail, code);
    error = "cannot create \"" + zipPath + "\": " + zip_error_strerror(&detail);
    zip_error_fini(&detail);
    return false;
  }
  for (const PackageEntry& entry : entries) {
    zip_int64_t index = -1;
    if (entry.folder) {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // Sources are read at zip_close; a buffer source borrows the entry's content, which
      // outlives it.
      zip_source_t* source =
          entry.source.empty()
              ? zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0)
              : zip_source_file(archive, entry.source.c_str(), 0, -1);
      if (source != nullptr) {
        index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) zip_source_free(source);
      }
    }
    if (index < 0 || !SetMetadata(archive, index, entry)) {
      error = "cannot add \"" + entry.name + "\": " + LibraryError(archive);
      zip_discard(archive);
      return false;
    }
  }
  // libzip writes a temporary file beside the archive and renames it at the end.
  if (zip_close(archive) != 0) {
    error = "cannot write \"" + zipPath + "\": " + LibraryError(archive);
    zip_discard(archive);
    return false;
  }
  return true;
}
