/*
 * Converts between byte strings and wchar_t strings, following the Windows call conventions. Code
 * pages treated as UTF-8 are decoded and encoded by hand, one code point per wide unit. Malformed
 * input becomes U+FFFD unless a strict flag makes the call fail. Every other code page goes
 * through iconv under the name CP<n>, by way of UTF-32LE. Both public functions first build the
 * whole result, then report its size, copy it out, or fail with ERROR_INSUFFICIENT_BUFFER.
 */
#include "Platform/Unix/Nls.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The ANSI, OEM and thread code pages all count as UTF-8, matching GetACP.
bool IsUtf8(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP ||
         codePage == CP_UTF8;
}

// Decodes one UTF-8 sequence. A malformed one returns false after consuming its longest valid
// start (at least one byte), so that it becomes one replacement character, as on Windows.
bool DecodeUtf8(const unsigned char*& p, const unsigned char* end, char32_t& out) {
  unsigned char c = *p;
  if (c < 0x80) {
    out = c;
    ++p;
    return true;
  }
  int length;
  char32_t value;
  // The second byte's range rules out overlong forms, surrogates and values past U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2; value = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3; value = c & 0x0F;
    // Example: E0 80 80 is an overlong form. Low 0xA0 stops the loop at the first 80, so only E0
    // is consumed, and each 80 then fails alone as a stray continuation byte, giving three
    // replacement characters.
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4; value = c & 0x07;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    ++p;
    return false;
  }
  int i = 1;
  // Only the second byte has a narrowed range, and later bytes take 80..BF. Running out of input
  // also ends the loop, so a sequence cut off at the end consumes what it has and yields one
  // replacement.
  for (; i < length && p + i < end; ++i) {
    unsigned char next = p[i];
    if (next < low || next > high) break;
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (next & 0x3F);
  }
  p += i;
  if (i < length) return false;
  out = value;
  return true;
}

// The caller ensures c is at most U+10FFFF and not a surrogate, and out has room for four bytes.
int EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Converts through iconv between "CP<n>" and wchar_t; false when the code page is unknown. Input
// that does not convert fails the call when `replacement` is null; otherwise each unit of
// `unitBytes` that does not convert becomes `replacement` and `replaced` is set.
bool IconvConvert(const char* from, const char* to, const char* input, size_t inputBytes,
                  std::string& output, const std::string* replacement = nullptr,
                  size_t unitBytes = 1, bool* replaced = nullptr) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  output.clear();
  char* in = const_cast<char*>(input);
  size_t inLeft = inputBytes;
  char buffer[1024];
  bool ok = true;
  while (inLeft > 0) {
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    // E2BIG only means the 1024-byte buffer filled up: what was produced is appended and the loop
    // goes on with the rest.
    size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    output.append(buffer, sizeof buffer - outLeft);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      if (replacement == nullptr) {
        ok = false;
        break;
      }
      output += *replacement;
      if (replaced != nullptr) *replaced = true;
      // Skips one unit (a byte when decoding, a four-byte UTF-32 unit when encoding), then resets
      // the converter's shift state before continuing.
      size_t skip = inLeft < unitBytes ? inLeft : unitBytes;
      in += skip;
      inLeft -= skip;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  if (!ok) SetLastError(ERROR_NO_UNICODE_TRANSLATION);
  return ok;
}

std::string CodePageName(UINT codePage) { return "CP" + std::to_string(codePage); }

}  // namespace

UINT GetACP() { return CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteLength,
                        LPWSTR wide, int wideCapacity) {
  if (multiByte == nullptr || multiByteLength == 0 || multiByteLength < -1 || wideCapacity < 0 ||
      (wideCapacity > 0 && wide == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminating NUL is converted too, so "ab" gives a count of 3.
  size_t length = multiByteLength == -1 ? std::strlen(multiByte) + 1
                                        : static_cast<size_t>(multiByteLength);
  std::u32string decoded;
  if (IsUtf8(codePage)) {
    auto p = reinterpret_cast<const unsigned char*>(multiByte);
    auto end = p + length;
    while (p < end) {
      char32_t c;
      if (!DecodeUtf8(p, end, c)) {
        if (flags & MB_ERR_INVALID_CHARS) {
          SetLastError(ERROR_NO_UNICODE_TRANSLATION);
          return 0;
        }
        c = kReplacement;
      }
      decoded.push_back(c);
    }
  } else {
    // Bytes that are no character of the code page become '?' unless the caller is strict.
    const std::string question("?\0\0\0", 4);
    std::string bytes;
    if (!IconvConvert(CodePageName(codePage).c_str(), "UTF-32LE", multiByte, length, bytes,
                      (flags & MB_ERR_INVALID_CHARS) ? nullptr : &question)) {
      return 0;
    }
    // The UTF-32LE bytes are copied four at a time into code points.
    decoded.resize(bytes.size() / 4);
    std::memcpy(decoded.data(), bytes.data(), decoded.size() * 4);
  }
  int needed = static_cast<int>(decoded.size());
  // Capacity 0 reports the size without writing anything. The result carries a NUL only when the
  // input included one.
  if (wideCapacity == 0) return needed;
  if (needed > wideCapacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Each code point takes one wchar_t, so needed is also the number of wide units written.
  for (int i = 0; i < needed; ++i) wide[i] = static_cast<wchar_t>(decoded[i]);
  return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength,
                        LPSTR multiByte, int multiByteCapacity, LPCSTR defaultChar,
                        LPBOOL usedDefaultChar) {
  if (wide == nullptr || wideLength == 0 || wideLength < -1 || multiByteCapacity < 0 ||
      (multiByteCapacity > 0 && multiByte == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = wideLength == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideLength);
  std::string encoded;
  if (IsUtf8(codePage)) {
    // As on Windows, UTF-8 takes no default character.
    if (defaultChar != nullptr || usedDefaultChar != nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    char buffer[4];
    for (size_t i = 0; i < length; ++i) {
      char32_t c = static_cast<char32_t>(wide[i]);
      // Example: a lone 0xD800 becomes U+FFFD, three UTF-8 bytes, unless WC_ERR_INVALID_CHARS
      // makes the call fail.
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        if (flags & WC_ERR_INVALID_CHARS) {
          SetLastError(ERROR_NO_UNICODE_TRANSLATION);
          return 0;
        }
        c = kReplacement;
      }
      encoded.append(buffer, EncodeUtf8(c, buffer));
    }
  } else {
    // Characters the code page lacks become the default character, '?' unless one is given.
    std::u32string units(wide, wide + length);
    const std::string fallback = defaultChar != nullptr ? std::string(defaultChar) : "?";
    bool replaced = false;
    if (!IconvConvert("UTF-32LE", CodePageName(codePage).c_str(),
                      reinterpret_cast<const char*>(units.data()), units.size() * 4, encoded,
                      &fallback, 4, &replaced)) {
      return 0;
    }
    // Reports whether any character was replaced by the default character.
    if (usedDefaultChar != nullptr) *usedDefaultChar = replaced ? TRUE : FALSE;
  }
  int needed = static_cast<int>(encoded.size());
  if (multiByteCapacity == 0) return needed;
  if (needed > multiByteCapacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(multiByte, encoded.data(), encoded.size());
  return needed;
}
