#include "Platform/Unix/RegistryHive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <sstream>

#include "Platform/TextConvert.h"

namespace platform {
namespace {

constexpr char kHeader[] = "ZAZA-REGISTRY 1";

std::string ConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config";
}

void MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
  }
}

// Names may hold any character; the few that carry meaning in the file are written as %XX.
std::string Escape(const std::wstring& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : platform::ToNarrow(text)) {
    if (c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']') {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::wstring& out) {
  std::string bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return false;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  out = platform::ToWide(bytes);
  return true;
}

bool ParseData(const std::string& hex, std::vector<BYTE>& data) {
  if (hex.size() % 2 != 0) return false;
  data.resize(hex.size() / 2);
  for (size_t i = 0; i < data.size(); ++i) {
    int high = HexDigit(hex[2 * i]);
    int low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    data[i] = static_cast<BYTE>(high * 16 + low);
  }
  return true;
}

}  // namespace

RegistryHive::RegistryHive(const std::string& hiveName)
    : folder_(ConfigFolder() + "/zaza-registry"), file_(folder_ + "/" + hiveName + ".reg") {}

std::wstring RegistryHive::Fold(const std::wstring& name) {
  std::wstring out(name);
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return out;
}

std::wstring RegistryHive::NormalizePath(const std::wstring& path) {
  std::wstring out;
  std::wstringstream parts(path);
  std::wstring part;
  while (std::getline(parts, part, L'\\')) {
    if (part.empty()) continue;
    if (!out.empty()) out += L'\\';
    out += part;
  }
  return out;
}

int RegistryHive::LockFile(int operation) const {
  MakeFolders(folder_);
  int fd = ::open((file_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return -1;
    }
  }
  return fd;
}

bool RegistryHive::Load(Keys& keys) const {
  keys.clear();
  keys[L""].path = L"";
  struct stat st;
  if (::stat(file_.c_str(), &st) != 0) return errno == ENOENT;
  std::ifstream in(file_, std::ios::binary);
  if (!in) return false;
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  RegistryKeyData* current = nullptr;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      std::wstring path;
      if (!Unescape(line.substr(1, line.size() - 2), path)) return false;
      path = NormalizePath(path);
      current = &keys[Fold(path)];
      current->path = path;
      continue;
    }
    size_t equals = line.find('=');
    size_t colon = line.find(':', equals == std::string::npos ? 0 : equals);
    if (current == nullptr || equals == std::string::npos || colon == std::string::npos) {
      return false;
    }
    RegistryValue value;
    if (!Unescape(line.substr(0, equals), value.name) ||
        !ParseData(line.substr(colon + 1), value.data)) {
      return false;
    }
    value.type = static_cast<DWORD>(std::strtoul(line.substr(equals + 1, colon - equals - 1).c_str(),
                                                 nullptr, 10));
    current->values[Fold(value.name)] = std::move(value);
  }
  return true;
}

bool RegistryHive::Save(const Keys& keys) const {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = std::string(kHeader) + "\n";
  for (const auto& entry : keys) {
    const RegistryKeyData& key = entry.second;
    if (key.path.empty() && key.values.empty()) continue;
    text += "[" + Escape(key.path) + "]\n";
    for (const auto& named : key.values) {
      const RegistryValue& value = named.second;
      text += Escape(value.name) + "=" + std::to_string(value.type) + ":";
      for (BYTE b : value.data) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
      }
      text += "\n";
    }
  }
  // Written beside the hive and renamed over it: a reader sees the old or the new hive whole.
  std::string temporary = file_ + ".tmp." + std::to_string(::getpid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  bool ok = written == text.size() && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), file_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

LONG RegistryHive::Read(const std::function<LONG(const Keys&)>& read) const {
  int lock = LockFile(LOCK_SH);
  if (lock < 0) return ERROR_CANTOPEN;
  Keys keys;
  LONG result = Load(keys) ? read(keys) : ERROR_CANTREAD;
  ::close(lock);
  return result;
}

LONG RegistryHive::Update(const std::function<LONG(Keys&)>& change) const {
  int lock = LockFile(LOCK_EX);
  if (lock < 0) return ERROR_CANTOPEN;
  Keys keys;
  LONG result = ERROR_CANTREAD;
  if (Load(keys)) {
    result = change(keys);
    if (result == ERROR_SUCCESS && !Save(keys)) result = ERROR_CANTWRITE;
  }
  ::close(lock);
  return result;
}

}  // namespace platform
