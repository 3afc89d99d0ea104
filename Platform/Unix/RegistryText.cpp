/*
 * Converts between a Keys map and the hive's text. WriteHiveText always writes the export format:
 * a header line, then a "[HIVE\\path]" section per key followed by one line per value.
 * ReadHiveText picks a parser from the first line and reports which format it found, so that Load
 * can flag old files for rewriting. Value data that cannot be written as a string or a dword is
 * written as hex bytes with its type, so the data's type and bytes come back unchanged. Parsing is
 * strict: one unreadable line fails the whole hive.
 */
#include "Platform/Unix/RegistryText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Platform/Unix/Registry.h"
#include "Platform/TextConvert.h"

namespace platform {
namespace {

// A file whose first line equals this, after an optional UTF-8 byte order mark and a trailing CR
// are removed, is read by ReadExportFormat.
constexpr char kExportHeader[] = "Windows Registry Editor Version 5.00";
constexpr char kFirstHeader[] = "ZAZA-REGISTRY 1";
constexpr char kHex[] = "0123456789abcdef";

// Returns -1 for anything that is not a hex digit; both cases are read, and lower case is written.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Regedit escapes '\' and '"'; control characters, which regedit cannot write, become \xHH
// (regedit itself never writes "\x": it doubles every backslash).
std::string Quote(const std::wstring& text) {
  // Works on the narrow bytes, so bytes of multibyte characters pass through unchanged. For
  // example, a tab becomes "\x09" and a"b becomes "a\"b".
  std::string out = "\"";
  for (unsigned char c : platform::ToNarrow(text)) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (IsControl(c)) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Reads a quoted string at `at` (on the opening quote); `at` ends after the closing quote.
bool Unquote(const std::string& line, size_t& at, std::wstring& out) {
  if (at >= line.size() || line[at] != '"') return false;
  std::string bytes;
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      ++at;
      out = platform::ToWide(bytes);
      return true;
    }
    if (c != '\\') {
      bytes += c;
      continue;
    }
    if (++at >= line.size()) return false;
    if (line[at] == '\\' || line[at] == '"') {
      bytes += line[at];
    } else if (line[at] == 'x' && at + 2 < line.size() && HexDigit(line[at + 1]) >= 0 &&
               HexDigit(line[at + 2]) >= 0) {
      bytes += static_cast<char>(HexDigit(line[at + 1]) * 16 + HexDigit(line[at + 2]));
      at += 2;
    } else {
      return false;
    }
  }
  return false;
}

// The value's wide text when its bytes are exactly a NUL-terminated string of valid characters
// without another NUL: only then does the "text" form give the same bytes back.
bool AsText(const std::vector<BYTE>& data, std::wstring& text) {
  // With 4-byte units, L"ab" plus its terminator is 12 bytes and qualifies. An odd length, a
  // missing terminator or an embedded NUL sends the value to the hex form.
  if (data.size() < sizeof(WCHAR) || data.size() % sizeof(WCHAR) != 0) return false;
  std::wstring units(data.size() / sizeof(WCHAR), L'\0');
  std::memcpy(units.data(), data.data(), data.size());
  if (units.back() != L'\0') return false;
  units.pop_back();
  for (wchar_t c : units) {
    auto point = static_cast<unsigned long>(c);
    if (point == 0 || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    // With two-byte units, every unit from 0xD800 up is left to the hex form.
    if (sizeof(WCHAR) == 2 && point >= 0xD800) return false;  // pairs: left to the hex form
  }
  text = units;
  return true;
}

// For example, bytes 0x01 and 0xFF give "01,ff", all on one line.
std::string HexBytes(const std::vector<BYTE>& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i > 0) out += ',';
    out += kHex[data[i] >> 4];
    out += kHex[data[i] & 15];
  }
  return out;
}

// A REG_SZ that passes AsText is written as a quoted string. A REG_DWORD of exactly 4 bytes
// becomes eight hex digits in host byte order: 255 gives "dword:000000ff". REG_BINARY becomes
// "hex:". Anything else, including a REG_SZ or REG_DWORD that does not qualify, becomes
// "hex(type):" with the type in hex, so REG_MULTI_SZ gives "hex(7):".
std::string ValueText(const RegistryValue& value) {
  std::string line = value.name.empty() ? "@" : Quote(value.name);
  line += '=';
  std::wstring text;
  if (value.type == REG_SZ && AsText(value.data, text)) return line + Quote(text);
  if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD number;
    std::memcpy(&number, value.data.data(), 4);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08lx", static_cast<unsigned long>(number));
    return line + "dword:" + digits;
  }
  if (value.type == REG_BINARY) return line + "hex:" + HexBytes(value.data);
  char type[24];
  std::snprintf(type, sizeof type, "hex(%lx):", static_cast<unsigned long>(value.type));
  return line + type + HexBytes(value.data);
}

