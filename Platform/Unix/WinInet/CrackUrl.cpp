// InternetCrackUrlW: splits an absolute URL into the parts the caller asks for.
#include "Platform/Windows.h"
#include "Platform/TextConvert.h"
#include "Platform/Unix/WinInet/Text.h"

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

// A part of the URL; value may differ from the URL text after ICU_DECODE or ICU_ESCAPE, while
// offset always indexes the original text, which starts at the caller's url.
struct Part {
  std::wstring value;
  size_t offset = 0;  // where it starts in the caller's URL, for parts returned by pointer
};

// Unsafe means control characters and space (up to 0x20), DEL and every non-ASCII character (0x7F
// and up), plus the listed punctuation.
bool IsUnsafe(wchar_t c) {
  return c <= 0x20 || c >= 0x7F || std::wcschr(L"\"<>\\^`{|}", c) != nullptr;
}

std::wstring Escape(const std::wstring& text) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  std::wstring result;
  for (wchar_t c : text) {
    if (!IsUnsafe(c)) {
      result += c;
      continue;
    }
    // Each byte of the character's narrow form becomes %XX with uppercase hex digits, so a byte
    // 0x7B is written as "%7B".
    for (unsigned char byte : platform::ToNarrow(std::wstring_view(&c, 1))) {
      result += L'%';
      result += kHex[byte >> 4];
      result += kHex[byte & 0xF];
    }
  }
  return result;
}

// Returns -1 for a non-hex digit, which Decode uses to tell a real escape from a literal '%'.
int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// %xx sequences are UTF-8 bytes; the rest is kept as it stands.
std::wstring Decode(const std::wstring& text) {
  std::wstring result;
  // Consecutive escapes collect here so a multi-byte sequence like "%C3%A9" is converted as one
  // unit rather than byte by byte.
  std::string bytes;
  auto flush = [&] {
    result += platform::ToWide(bytes);
    bytes.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' without two hex digits after it, such as "%4" at the end or "%zz", is kept literally.
    if (text[i] == L'%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      // Pending bytes are converted before the literal character so the output keeps the input's
      // order.
      flush();
      result += text[i];
    }
  }
  flush();
  return result;
}

// A part counts as asked for when the caller gave a buffer or a nonzero length.
bool Wanted(LPWSTR pointer, DWORD length) { return pointer != nullptr || length != 0; }

bool Fits(LPWSTR pointer, DWORD length, const Part& part) {
  // A copied part needs room for its terminator: a 4-character host needs a length of at least 5.
  // Parts returned by pointer, or not asked for, always fit.
  return pointer == nullptr || length == 0 || part.value.size() < length;
}

// A buffer gets a terminated copy with length set to the count without the terminator; a length
// alone gets a pointer into the caller's URL at offset; with both zero nothing changes.
void Store(LPCWSTR url, LPWSTR& pointer, DWORD& length, const Part& part) {
  if (pointer != nullptr && length != 0) {
    std::wmemcpy(pointer, part.value.c_str(), part.value.size() + 1);
    length = static_cast<DWORD>(part.value.size());
  } else if (length != 0) {
    pointer = const_cast<LPWSTR>(url) + part.offset;
    length = static_cast<DWORD>(part.value.size());
  }
}

// Takes the name by value so lowering it leaves the caller's part intact; the match is
// case-insensitive, so "HTTPS" is HTTPS.
INTERNET_SCHEME SchemeOf(std::wstring name) {
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  if (name == L"http") return INTERNET_SCHEME_HTTP;
  if (name == L"https") return INTERNET_SCHEME_HTTPS;
  if (name == L"ftp") return INTERNET_SCHEME_FTP;
  if (name == L"file") return INTERNET_SCHEME_FILE;
  return INTERNET_SCHEME_UNKNOWN;
}

INTERNET_PORT DefaultPort(INTERNET_SCHEME scheme) {
  switch (scheme) {
    case INTERNET_SCHEME_HTTP: return INTERNET_DEFAULT_HTTP_PORT;
    case INTERNET_SCHEME_HTTPS: return INTERNET_DEFAULT_HTTPS_PORT;
    case INTERNET_SCHEME_FTP: return 21;
    // FILE and unrecognised schemes have no default port.
    default: return INTERNET_INVALID_PORT_NUMBER;
  }
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The scheme before the first colon: a letter, then letters, digits, '+', '-' or '.'.
bool ParseScheme(const std::wstring& text, Part& scheme) {
  size_t colon = text.find(L':');
  // Rejects an empty scheme (":x"), a URL with no colon, and a first character that is not a
  // letter.
  if (colon == 0 || colon == std::wstring::npos || !std::iswalpha(text[0])) return false;
  for (size_t i = 0; i < colon; ++i) {
    wchar_t c = text[i];
    // iswalnum alone would accept non-ASCII letters, so c < 0x80 limits the scheme to ASCII.
    if (!(std::iswalnum(c) && c < 0x80) && c != L'+' && c != L'-' && c != L'.') return false;
  }
  scheme = {text.substr(0, colon), 0};
  return true;
}

// The parts of "//user:password@host:port", when the URL has them.
struct Authority {
  Part host, user, password;
  INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER;
};

// The decimal port in [begin, end); false for anything but digits up to 65535.
bool ParsePort(const std::wstring& text, size_t begin, size_t end, INTERNET_PORT& port) {
  // The bound is checked after every digit, so "65536" fails on its last digit before the number
  // can overflow.
  unsigned long number = 0;
  for (size_t i = begin; i < end; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    number = number * 10 + static_cast<unsigned long>(text[i] - L'0');
    if (number > 65535) return false;
  }
  port = static_cast<INTERNET_PORT>(number);
  return true;
}

// The authority after "//" at `rest`; `rest` moves past it. ERROR_SUCCESS, or the error code.
DWORD ParseAuthority(const std::wstring& text, size_t& rest, Authority& authority) {
  // Without "//" the authority stays empty and rest is unchanged; that is not an error.
  if (text.compare(rest, 2, L"//") != 0) return ERROR_SUCCESS;
  size_t begin = rest + 2;
  size_t end = text.find_first_of(L"/?#", begin);
  if (end == std::wstring::npos) end = text.size();
  size_t hostBegin = begin;
  // The last '@' before end separates the credentials, so in "//a:b@c@host/" the user is "a", the
  // password "b@c" and the host "host".
  size_t at = text.rfind(L'@', end - 1);
  if (at != std::wstring::npos && at >= begin && end > begin) {
    size_t split = text.find(L':', begin);
    // A ':' found after the '@' belongs to the port, so the whole span before '@' is then the user
    // name and no password is set.
    size_t userEnd = split != std::wstring::npos && split < at ? split : at;
    authority.user = {text.substr(begin, userEnd - begin), begin};
    if (userEnd < at) {
      authority.password = {text.substr(userEnd + 1, at - userEnd - 1), userEnd + 1};
    }
    hostBegin = at + 1;
  }
  size_t portColon = std::wstring::npos;
  // A bracketed host has its brackets stripped from the value; after ']' only a port introduced by
  // ':' may follow.
  if (hostBegin < end && text[hostBegin] == L'[') {
    size_t bracket = text.find(L']', hostBegin);
    if (bracket == std::wstring::npos || bracket >= end) return ERROR_INTERNET_INVALID_URL;
    authority.host = {text.substr(hostBegin + 1, bracket - hostBegin - 1), hostBegin + 1};
    if (bracket + 1 < end) {
      if (text[bracket + 1] != L':') return ERROR_INTERNET_INVALID_URL;
      portColon = bracket + 1;
    }
  } else {
    portColon = text.find(L':', hostBegin);
    // A colon beyond the authority, in the path or query, is not a port separator.
    if (portColon != std::wstring::npos && portColon >= end) portColon = std::wstring::npos;
    size_t hostEnd = portColon != std::wstring::npos ? portColon : end;
    authority.host = {text.substr(hostBegin, hostEnd - hostBegin), hostBegin};
  }
  // "host:" with nothing after the colon keeps the scheme's default port.
  if (portColon != std::wstring::npos && portColon + 1 < end &&
      !ParsePort(text, portColon + 1, end, authority.port)) {
    return ERROR_INTERNET_INVALID_URL;
  }
  rest = end;
  return ERROR_SUCCESS;
}

// The path from `rest` and the extra information ("?query#fragment") after it. A caller that
// does not ask for the extra information gets the query with the path; the fragment never leaves
// the client.
void SplitPath(const std::wstring& text, size_t rest, bool extraWanted, DWORD flags, Part& path,
               Part& extra) {
  // For "/a?b#c" the path is "/a" and extra is "?b#c"; when extra is not wanted the path becomes
  // "/a?b".
  size_t extraBegin = text.find_first_of(L"?#", rest);
  if (extraBegin == std::wstring::npos) extraBegin = text.size();
  path = {text.substr(rest, extraBegin - rest), rest};
  extra = {text.substr(extraBegin), extraBegin};
  if (!extraWanted) {
    size_t fragment = text.find(L'#', extraBegin);
    if (fragment == std::wstring::npos) fragment = text.size();
    path.value = text.substr(rest, fragment - rest);
  }
  // Decoding runs before escaping, so with both flags the decoded text is escaped again.
  if (flags & ICU_DECODE) {
    path.value = Decode(path.value);
    extra.value = Decode(extra.value);
  }
  if (flags & ICU_ESCAPE) {
    path.value = Escape(path.value);
    extra.value = Escape(extra.value);
  }
}

// Hands the parts to the caller; nothing is written unless every asked-for part fits.
bool StoreParts(LPCWSTR url, LPURL_COMPONENTSW parts, const Part& scheme,
                const Authority& authority, const Part& path, const Part& extra) {
  // The references bind to the caller's own fields, so Store updates the structure in place.
  struct Slot {
    LPWSTR& pointer;
    DWORD& length;
    const Part& part;
  } slots[] = {
      {parts->lpszScheme, parts->dwSchemeLength, scheme},
      {parts->lpszHostName, parts->dwHostNameLength, authority.host},
      {parts->lpszUserName, parts->dwUserNameLength, authority.user},
      {parts->lpszPassword, parts->dwPasswordLength, authority.password},
      {parts->lpszUrlPath, parts->dwUrlPathLength, path},
      {parts->lpszExtraInfo, parts->dwExtraInfoLength, extra},
  };
  // Every part is checked before any is stored, so a part that does not fit leaves the whole
  // structure untouched.
  for (const Slot& slot : slots) {
    if (!Fits(slot.pointer, slot.length, slot.part)) return false;
  }
  for (Slot& slot : slots) Store(url, slot.pointer, slot.length, slot.part);
  return true;
}

}  // namespace

