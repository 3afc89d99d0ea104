/*
 * Allocates each BSTR as one malloc'd block: a 32-bit byte count, then the characters, then a
 * terminating NUL, with the BSTR pointing at the characters. The other functions step back
 * sizeof(UINT) bytes to reach the count or the start of the block.
 */
#include "Platform/Unix/OleAuto.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  // Rejects lengths for which header, characters and terminator together would overflow UINT.
  if (length > (std::numeric_limits<UINT>::max() - sizeof(UINT) - sizeof(OLECHAR)) / sizeof(OLECHAR)) {
    return nullptr;
  }
  UINT bytes = length * static_cast<UINT>(sizeof(OLECHAR));
  void* block = std::malloc(sizeof(UINT) + bytes + sizeof(OLECHAR));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &bytes, sizeof bytes);
  BSTR result = reinterpret_cast<BSTR>(static_cast<char*>(block) + sizeof(UINT));
  if (text != nullptr) {
    std::memcpy(result, text, bytes);
  } else {
    std::memset(result, 0, bytes);
  }
  result[length] = L'\0';
  return result;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(reinterpret_cast<char*>(text) - sizeof(UINT));
}

UINT SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  UINT bytes;
  std::memcpy(&bytes, reinterpret_cast<char*>(text) - sizeof(UINT), sizeof bytes);
  return bytes;
}

// A null BSTR counts as empty.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }
