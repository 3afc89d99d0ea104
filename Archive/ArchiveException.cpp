/*
 * Narrows wide messages by keeping each unit's low byte, so ASCII passes unchanged and L'\x20AC'
 * becomes 0xAC.
 */
#include "Archive/ArchiveException.h"

namespace archive {

std::string ArchiveException::narrow(const std::wstring& message) {
  std::string narrowed;
  narrowed.reserve(message.size());
  for (wchar_t unit : message) narrowed.push_back(static_cast<char>(static_cast<unsigned char>(unit & 0xFF)));
  return narrowed;
}

}  // namespace archive
