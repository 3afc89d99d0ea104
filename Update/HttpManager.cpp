/*
 * Wraps one WinINet HTTP request. InitRequest opens a session, splits the URL into host, path and
 * port, connects and opens the request, keeping each handle in a member. SendRequest sends the
 * request, then closes the request handle again when the response fails extra checks. The query
 * and read methods all work on the request handle and return 0 while it is null. Close releases
 * all three handles, and the copy and move members decide which object owns them.
 */
#include "Update/HttpManager.h"

#include "Platform/Windows.h"

#include <cstring>
#include <new>
#include <string>

#include "Platform/TextConvert.h"

namespace {

// Passed as the session's agent name.
const WCHAR kAgent[] = L"User-Agent";
constexpr int kSecurePort = INTERNET_DEFAULT_HTTPS_PORT;

// Releases one handle and forgets it, so nothing is ever released twice.
void Release(HINTERNET& handle) {
  if (handle != nullptr) {
    InternetCloseHandle(handle);
    handle = nullptr;
  }
}

bool IsPlainHttpUrl(const WCHAR* url) {
  const WCHAR scheme[] = L"http:";
  for (int i = 0; scheme[i] != L'\0'; ++i) {
    WCHAR c = url[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<WCHAR>(c - L'A' + L'a');
    if (c != scheme[i]) return false;
  }
  return true;
}

// The one number every Content-Length field (and every value of a listed one) agrees on;
// false when they disagree. No field leaves `length` empty.
bool AgreedContentLength(HINTERNET request, std::wstring& length) {
  length.clear();
  bool seen = false;
  for (DWORD index = 0;;) {
    WCHAR field[64] = {};
    // Room for sixty-three characters, so the copied value always stays terminated.
    DWORD size = sizeof field - sizeof(WCHAR);
    DWORD asked = index;
    // The index starts at 0, and the call advances it to the next occurrence. Any failure other
    // than a too-small buffer, such as no field left, counts as agreement.
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, field, &size, &index)) {
      // Sixty characters are no length of a body.
      return GetLastError() != ERROR_INSUFFICIENT_BUFFER;
    }
    // An index that did not move means no further field, so the loop cannot read one field twice.
    if (index == asked) return true;
    std::wstring text(field);
    // Each comma-separated value, with blanks trimmed, must equal the first one seen: "10, 10"
    // agrees, "10, 12" does not.
    for (size_t begin = 0; begin <= text.size();) {
      size_t end = text.find(L',', begin);
      if (end == std::wstring::npos) end = text.size();
      std::wstring value = text.substr(begin, end - begin);
      value.erase(0, value.find_first_not_of(L" \t"));
      value.erase(value.find_last_not_of(L" \t") + 1);
      if (seen && value != length) return false;
      length = value;
      seen = true;
      begin = end + 1;
    }
  }
}

// What WinINet on Windows refuses but others (Wine's) let through: a secure request that a
// redirect took to plain http, and a response whose Content-Length fields disagree. 0 or the
// error that refuses the response.
DWORD RefusedResponse(HINTERNET request, bool secure) {
  if (secure) {
    // The URL of the request as it stands after any redirects.
    WCHAR url[2048] = {};
    DWORD size = sizeof url - sizeof(WCHAR);
    if (InternetQueryOptionW(request, INTERNET_OPTION_URL, url, &size) && IsPlainHttpUrl(url)) {
      return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
    }
  }
  std::wstring length;
  if (!AgreedContentLength(request, length)) return ERROR_HTTP_INVALID_SERVER_RESPONSE;
  return 0;
}

}  // namespace

HttpManager::HttpManager(LPCWSTR url, RequestMethod method)
    : url(url), method(method), hostName{}, urlPath{}, port(0), sessionHandle(nullptr),
      connectionHandle(nullptr), requestHandle(nullptr) {}

// The copy gets no handles and must run InitRequest itself.
HttpManager::HttpManager(const HttpManager& other)
    : url(other.url), method(other.method), hostName{}, urlPath{}, port(other.port),
      sessionHandle(nullptr), connectionHandle(nullptr), requestHandle(nullptr) {
  std::memcpy(hostName, other.hostName, sizeof hostName);
  std::memcpy(urlPath, other.urlPath, sizeof urlPath);
}

HttpManager& HttpManager::operator=(const HttpManager& other) {
  if (this != &other) {
    Close();
    url = other.url;
    method = other.method;
    std::memcpy(hostName, other.hostName, sizeof hostName);
    std::memcpy(urlPath, other.urlPath, sizeof urlPath);
    port = other.port;
  }
  return *this;
}

// Reuses the copy constructor for the data, then takes the three handles and nulls them in the
// source, so only one destructor releases them.
HttpManager::HttpManager(HttpManager&& other) noexcept : HttpManager(other) {
  sessionHandle = other.sessionHandle;
  connectionHandle = other.connectionHandle;
  requestHandle = other.requestHandle;
  other.sessionHandle = other.connectionHandle = other.requestHandle = nullptr;
}

HttpManager& HttpManager::operator=(HttpManager&& other) noexcept {
  if (this != &other) {
    *this = static_cast<const HttpManager&>(other);
    // By now the copy assignment has closed this object's own handles, so the handles taken over
    // replace nothing still open.
    sessionHandle = other.sessionHandle;
    connectionHandle = other.connectionHandle;
    requestHandle = other.requestHandle;
    other.sessionHandle = other.connectionHandle = other.requestHandle = nullptr;
  }
  return *this;
}

