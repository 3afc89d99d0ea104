/*
 * Shortcuts are symbolic links, created with symlink and read back with readlink.
 */
#include "Platform/ShortcutTarget.h"

#include <unistd.h>

#include <vector>

namespace platform {

bool ReadShortcutTarget(const std::string& link, std::string& target) {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t size = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (size < 0) return false;
    // readlink does not report truncation, so a result that fills the buffer is retried with twice
    // the room.
    if (static_cast<size_t>(size) < buffer.size()) {
      target.assign(buffer.data(), static_cast<size_t>(size));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool CreateShortcut(const std::string& link, const std::string& target) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace platform
