// The archive layer's one exception type.
#pragma once

#include <stdexcept>
#include <string>

namespace archive {

class ArchiveException : public std::runtime_error {
 public:
  explicit ArchiveException(const std::string& message) : std::runtime_error(message) {}
  // Each wide unit becomes one byte, its low 8 bits.
  explicit ArchiveException(const std::wstring& message) : std::runtime_error(narrow(message)) {}

 private:
  static std::string narrow(const std::wstring& message);
};

}  // namespace archive