HttpManager::~HttpManager() { Close(); }

void HttpManager::InitRequest() {
  // A second run starts over instead of losing the first run's handles.
  Close();
  sessionHandle = InternetOpenW(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (sessionHandle == nullptr) return;
  crackUrl();
  int flags = 0;
  int connectPort = INTERNET_DEFAULT_HTTP_PORT;
  if (port == kSecurePort) {
    connectPort = kSecurePort;
    flags = INTERNET_FLAG_SECURE;
  }
  connectionHandle = InternetConnectW(sessionHandle, hostName,
                                      static_cast<INTERNET_PORT>(connectPort), nullptr, nullptr,
                                      INTERNET_SERVICE_HTTP, 0, 0);
  OpenRequest(method, flags);
}

int HttpManager::crackUrl() {
  URL_COMPONENTSW components;
  std::memset(&components, 0, sizeof components);
  components.dwStructSize = sizeof components;
  // Cracked into scratch buffers so that a failure leaves the members as they were.
  WCHAR host[512];
  WCHAR path[512];
  components.lpszHostName = host;
  components.dwHostNameLength = 512;
  components.lpszUrlPath = path;
  components.dwUrlPathLength = 512;
  // ICU_ESCAPE has escape sequences in the path decoded into the 512-character buffers.
  if (!InternetCrackUrlW(url, 0, ICU_ESCAPE, &components)) return 0;
  std::memcpy(hostName, host, sizeof host);
  std::memcpy(urlPath, path, sizeof path);
  port = components.nPort;
  return 1;
}

int HttpManager::AddRequestHeaders(LPCWSTR headers) {
  if (requestHandle == nullptr) return 0;
  return HttpAddRequestHeadersW(requestHandle, headers, static_cast<DWORD>(lstrlenW(headers)),
                                HTTP_ADDREQ_FLAG_ADD);
}

int HttpManager::SendRequest(const BYTE* body, DWORD length) {
  if (requestHandle == nullptr) return 0;
  // The body parameter is non-const in WinINet, hence the cast.
  BOOL sent = HttpSendRequestW(requestHandle, nullptr, 0, const_cast<BYTE*>(body), length);
  if (!sent) return sent;
  // Whether the request was secure is judged from the port again.
  if (DWORD refusal = RefusedResponse(requestHandle, port == kSecurePort)) {
    // The refused response is closed, so no part of it can be read as if it were sound.
    Release(requestHandle);
    SetLastError(refusal);
    return 0;
  }
  // Cleared so that a caller reading the last-error value after success sees no stale code.
  SetLastError(ERROR_SUCCESS);
  return sent;
}

// The response has already arrived inside HttpSendRequestW; this only tells whether the request
// handle survived SendRequest.
int HttpManager::ReceiveResponse() { return requestHandle != nullptr ? 1 : 0; }

int HttpManager::ReadData(LPVOID buffer, DWORD size, LPDWORD read) {
  if (requestHandle == nullptr) return 0;
  return InternetReadFile(requestHandle, buffer, size, read);
}

int HttpManager::QueryContentLength(LPDWORD length) {
  if (requestHandle == nullptr) return 0;
  DWORD bufferLength = sizeof(DWORD);
  // The number flag has WinINet convert the field into the DWORD, and bufferLength gives its size.
  return HttpQueryInfoW(requestHandle, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                        length, &bufferLength, nullptr);
}

int HttpManager::QueryReceivedDataSize(LPDWORD size) {
  if (requestHandle == nullptr) return 0;
  return InternetQueryDataAvailable(requestHandle, size, 0, 0);
}

int HttpManager::QueryStatusCode(LPDWORD code) {
  if (requestHandle == nullptr) return 0;
  DWORD bufferLength = sizeof(DWORD);
  return HttpQueryInfoW(requestHandle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, code,
                        &bufferLength, nullptr);
}

void HttpManager::Close() {
  // The session goes first; it takes its children with it, whose own release then only fails
  // harmlessly as on Windows.
  Release(sessionHandle);
  Release(connectionHandle);
  Release(requestHandle);
}

void HttpManager::OpenSession() {
  Release(sessionHandle);
  sessionHandle = InternetOpenW(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

// Releases an older connection before opening the new one; nothing happens without a session.
void HttpManager::Connect(int port) {
  if (sessionHandle == nullptr) return;
  Release(connectionHandle);
  connectionHandle = InternetConnectW(sessionHandle, hostName, static_cast<INTERNET_PORT>(port),
                                      nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
}

void HttpManager::OpenRequest(RequestMethod method, int flags) {
  if (connectionHandle == nullptr) return;
  const WCHAR* verb;
  switch (method) {
    case Get: verb = L"GET"; break;
    case Post: verb = L"POST"; break;
    // An unknown method returns before the release, so the earlier request handle, if any, stays.
    default: return;
  }
  Release(requestHandle);
  requestHandle = HttpOpenRequestW(connectionHandle, verb, urlPath, nullptr, nullptr, nullptr,
                                   static_cast<DWORD>(flags), 0);
}

// Converts in the ANSI code page; the zero-filled array supplies the terminator.
wchar_t* charToWChar(const char* text) {
  if (text == nullptr) return nullptr;
  const std::wstring wide = platform::ToWide(text, CP_ACP);
  wchar_t* result = new wchar_t[wide.size() + 1]();
  wide.copy(result, wide.size());
  return result;
}
