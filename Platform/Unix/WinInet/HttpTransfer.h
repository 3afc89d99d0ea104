// One HTTP exchange driven through libcurl's multi interface on the caller's thread.
//
// The transfer only advances inside Start, WaitForData and Read. Body bytes go into a bounded
// ring; when it is full the transfer pauses until the caller has read, so a response of any
// size costs the same memory.
#pragma once

#include "Platform/Unix/Types.h"
#include "Platform/Unix/WinInet/ByteRing.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

typedef void CURL;
typedef void CURLM;
struct curl_slist;

namespace platform::inet {

struct TransferSettings {
  std::string url;
  std::string verb;
  std::string agent;
  std::vector<std::pair<std::string, std::string>> headers;
  bool hasBody = false;
  std::string body;
  bool followRedirects = true;
  // Followed redirects may go from https to http (INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP).
  bool allowHttpsToHttp = false;
  DWORD accessType = 0;
  std::string proxy;
  std::string proxyBypass;
  DWORD connectTimeoutMs = 60000;
  DWORD receiveTimeoutMs = 30000;
};

// The final response's status line and header fields, as received.
struct ResponseHead {
  int statusCode = 0;
  std::string version;
  std::string statusText;
  std::vector<std::pair<std::string, std::string>> fields;
};

class HttpTransfer {
 public:
  HttpTransfer();
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Sends the request and waits for the final response's header block. Returns 0 or a
  // WinINet error code.
  DWORD Start(const TransferSettings& settings);
  // Waits until body bytes are buffered or the body has ended; *available is the buffered
  // count (0 at the end). Returns 0 or an error code.
  DWORD WaitForData(DWORD* available);
  // Fills the buffer unless the body ends first. Bytes beyond what is buffered are written
  // straight into it.
  DWORD Read(char* buffer, DWORD size, DWORD* read);

  bool HasResponse() const { return headComplete; }
  // The URL of the latest request the transfer made (after redirects); empty before Start.
  std::string EffectiveUrl() const;
  const ResponseHead& head() const { return response; }

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  // At the end of a response's header block: 0, or the error that refuses the response.
  DWORD CheckHead(bool followed);

  template <typename Ready>
  DWORD Pump(Ready ready);
  DWORD ErrorFromCurl(int code) const;
  void Release();

  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headerList = nullptr;
  char errorText[256];  // CURL_ERROR_SIZE
  ByteRing ring;
  // The caller's buffer while Read waits for the network.
  char* direct = nullptr;
  size_t directSpace = 0;
  size_t directFilled = 0;
  ResponseHead response;
  bool followRedirects = true;
  bool allowHttpsToHttp = false;
  bool headComplete = false;
  bool paused = false;
  bool done = false;
  DWORD failure = 0;
  // Why a header callback stopped the transfer; reported instead of curl's own code.
  DWORD refusal = 0;
  DWORD receiveTimeoutMs = 30000;
  std::chrono::steady_clock::time_point lastProgress;
};

}  // namespace platform::inet
