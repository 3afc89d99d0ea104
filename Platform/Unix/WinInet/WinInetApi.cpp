// Session, connection and request handles over libcurl, with WinINet's behaviour.
#include "Platform/Windows.h"
#include "Platform/Unix/WinInet/InternetObjects.h"
#include "Platform/TextConvert.h"
#include "Platform/Unix/WinInet/Text.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

using namespace platform::inet;

namespace {

// Records the error for GetLastError and yields FALSE. Succeed likewise sets ERROR_SUCCESS, so a
// successful call clears an error left behind by an earlier failed call.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

BOOL Succeed() {
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Returns null, with the last error set, when the handle is closed, unknown or not a request
// handle.
RequestObject* FindRequest(HINTERNET handle) {
  return FindHandle<RequestObject>(handle, HandleKind::Request);
}

std::string Narrow(LPCWSTR text) {
  return platform::ToNarrow(text);
}

// Bytes that may not appear in a request target are sent percent-encoded.
std::string EscapeTarget(const std::string& target) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(target.size());
  for (unsigned char c : target) {
    // Control bytes, space, DEL, every byte of a multibyte character and the listed delimiters are
    // escaped. '%' itself passes through, so an already escaped target is not escaped twice.
    // Example: a space, 0x20, has high nibble 2 and low nibble 0, giving "%20".
    if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}#", c) != nullptr) {
      result += '%';
      result += kHex[c >> 4];
      result += kHex[c & 0xF];
    } else {
      result += static_cast<char>(c);
    }
  }
  return result;
}

// The URL a request's handles name: scheme from its flags, the connection's server and port.
std::string TargetUrl(const RequestObject& request) {
  // Closing a connection closes every request opened from it, so this pointer stays valid while
  // the request handle is open.
  const ConnectionObject& connection = *request.connection;
  bool secure = (request.flags & INTERNET_FLAG_SECURE) != 0;
  INTERNET_PORT port = connection.port != INTERNET_INVALID_PORT_NUMBER
                           ? connection.port
                           : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
  std::string host = connection.host;
  // A host that holds a colon is taken as an IPv6 literal and bracketed, so "::1" becomes "[::1]"
  // and its colons are not read as the port separator.
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  return std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) +
         request.target;
}

// Accepts "Name: value" lines separated by CR LF (a lone LF too); empty lines are skipped.
bool ParseHeaderLines(const std::string& text,
                      std::vector<std::pair<std::string, std::string>>& fields) {
  size_t start = 0;
  // The loop also runs when start equals the size, so the part after the last LF is handled. For
  // text ending in LF that part is empty and is skipped.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos
                                                                   : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      // The name is not trimmed, so "Name : v" fails the token check on its space. The value loses
      // spaces and tabs at both ends.
      size_t colon = line.find(':');
      if (colon == std::string::npos) return false;
      std::string name = line.substr(0, colon);
      std::string value = line.substr(colon + 1);
      size_t first = value.find_first_not_of(" \t");
      value = first == std::string::npos ? std::string() : value.substr(first);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
      // A stray CR or NUL would let one header smuggle in another.
      if (!IsToken(name) || value.find_first_of(std::string("\r\0", 2)) != std::string::npos) {
        // Fields parsed before a bad line stay in fields. AddHeaderText then drops the whole
        // vector, so a bad line means none of the text's headers are applied.
        return false;
      }
      fields.emplace_back(name, value);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

DWORD AddHeader(RequestObject& request, const std::string& name, const std::string& value,
                DWORD modifiers) {
  auto& headers = request.headers;
  auto existing = headers.end();
  // Only the first case-insensitive match is considered, so when a name repeats, replace and
  // coalesce act on its earliest occurrence.
  for (auto it = headers.begin(); it != headers.end(); ++it) {
    if (EqualsIgnoreCase(it->first, name)) {
      existing = it;
      break;
    }
  }
  if (existing == headers.end()) {
    // When no header of this name exists, REPLACE without ADD has nothing to replace and succeeds
    // doing nothing. REPLACE with an empty value, which is a removal, also does nothing. Otherwise
    // the header is appended.
    if ((modifiers & HTTP_ADDREQ_FLAG_REPLACE) && !(modifiers & HTTP_ADDREQ_FLAG_ADD)) {
      return 0;
    }
    if ((modifiers & HTTP_ADDREQ_FLAG_REPLACE) && value.empty()) return 0;
    headers.emplace_back(name, value);
    return 0;
  }
  // When the header exists, ADD_IF_NEW fails. REPLACE overwrites the value, or removes the header
  // when the new value is empty. The coalesce flags join the new value on, so "a" with "b" becomes
  // "a, b". With none of these flags, a second header of the same name is appended.
  if (modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) return ERROR_HTTP_HEADER_ALREADY_EXISTS;
  if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
    if (value.empty()) {
      headers.erase(existing);
    } else {
      existing->second = value;
    }
  } else if (modifiers & HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA) {
    existing->second += ", " + value;
  } else if (modifiers & HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON) {
    existing->second += "; " + value;
  } else {
    headers.emplace_back(name, value);
  }
  return 0;
}