// Allows blanks around bytes, one trailing comma, and empty input. "0a, ff" gives {0x0a, 0xff},
// while "0a,,ff" or a lone digit fails.
bool ParseHexBytes(const std::string& text, std::vector<BYTE>& data) {
  data.clear();
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at == text.size()) break;
    if (at + 1 >= text.size() || HexDigit(text[at]) < 0 || HexDigit(text[at + 1]) < 0) return false;
    data.push_back(static_cast<BYTE>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1])));
    at += 2;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at < text.size() && text[at++] != ',') return false;
  }
  return true;
}

bool ParseValue(const std::string& line, RegistryValue& value) {
  size_t at = 0;
  // ReadExportFormat skips empty lines, so line[0] exists.
  if (line[0] == '@') {
    value.name.clear();
    at = 1;
  } else if (!Unquote(line, at, value.name)) {
    return false;
  }
  while (at < line.size() && line[at] == ' ') ++at;
  if (at >= line.size() || line[at++] != '=') return false;
  while (at < line.size() && line[at] == ' ') ++at;
  std::string data = line.substr(at);
  if (!data.empty() && data[0] == '"') {
    std::wstring text;
    size_t end = 0;
    if (!Unquote(data, end, text) || data.find_first_not_of(" \t", end) != std::string::npos) {
      return false;
    }
    // The terminator is added back, so the stored bytes are the same as those AsText accepted when
    // the value was written.
    text.push_back(L'\0');
    value.type = REG_SZ;
    value.data.resize(text.size() * sizeof(WCHAR));
    std::memcpy(value.data.data(), text.data(), value.data.size());
    return true;
  }
  if (data.compare(0, 6, "dword:") == 0) {
    std::string digits = data.substr(6);
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) digits.pop_back();
    // At most eight digits, so the number fits in a DWORD; for example "dword:1f" stores 31 as 4
    // bytes.
    if (digits.empty() || digits.size() > 8) return false;
    unsigned long number = 0;
    for (char c : digits) {
      if (HexDigit(c) < 0) return false;
      number = number * 16 + static_cast<unsigned long>(HexDigit(c));
    }
    DWORD stored = static_cast<DWORD>(number);
    value.type = REG_DWORD;
    value.data.resize(4);
    std::memcpy(value.data.data(), &stored, 4);
    return true;
  }
  if (data.compare(0, 4, "hex:") == 0) {
    value.type = REG_BINARY;
    return ParseHexBytes(data.substr(4), value.data);
  }
  if (data.compare(0, 4, "hex(") == 0) {
    size_t close = data.find("):", 4);
    // The type takes one to eight hex digits between "hex(" and "):".
    if (close == std::string::npos || close == 4 || close > 12) return false;
    unsigned long type = 0;
    for (size_t i = 4; i < close; ++i) {
      if (HexDigit(data[i]) < 0) return false;
      type = type * 16 + static_cast<unsigned long>(HexDigit(data[i]));
    }
    value.type = static_cast<DWORD>(type);
    return ParseHexBytes(data.substr(close + 2), value.data);
  }
  return false;
}

// The store's first format: "%XX"-escaped names, "name=type:HEX".
bool FirstUnescape(const std::string& text, std::wstring& out) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size() || HexDigit(text[i + 1]) < 0 || HexDigit(text[i + 2]) < 0) return false;
    bytes += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
    i += 2;
  }
  out = platform::ToWide(bytes);
  return true;
}

