// Handing wide text back into a caller's buffer, for the Unix implementation only.
#pragma once

#include <string>

#include "Platform/Unix/Types.h"

namespace platform {

// Copies text into a caller's buffer the way the Windows "get string" calls do: the length
// without the NUL when it fits, otherwise the size needed including the NUL.
inline DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = L'\0';
  return static_cast<DWORD>(text.size());
}

}  // namespace platform
