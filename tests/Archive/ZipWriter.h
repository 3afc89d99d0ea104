// Writes small zip files entry by entry, stored without compression, with names taken byte for
// byte: tests need archives that no archiver would make (hostile names, wrong checksums).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class ZipWriter {
 public:
  struct Entry {
    std::string name;  // as stored; a trailing '/' makes a directory
    std::string data;
    bool corruptCrc = false;
    uint32_t unixMode = 0;  // when set, stored as made on Unix
  };

  ZipWriter& add(Entry entry) {
    entries_.push_back(std::move(entry));
    return *this;
  }
  ZipWriter& add(const std::string& name, const std::string& data) { return add(Entry{name, data}); }

  std::string bytes() const {
    std::string out;
    std::string central;
    for (const Entry& entry : entries_) {
      uint32_t crc = crc32(entry.data) ^ (entry.corruptCrc ? 0x5A5A5A5Au : 0u);
      uint32_t offset = static_cast<uint32_t>(out.size());
      auto size = static_cast<uint32_t>(entry.data.size());
      auto nameLength = static_cast<uint16_t>(entry.name.size());
      put32(out, 0x04034b50);
      put16(out, 20), put16(out, 0x0800), put16(out, 0);  // version, UTF-8 names, stored
      put16(out, 0), put16(out, 0x5421);                    // time, date (2021-01-01)
      put32(out, crc), put32(out, size), put32(out, size);
      put16(out, nameLength), put16(out, 0);
      out += entry.name;
      out += entry.data;

      bool directory = !entry.name.empty() && entry.name.back() == '/';
      uint32_t external = directory ? 0x10 : 0x20;
      uint16_t madeBy = 20;
      if (entry.unixMode != 0) {
        madeBy = 0x0300 | 20;  // Unix
        external |= (entry.unixMode | (directory ? 0040000u : 0100000u)) << 16;
      }
      put32(central, 0x02014b50);
      put16(central, madeBy), put16(central, 20), put16(central, 0x0800), put16(central, 0);
      put16(central, 0), put16(central, 0x5421);
      put32(central, crc), put32(central, size), put32(central, size);
      put16(central, nameLength), put16(central, 0), put16(central, 0);
      put16(central, 0), put16(central, 0);
      put32(central, external), put32(central, offset);
      central += entry.name;
    }
    auto centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0);
    put16(out, static_cast<uint16_t>(entries_.size())), put16(out, static_cast<uint16_t>(entries_.size()));
    put32(out, static_cast<uint32_t>(central.size())), put32(out, centralOffset);
    put16(out, 0);
    return out;
  }

  static uint32_t crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
      crc ^= byte;
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  }

 private:
  static void put16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
  }
  static void put32(std::string& out, uint32_t value) {
    put16(out, static_cast<uint16_t>(value & 0xFFFF));
    put16(out, static_cast<uint16_t>(value >> 16));
  }

  std::vector<Entry> entries_;
};

// A gzip member holding `data` in one stored deflate block (below 64 KiB), with neither a file
// name nor a time (as "gzip -n").
inline std::string gzipWithoutNameOrTime(const std::string& data) {
  std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
  const auto size = static_cast<uint16_t>(data.size());
  const char block[] = {1, static_cast<char>(size & 0xFF), static_cast<char>(size >> 8),
                        static_cast<char>(~size & 0xFF), static_cast<char>((~size >> 8) & 0xFF)};
  out.append(block, sizeof block);
  out += data;
  for (uint32_t value : {ZipWriter::crc32(data), static_cast<uint32_t>(data.size())}) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
  return out;
}

}  // namespace testing_support