// The first format uses sections "[escaped path]" and lines "name=type:HEX" with a decimal type
// and unseparated hex bytes. For example, "Size=4:0a000000" gives a REG_DWORD with bytes 0a 00 00
// 00. A value line before any section fails.
bool ReadFirstFormat(std::istringstream& in, RegistryHive::Keys& keys) {
  RegistryKeyData* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      std::wstring path;
      if (!FirstUnescape(line.substr(1, line.size() - 2), path)) return false;
      path = RegistryHive::NormalizePath(path);
      current = &keys[RegistryHive::Fold(path)];
      current->path = path;
      continue;
    }
    size_t equals = line.find('=');
    size_t colon = line.find(':', equals == std::string::npos ? 0 : equals);
    if (current == nullptr || equals == std::string::npos || colon == std::string::npos) return false;
    RegistryValue value;
    std::string hex = line.substr(colon + 1);
    if (!FirstUnescape(line.substr(0, equals), value.name) || hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
      if (HexDigit(hex[i]) < 0 || HexDigit(hex[i + 1]) < 0) return false;
      value.data.push_back(static_cast<BYTE>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])));
    }
    value.type = static_cast<DWORD>(std::strtoul(line.substr(equals + 1, colon - equals - 1).c_str(),
                                                 nullptr, 10));
    current->values[RegistryHive::Fold(value.name)] = std::move(value);
  }
  return true;
}

// Compares in ASCII without regard to case, so "[hkey_current_user\\X]" belongs to the
// HKEY_CURRENT_USER hive.
bool SameFolded(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool ReadExportFormat(const std::string& hiveName, std::istringstream& in, RegistryHive::Keys& keys) {
  RegistryKeyData* current = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    // CRLF files are read like LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Long hex data may go on over lines ending in a backslash, as regedit wraps it.
    while (!line.empty() && line.back() == '\\' && line.compare(0, 1, "[") != 0 &&
           line.find("=hex") != std::string::npos) {
      line.pop_back();
      std::string next;
      if (!std::getline(in, next)) return false;
      if (!next.empty() && next.back() == '\r') next.pop_back();
      line += next.substr(next.find_first_not_of(" \t") == std::string::npos
                              ? next.size()
                              : next.find_first_not_of(" \t"));
    }
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return false;
      std::string path = line.substr(1, line.size() - 2);
      std::string root = path.substr(0, path.find('\\'));
      // A section whose first component is not this hive's name fails the whole file rather than
      // being skipped.
      if (!SameFolded(root, hiveName)) return false;  // another hive, or a deletion "[-...]"
      std::wstring keyPath =
          RegistryHive::NormalizePath(
              platform::ToWide(root.size() < path.size() ? path.substr(root.size() + 1) : ""));
      // A section holding only the hive name maps to the root ""; a repeated section adds to the
      // same key.
      current = &keys[RegistryHive::Fold(keyPath)];
      current->path = keyPath;
      continue;
    }
    RegistryValue value;
    if (current == nullptr || !ParseValue(line, value)) return false;
    current->values[RegistryHive::Fold(value.name)] = std::move(value);
  }
  return true;
}

}  // namespace

// Keys are written in folded-path order, so a parent comes before its children ("A" before
// "A\\B"). The root is skipped when it has no values, but every other key is written even when
// empty, so it survives reloading.
bool WriteHiveText(const std::string& hiveName, const RegistryHive::Keys& keys, std::string& text) {
  text = std::string(kExportHeader) + "\n";
  for (const auto& entry : keys) {
    const RegistryKeyData& key = entry.second;
    if (key.path.empty() && key.values.empty()) continue;
    std::string path = platform::ToNarrow(key.path);
    for (unsigned char c : path) {
      // Section lines have no escapes, so a control character in a key path fails the write; Save
      // then fails and Update returns ERROR_CANTWRITE.
      if (IsControl(c)) return false;
    }
    text += "\n[" + hiveName + (path.empty() ? "" : "\\" + path) + "]\n";
    for (const auto& named : key.values) text += ValueText(named.second) + "\n";
  }
  return true;
}

bool ReadHiveText(const std::string& hiveName, const std::string& text, RegistryHive::Keys& keys,
                  HiveTextFormat& format) {
  keys.clear();
  // The root exists even when the text has no section for it.
  keys[L""].path = L"";
  std::istringstream in(text);
  std::string header;
  std::getline(in, header);
  if (header.compare(0, 3, "\xEF\xBB\xBF") == 0) header.erase(0, 3);
  if (!header.empty() && header.back() == '\r') header.pop_back();
  if (header == kExportHeader) {
    format = HiveTextFormat::Export;
    return ReadExportFormat(hiveName, in, keys);
  }
  if (header == kFirstHeader) {
    format = HiveTextFormat::First;
    return ReadFirstFormat(in, keys);
  }
  // An unknown header makes Load fail, so Read reports ERROR_CANTREAD and Update leaves the file
  // alone.
  return false;
}

}  // namespace platform