BOOL InternetCrackUrlW(LPCWSTR url, DWORD urlLength, DWORD flags, LPURL_COMPONENTSW parts) {
  // dwStructSize must equal the structure's size exactly.
  if (url == nullptr || parts == nullptr || parts->dwStructSize != sizeof(URL_COMPONENTSW)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // A urlLength of 0 means the URL is NUL-terminated.
  const std::wstring text(url, urlLength != 0 ? urlLength : std::wcslen(url));
  if (text.empty()) return Fail(ERROR_INVALID_PARAMETER);

  Part scheme;
  if (!ParseScheme(text, scheme)) return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  // Schemes not in SchemeOf's list are still accepted and reported as INTERNET_SCHEME_UNKNOWN.
  const INTERNET_SCHEME schemeNumber = SchemeOf(scheme.value);

  Authority authority;
  // The default is set first so that only an explicit port overrides it.
  authority.port = DefaultPort(schemeNumber);
  // Parsing resumes just after the scheme's colon.
  size_t rest = scheme.value.size() + 1;
  const DWORD error = ParseAuthority(text, rest, authority);
  if (error != ERROR_SUCCESS) return Fail(error);
  // http and https need a host, so "http:/path" fails while other schemes may omit it.
  if ((schemeNumber == INTERNET_SCHEME_HTTP || schemeNumber == INTERNET_SCHEME_HTTPS) &&
      authority.host.value.empty()) {
    return Fail(ERROR_INTERNET_INVALID_URL);
  }

  Part path, extra;
  SplitPath(text, rest, Wanted(parts->lpszExtraInfo, parts->dwExtraInfoLength), flags, path,
            extra);
  if (!StoreParts(url, parts, scheme, authority, path, extra)) {
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  // nScheme and nPort are written only on success.
  parts->nScheme = schemeNumber;
  parts->nPort = authority.port;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
