// The HTTP client library's whole interface: one request per HttpManager object, over WinINet.
//
// Typical use: construct with a URL and a method; InitRequest; AddRequestHeaders as needed;
// SendRequest; ReceiveResponse; QueryStatusCode and QueryContentLength; QueryReceivedDataSize
// and ReadData until no more data; Close (or let the destructor do it). Every operation that
// returns an int returns 0 for failure and non-zero for success; after a failed platform call
// the thread's last-error value tells why.
//
// Copies never share a handle: copying takes the URL, method, host name, path and port but no
// handles, while moving hands the handles over and leaves the source closed.
//
// A program outside this build includes <ZazaUpdate/HttpManager.h> from the installed headers;
// it needs nothing else of the project (UpdateTypes.h beside it names the few Windows types
// used here, the SDK's on Windows).
#pragma once

#include "UpdateTypes.h"

// The build defines UPDATE_API: exported from the library, imported by its callers.
#ifndef UPDATE_API
#define UPDATE_API
#endif

enum RequestMethod : int {
  Get = 0,
  Post = 1,
};

class UPDATE_API HttpManager {
 public:
  // Only the pointer is kept: the URL must outlive crackUrl and InitRequest.
  HttpManager(LPCWSTR url, RequestMethod method);
  HttpManager(const HttpManager& other);
  HttpManager& operator=(const HttpManager& other);
  HttpManager(HttpManager&& other) noexcept;
  HttpManager& operator=(HttpManager&& other) noexcept;
  ~HttpManager();

  // Opens the session, cracks the URL, connects and opens the request, each step only when the
  // one before succeeded. Port 443 means a secure connection; any other port connects to 80.
  void InitRequest();
  int crackUrl();
  int AddRequestHeaders(LPCWSTR headers);
  // A request without body passes a null pointer and 0.
  int SendRequest(const BYTE* body, DWORD length);
  int ReceiveResponse();
  int ReadData(LPVOID buffer, DWORD size, LPDWORD read);
  int QueryContentLength(LPDWORD length);
  int QueryReceivedDataSize(LPDWORD size);
  int QueryStatusCode(LPDWORD code);
  // Releases the handles; the object can be closed (and destroyed) again safely.
  void Close();

 private:
  void OpenSession();
  void Connect(int port);
  void OpenRequest(RequestMethod method, int flags);

  LPCWSTR url;
  RequestMethod method;
  WCHAR hostName[512];
  WCHAR urlPath[512];
  int port;
  HINTERNET sessionHandle;
  HINTERNET connectionHandle;
  HINTERNET requestHandle;
};

// A new wide copy of a narrow text in the ANSI code page, or null for null. The caller releases
// it with delete[]. Throws std::bad_alloc when memory runs out.
extern "C" UPDATE_API wchar_t* charToWChar(const char* text);