DWORD AddHeaderText(RequestObject& request, LPCWSTR headers, DWORD length, DWORD modifiers) {
  // A length of (DWORD)-1 means the text is NUL-terminated. Otherwise exactly length characters
  // are taken, embedded NULs included, and ParseHeaderLines then rejects those NULs.
  size_t count = length == static_cast<DWORD>(-1) ? std::wcslen(headers) : length;
  std::vector<std::pair<std::string, std::string>> fields;
  if (!ParseHeaderLines(platform::ToNarrow(std::wstring_view(headers, count)), fields)) return ERROR_HTTP_INVALID_HEADER;
  for (const auto& field : fields) {
    // Stops at the first field that fails, and the fields before it stay applied.
    if (DWORD error = AddHeader(request, field.first, field.second, modifiers)) return error;
  }
  return 0;
}

const std::string* FindField(const ResponseHead& head, const std::string& name, DWORD index) {
  for (const auto& field : head.fields) {
    // index counts down only on fields that match, because && skips the decrement otherwise.
    // Example: with fields Set-Cookie a, Date and Set-Cookie b, index 1 finds b.
    if (EqualsIgnoreCase(field.first, name) && index-- == 0) return &field.second;
  }
  return nullptr;
}

}  // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass,
                        DWORD flags) {
  // Only synchronous handles are made, so a request for asynchronous mode is refused rather than
  // ignored.
  if (flags & INTERNET_FLAG_ASYNC) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (accessType != INTERNET_OPEN_TYPE_PRECONFIG && accessType != INTERNET_OPEN_TYPE_DIRECT &&
      accessType != INTERNET_OPEN_TYPE_PROXY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_unique<SessionObject>();
  session->agent = Narrow(agent);
  session->accessType = accessType;
  // Proxy strings are kept only for the explicit proxy type. For PRECONFIG and DIRECT they stay
  // empty.
  if (accessType == INTERNET_OPEN_TYPE_PROXY) {
    // Example bypass list: "a.test;b.test c" becomes "a.test,b.test,c".
    session->proxy = Narrow(proxy);
    // WinINet separates bypass entries with spaces or semicolons, curl with commas.
    for (char c : Narrow(proxyBypass)) session->proxyBypass += (c == ';' || c == ' ') ? ',' : c;
  }
  SetLastError(ERROR_SUCCESS);
  return RegisterHandle(std::move(session), nullptr);
}

HINTERNET InternetConnectW(HINTERNET sessionHandle, LPCWSTR serverName,
                           INTERNET_PORT serverPort, LPCWSTR userName, LPCWSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context) {
  // Fails, keeping FindHandle's last error, when the handle is not an open session.
  auto* session = FindHandle<SessionObject>(sessionHandle, HandleKind::Session);
  if (session == nullptr) return nullptr;
  if (service != INTERNET_SERVICE_HTTP) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (serverName == nullptr || *serverName == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto connection = std::make_unique<ConnectionObject>();
  connection->host = Narrow(serverName);
  connection->port = serverPort;
  connection->session = session;
  // Timeouts are copied now, so a later change on the session affects only connections opened
  // after that change.
  connection->connectTimeoutMs = session->connectTimeoutMs;
  connection->receiveTimeoutMs = session->receiveTimeoutMs;
  SetLastError(ERROR_SUCCESS);
  return RegisterHandle(std::move(connection), sessionHandle);
}

HINTERNET HttpOpenRequestW(HINTERNET connectionHandle, LPCWSTR verb, LPCWSTR objectName,
                           LPCWSTR version, LPCWSTR referrer, LPCWSTR* acceptTypes,
                           DWORD flags, DWORD_PTR context) {
  auto* connection = FindHandle<ConnectionObject>(connectionHandle, HandleKind::Connection);
  if (connection == nullptr) return nullptr;
  auto request = std::make_unique<RequestObject>();
  // A missing or empty verb means GET. Any verb must be an HTTP token, which keeps spaces and line
  // breaks out of the request line.
  request->verb = verb != nullptr && *verb != 0 ? Narrow(verb) : "GET";
  if (!IsToken(request->verb)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string target = Narrow(objectName);
  // A target without a leading slash gets one: "index.html" becomes "/index.html", and an empty
  // target becomes "/".
  if (target.empty() || target[0] != '/') target.insert(0, "/");
  request->target = EscapeTarget(target);
  request->flags = flags;
  request->connection = connection;
  request->connectTimeoutMs = connection->connectTimeoutMs;
  request->receiveTimeoutMs = connection->receiveTimeoutMs;
  // Referer and Accept become ordinary headers, so HttpAddRequestHeadersW can later replace or
  // remove them.
  if (referrer != nullptr && *referrer != 0) request->headers.emplace_back("Referer", Narrow(referrer));
  if (acceptTypes != nullptr && acceptTypes[0] != nullptr) {
    std::string accept;
    for (LPCWSTR* type = acceptTypes; *type != nullptr; ++type) {
      accept += (accept.empty() ? "" : ", ") + Narrow(*type);
    }
    request->headers.emplace_back("Accept", accept);
  }
  SetLastError(ERROR_SUCCESS);
  return RegisterHandle(std::move(request), connectionHandle);
}

BOOL InternetCloseHandle(HINTERNET handle) {
  // Closing a session or connection also closes everything opened from it. An unknown or already
  // closed handle fails with ERROR_INVALID_HANDLE.
  if (!CloseHandleTree(handle)) return FALSE;
  return Succeed();
}

BOOL HttpAddRequestHeadersW(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength,
                            DWORD modifiers) {
  auto* request = FindRequest(requestHandle);
  if (request == nullptr) return FALSE;
  if (headers == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (DWORD error = AddHeaderText(*request, headers, headersLength, modifiers)) return Fail(error);
  return Succeed();
}

BOOL HttpSendRequestW(HINTERNET requestHandle, LPCWSTR headers, DWORD headersLength,
                      LPVOID optional, DWORD optionalLength) {
  auto* request = FindRequest(requestHandle);
  if (request == nullptr) return FALSE;
  // A null body with a nonzero length is refused. A non-null body of length zero is sent as an
  // empty body, which hasBody tells apart from having no body.
  if (optional == nullptr && optionalLength != 0) return Fail(ERROR_INVALID_PARAMETER);
  if (headers != nullptr && headersLength != 0) {
    // Headers passed here use ADD and REPLACE: each one replaces its first namesake or is added,
    // and an empty value removes an existing one. They are stored on the request, so a later send
    // carries them again.
    DWORD error = AddHeaderText(*request, headers, headersLength,
                                HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
    if (error != 0) return Fail(error);
  }
  // Settings are gathered fresh at each send, so timeouts set on this handle since the last send
  // take effect.
  const SessionObject& session = *request->connection->session;
  TransferSettings settings;
  settings.url = TargetUrl(*request);
  settings.verb = request->verb;
  settings.agent = session.agent;
  settings.headers = request->headers;
  settings.hasBody = optional != nullptr;
  if (optional != nullptr) {
    settings.body.assign(static_cast<const char*>(optional), optionalLength);
  }
  settings.followRedirects = (request->flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  settings.allowHttpsToHttp = (request->flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP) != 0;
  settings.accessType = session.accessType;
  settings.proxy = session.proxy;
  settings.proxyBypass = session.proxyBypass;
  settings.connectTimeoutMs = request->connectTimeoutMs;
  settings.receiveTimeoutMs = request->receiveTimeoutMs;

  // sent is set before Start, so the URL option asks the transfer for its URL even when Start
  // fails.
  request->sent = true;
  if (DWORD error = request->transfer.Start(settings)) return Fail(error);
  return Succeed();
}

BOOL HttpQueryInfoW(HINTERNET requestHandle, DWORD infoLevel, LPVOID buffer,
                    LPDWORD bufferLength, LPDWORD index) {
  auto* request = FindRequest(requestHandle);
  if (request == nullptr) return FALSE;
  if (bufferLength == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Queries about request headers are not answered, and no response header exists until a send has
  // produced a response.
  if ((infoLevel & HTTP_QUERY_FLAG_REQUEST_HEADERS) || !request->transfer.HasResponse()) {
    return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
  }
  const ResponseHead& head = request->transfer.head();
  DWORD wanted = index != nullptr ? *index : 0;
  std::string value;
  bool isField = false;
  // The low bits choose what is asked for; the modifier bits above them are read further down.
  switch (infoLevel & HTTP_QUERY_HEADER_MASK) {
    case HTTP_QUERY_STATUS_CODE: value = std::to_string(head.statusCode); break;
    case HTTP_QUERY_STATUS_TEXT: value = head.statusText; break;
    case HTTP_QUERY_RAW_HEADERS_CRLF:
      value = head.version + " " + std::to_string(head.statusCode) + " " + head.statusText +
              "\r\n";
      for (const auto& field : head.fields) value += field.first + ": " + field.second + "\r\n";
      value += "\r\n";
      break;
    // The named header levels only put a header name in value, and it is swapped for that field's
    // value below.
    case HTTP_QUERY_CONTENT_TYPE: value = "Content-Type"; isField = true; break;
    case HTTP_QUERY_CONTENT_LENGTH: value = "Content-Length"; isField = true; break;
    case HTTP_QUERY_LOCATION: value = "Location"; isField = true; break;
    case HTTP_QUERY_CUSTOM:
      if (buffer == nullptr) return Fail(ERROR_INVALID_PARAMETER);
      // For HTTP_QUERY_CUSTOM the buffer carries the header name in and the value out. The name is
      // read here, before the buffer is overwritten.
      value = Narrow(static_cast<LPCWSTR>(buffer));
      isField = true;
      break;
    default: return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
  }
  if (isField) {
    const std::string* field = FindField(head, value, wanted);
    if (field == nullptr) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    value = *field;
  } else if (wanted != 0) {
    return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
  }

  if (infoLevel & (HTTP_QUERY_FLAG_NUMBER | HTTP_QUERY_FLAG_NUMBER64)) {
    bool wide = (infoLevel & HTTP_QUERY_FLAG_NUMBER64) != 0;
    DWORD size = wide ? sizeof(ULONGLONG) : sizeof(DWORD);
    // A null or short buffer reports the size needed, a DWORD or a ULONGLONG, so a caller can
    // probe first.
    if (buffer == nullptr || *bufferLength < size) {
      *bufferLength = size;
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // Only plain decimal digits are converted, so "-1" or "0x10" is an invalid header rather than
    // a partial number.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos) {
      return Fail(ERROR_HTTP_INVALID_HEADER);
    }
    // errno is reset because strtoull sets it only on overflow. A stale ERANGE would otherwise
    // fail a good number.
    errno = 0;
    // Example: "4294967296" fits the 64-bit form, but asked for as a DWORD it fails with
    // ERROR_ARITHMETIC_OVERFLOW.
    unsigned long long number = std::strtoull(value.c_str(), nullptr, 10);
    // A length beyond 32 bits is not silently cut down to a wrong one.
    if (errno == ERANGE || (!wide && number > 0xFFFFFFFFull)) {
      return Fail(ERROR_ARITHMETIC_OVERFLOW);
    }
    if (wide) {
      ULONGLONG result = number;
      std::memcpy(buffer, &result, sizeof result);
    } else {
      DWORD result = static_cast<DWORD>(number);
      std::memcpy(buffer, &result, sizeof result);
    }
    *bufferLength = size;
  } else {
    std::wstring text = platform::ToWide(value);
    // The bytes needed include the terminating NUL: "text/html" needs (9 + 1) * sizeof(WCHAR). On
    // success the length returned leaves the NUL out.
    DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
    if (buffer == nullptr || *bufferLength < needed) {
      *bufferLength = needed;
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), needed);
    *bufferLength = needed - sizeof(WCHAR);
  }
  // The index advances only on success, so a loop that calls until ERROR_HTTP_HEADER_NOT_FOUND
  // visits each repeat of a header in turn.
  if (index != nullptr) ++*index;
  return Succeed();
}

BOOL InternetQueryDataAvailable(HINTERNET file, LPDWORD bytesAvailable, DWORD flags,
                                DWORD_PTR context) {
  auto* request = FindRequest(file);
  if (request == nullptr) return FALSE;
  if (bytesAvailable == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Data can only be waited for once a send has produced a response.
  if (!request->transfer.HasResponse()) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (DWORD error = request->transfer.WaitForData(bytesAvailable)) return Fail(error);
  return Succeed();
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) {
  auto* request = FindRequest(file);
  if (request == nullptr) return FALSE;
  // A zero-length read may pass a null buffer.
  if (bytesRead == nullptr || (buffer == nullptr && bytesToRead != 0)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  *bytesRead = 0;
  // bytesRead was zeroed first, so this state failure still reports zero bytes read.
  if (!request->transfer.HasResponse()) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  DWORD error = request->transfer.Read(static_cast<char*>(buffer), bytesToRead, bytesRead);
  if (error != 0) return Fail(error);
  return Succeed();
}

BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  InternetObject* object = FindHandle(handle);
  if (object == nullptr) return FALSE;
  // Only the two timeouts can be set, and they can be set on a handle of any kind.
  if (option != INTERNET_OPTION_CONNECT_TIMEOUT && option != INTERNET_OPTION_RECEIVE_TIMEOUT) {
    return Fail(ERROR_INTERNET_INVALID_OPTION);
  }
  if (buffer == nullptr || bufferLength < sizeof(DWORD)) return Fail(ERROR_INVALID_PARAMETER);
  DWORD value;
  // Only the first DWORD of the buffer is read, and a longer buffer is accepted. The value is
  // stored as given, zero included.
  std::memcpy(&value, buffer, sizeof value);
  // Takes effect for the handles opened from this one afterwards, and for this one's next send.
  (option == INTERNET_OPTION_CONNECT_TIMEOUT ? object->connectTimeoutMs
                                             : object->receiveTimeoutMs) = value;
  return Succeed();
}

BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength) {
  InternetObject* object = FindHandle(handle);
  if (object == nullptr) return FALSE;
  if (bufferLength == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Timeouts can be read on any handle. A null or short buffer reports sizeof(DWORD) as the size
  // needed.
  if (option == INTERNET_OPTION_CONNECT_TIMEOUT || option == INTERNET_OPTION_RECEIVE_TIMEOUT) {
    DWORD value = option == INTERNET_OPTION_CONNECT_TIMEOUT ? object->connectTimeoutMs
                                                            : object->receiveTimeoutMs;
    if (buffer == nullptr || *bufferLength < sizeof value) {
      *bufferLength = sizeof value;
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, &value, sizeof value);
    *bufferLength = sizeof value;
    return Succeed();
  }
  if (option != INTERNET_OPTION_URL) return Fail(ERROR_INTERNET_INVALID_OPTION);
  // The URL option is answered only for request handles.
  if (object->kind != HandleKind::Request) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  const auto& request = static_cast<const RequestObject&>(*object);
  // After a send: where the response came from, redirects included.
  std::string url = request.sent ? request.transfer.EffectiveUrl() : std::string();
  // Before a send, or when the transfer reports an empty URL, the URL is built from the request's
  // flags, connection and target.
  std::wstring text = platform::ToWide(url.empty() ? TargetUrl(request) : url);
  // The size rules are those of string queries: the size needed counts the NUL, and the length
  // returned does not.
  DWORD needed = static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
  if (buffer == nullptr || *bufferLength < needed) {
    *bufferLength = needed;
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, text.c_str(), needed);
  *bufferLength = needed - sizeof(WCHAR);
  return Succeed();
}
