// The WinINet calls the HTTP library makes, with the error codes callers see.
#include "Platform/Windows.h"

#include "tests/Update/LoopbackServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testserver::TestServer;

// --- URL cracking ------------------------------------------------------------------------------

struct Cracked {
  // ok is what InternetCrackUrlW returned; error is read right after the call on success too, so
  // it only means something when ok is FALSE.
  BOOL ok = FALSE;
  DWORD error = 0;
  std::wstring host, path, extra;
  INTERNET_PORT port = 0;
  INTERNET_SCHEME scheme = INTERNET_SCHEME_DEFAULT;
};

// Host and path start as the sentinel "unchanged" so callers can see whether a failed crack wrote
// into them. The path vector always holds at least 16 characters so the sentinel fits, while the
// call is told only pathSize: with pathSize 8 the vector has 16 slots but dwUrlPathLength says 8.
// Without withExtra no extra buffer is offered, so the query stays in the path.
Cracked Crack(const wchar_t* url, DWORD flags, bool withExtra, DWORD pathSize = 512) {
  WCHAR host[512] = L"unchanged";
  std::vector<WCHAR> path(std::max<DWORD>(pathSize, 16), L'\0');
  std::wcscpy(path.data(), L"unchanged");
  WCHAR extra[512] = L"";
  URL_COMPONENTSW parts;
  // Zeroing leaves every unrequested component with a null pointer and zero length, so the call
  // fills only host, path and, when asked, extra.
  std::memset(&parts, 0, sizeof parts);
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = 512;
  parts.lpszUrlPath = path.data();
  parts.dwUrlPathLength = pathSize;
  if (withExtra) {
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 512;
  }
  Cracked result;
  result.ok = InternetCrackUrlW(url, 0, flags, &parts);
  // Read at once, before any other call can overwrite the thread's last-error value.
  result.error = GetLastError();
  // Copies stop at the first null, so after a failure they still read "unchanged".
  result.host = host;
  result.path = path.data();
  result.extra = extra;
  result.port = parts.nPort;
  result.scheme = parts.nScheme;
  return result;
}

// As the table expects, the default port follows the scheme (80, 443, 21), brackets and user
// information stay out of the host, "#top" is absent from the path, a space becomes %20, non-ASCII
// characters become UTF-8 escapes and an existing %41 is kept.
TEST(CrackUrl, SplitsAndEscapesTheParts) {
  struct Case {
    const wchar_t* url;
    const wchar_t* host;
    const wchar_t* path;
    INTERNET_PORT port;
    INTERNET_SCHEME scheme;
  } cases[] = {
      {L"http://example.com/a/b.zip", L"example.com", L"/a/b.zip", 80, INTERNET_SCHEME_HTTP},
      {L"HTTPS://Example.com", L"Example.com", L"", 443, INTERNET_SCHEME_HTTPS},
      {L"http://h:8080/x?q=1&r=a b#top", L"h", L"/x?q=1&r=a%20b", 8080, INTERNET_SCHEME_HTTP},
      {L"http://user:secret@h/p", L"h", L"/p", 80, INTERNET_SCHEME_HTTP},
      {L"http://[::1]:81/v6", L"::1", L"/v6", 81, INTERNET_SCHEME_HTTP},
      {L"http://h/gr\u00fc\u00dfe/%41 \"x\"", L"h", L"/gr%C3%BC%C3%9Fe/%41%20%22x%22", 80,
       INTERNET_SCHEME_HTTP},
      {L"ftp://files.example/f", L"files.example", L"/f", 21, INTERNET_SCHEME_FTP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    Cracked cracked = Crack(c.url, ICU_ESCAPE, false);
    // An ASSERT inside the loop ends the whole test at the first failing URL and prints its error
    // code.
    ASSERT_TRUE(cracked.ok) << cracked.error;
    EXPECT_EQ(cracked.host, c.host);
    EXPECT_EQ(cracked.path, c.path);
    EXPECT_EQ(cracked.port, c.port);
    EXPECT_EQ(cracked.scheme, c.scheme);
  }
}

// With an extra buffer, "?q=1#frag" moves out of the path; ICU_DECODE turns %20 and the two-byte
// UTF-8 escape back into a space and one character.
TEST(CrackUrl, ExtraInformationSeparateWhenAskedFor) {
  Cracked cracked = Crack(L"http://h/p?q=1#frag", 0, true);
  ASSERT_TRUE(cracked.ok);
  EXPECT_EQ(cracked.path, L"/p");
  EXPECT_EQ(cracked.extra, L"?q=1#frag");
  Cracked decoded = Crack(L"http://h/a%20b%C3%BC", ICU_DECODE, false);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.path, L"/a b\u00fc");
}

// Each URL must fail with its own code and leave both sentinels in place. In the last case the
// 35-character path cannot fit the 8 characters the call is told about, so the result is
// ERROR_INSUFFICIENT_BUFFER.
TEST(CrackUrl, RejectsWhatIsNoUrlAndWritesNothing) {
  struct Case {
    const wchar_t* url;
    DWORD error;
    DWORD pathSize;
  } cases[] = {
      {L"127.0.0.1/hello", ERROR_INTERNET_UNRECOGNIZED_SCHEME, 512},
      {L"://h/p", ERROR_INTERNET_UNRECOGNIZED_SCHEME, 512},
      {L"http://h:99999/p", ERROR_INTERNET_INVALID_URL, 512},
      {L"http://h:8o/p", ERROR_INTERNET_INVALID_URL, 512},
      {L"http:///p", ERROR_INTERNET_INVALID_URL, 512},
      {L"http://h/a-path-longer-than-the-buffer", ERROR_INSUFFICIENT_BUFFER, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    Cracked cracked = Crack(c.url, ICU_ESCAPE, false, c.pathSize);
    EXPECT_FALSE(cracked.ok);
    EXPECT_EQ(cracked.error, c.error);
    EXPECT_EQ(cracked.host, L"unchanged");
    EXPECT_EQ(cracked.path, L"unchanged");
  }
}

// --- Requests against the loopback servers -----------------------------------------------------

class WinInet : public testserver::LoopbackTest {
 protected:
  // When the base class fails fatally, no session is opened and TearDown finds session still null.
  void SetUp() override {
    LoopbackTest::SetUp();
    if (HasFatalFailure()) return;
    session = InternetOpenW(L"User-Agent", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(session, nullptr);
  }
  // Closing the session also closes every connection and request opened under it (see
  // ClosingAParentClosesItsChildren), so the handles Open returns are never closed one by one.
  void TearDown() override {
    if (session != nullptr) InternetCloseHandle(session);
  }

  // HTTPS is chosen only by port 443. The connection handle is not returned; it lives until the
  // session closes. EXPECT is used because gtest's ASSERT macros cannot appear in a function that
  // returns a value.
  HINTERNET Open(const wchar_t* host, INTERNET_PORT port, const wchar_t* path,
                 const wchar_t* verb = L"GET") {
    HINTERNET connection = InternetConnectW(session, host, port, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    EXPECT_NE(connection, nullptr);
    DWORD flags = port == INTERNET_DEFAULT_HTTPS_PORT ? INTERNET_FLAG_SECURE : 0;
    HINTERNET request = HttpOpenRequestW(connection, verb, path, nullptr, nullptr, nullptr,
                                         flags, 0);
    EXPECT_NE(request, nullptr);
    return request;
  }

  // The last-error value a failed send leaves, or 0 when it succeeded.
  DWORD SendError(HINTERNET request) {
    // Cleared first so the result reflects only this send.
    SetLastError(0);
    if (HttpSendRequestW(request, nullptr, 0, nullptr, 0)) return 0;
    return GetLastError();
  }

  HINTERNET session = nullptr;
};

TEST_F(WinInet, FailuresCarryWinInetCodes) {
  EXPECT_EQ(SendError(Open(L"zaza-update-test.invalid", 80, L"/hello")),
            static_cast<DWORD>(ERROR_INTERNET_NAME_NOT_RESOLVED));
  EXPECT_EQ(SendError(Open(L"127.0.0.1", 1, L"/hello")),
            static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
  servers->TrustTestAuthority(false);
  EXPECT_EQ(SendError(Open(L"127.0.0.1", 443, L"/hello")),
            static_cast<DWORD>(ERROR_INTERNET_INVALID_CA));
  servers->TrustTestAuthority(true);
  EXPECT_EQ(SendError(Open(L"127.0.0.1", 443, L"/hello")), 0u);

  // The certificate does not name 127.0.0.2.
  TestServer other("127.0.0.2", 443, &servers->serverFiles());
  ASSERT_TRUE(other.running());
  EXPECT_EQ(SendError(Open(L"127.0.0.2", 443, L"/hello")),
            static_cast<DWORD>(ERROR_INTERNET_SEC_CERT_CN_INVALID));

  HINTERNET slow = Open(L"127.0.0.1", 80, L"/slow");
  DWORD timeout = 300;
  ASSERT_TRUE(InternetSetOptionW(slow, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout));
  EXPECT_EQ(SendError(slow), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
}

// What a send ends with and, when it succeeded, the status and body the caller reads.
struct Outcome {
  // status stays 0 and body empty unless the send succeeded; the body is read only for status 200.
  DWORD error;
  DWORD status;
  std::string body;
  bool operator==(const Outcome& other) const {
    return error == other.error && status == other.status && body == other.body;
  }
};

// Lets gtest print both Outcomes when EXPECT_EQ fails.
std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  return out << "error " << outcome.error << ", status " << outcome.status << ", body \""
             << outcome.body << "\"";
}

// Flags come from each case rather than from Open. /via-https is refused although its first hop
// stays on HTTPS, because the second hop goes to plain HTTP. With NO_AUTO_REDIRECT the 302 itself
// is the answer, and no body is read. From port 80 both redirects are followed.
TEST_F(WinInet, RedirectFromHttpsToHttpFailsUnlessTheRequestAllowsIt) {
  const std::string hello = "Hello from the test server";
  const DWORD refused = ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
  struct Case {
    INTERNET_PORT port;
    const wchar_t* path;
    DWORD flags;
    Outcome expected;
  } cases[] = {
      {443, L"/to-http", INTERNET_FLAG_SECURE, {refused, 0, ""}},
      {443, L"/via-https", INTERNET_FLAG_SECURE, {refused, 0, ""}},
      {443, L"/redirect", INTERNET_FLAG_SECURE, {0, 200, hello}},
      {443, L"/to-http", INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP,
       {0, 200, hello}},
      {443, L"/to-http", INTERNET_FLAG_SECURE | INTERNET_FLAG_NO_AUTO_REDIRECT, {0, 302, ""}},
      {80, L"/to-https", 0, {0, 200, hello}},
      {80, L"/to-http", 0, {0, 200, hello}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)) + " port " +
                 std::to_string(c.port) + " flags " + std::to_string(c.flags));
    HINTERNET connection = InternetConnectW(session, L"127.0.0.1", c.port, nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    ASSERT_NE(connection, nullptr);
    HINTERNET request = HttpOpenRequestW(connection, L"GET", c.path, nullptr, nullptr, nullptr,
                                         c.flags, 0);
    ASSERT_NE(request, nullptr);
    Outcome outcome{SendError(request), 0, ""};
    if (outcome.error == 0) {
      DWORD size = sizeof outcome.status;
      // The return value is ignored: a failed query leaves status 0, which the comparison then
      // reports.
      HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &outcome.status,
                     &size, nullptr);
      if (outcome.status == 200) {
        char buffer[256];
        DWORD read = 0;
        // Ends when a read fails or returns zero bytes, the end of the body.
        while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0) {
          outcome.body.append(buffer, read);
        }
      }
    }
    EXPECT_EQ(outcome, c.expected);
    // Also closes the request opened under it.
    InternetCloseHandle(connection);
  }
}

// Each path is tried over HTTP and HTTPS. /lengths/5/100 sends two different lengths and is
// refused; /lengths/100/100 repeats one length and yields Content-Length 100 with a 100-byte body.
TEST_F(WinInet, ConflictingContentLengthsRefuseTheResponse) {
  const DWORD refused = ERROR_HTTP_INVALID_SERVER_RESPONSE;
  struct Case {
    const wchar_t* path;
    DWORD error;
    DWORD length;
  } cases[] = {
      {L"/lengths/5/100", refused, 0},
      {L"/lengths/100/5", refused, 0},
      {L"/lengths/5,100", refused, 0},
      {L"/lengths/100/100", 0, 100},
      {L"/lengths/100,100", 0, 100},
      {L"/lengths/100", 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
    for (INTERNET_PORT port : {INTERNET_DEFAULT_HTTP_PORT, INTERNET_DEFAULT_HTTPS_PORT}) {
      HINTERNET request = Open(L"127.0.0.1", port, c.path);
      ASSERT_EQ(SendError(request), c.error) << "port " << port;
      // After a refusal there is no response to query or read.
      if (c.error != 0) continue;
      DWORD length = 0;
      DWORD size = sizeof length;
      ASSERT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                 &length, &size, nullptr));
      EXPECT_EQ(length, c.length);
      char buffer[256];
      DWORD read = 0;
      std::string body;
      while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0) {
        body.append(buffer, read);
      }
      EXPECT_EQ(body.size(), c.length);
    }
  }
}

// Before the send there is no response, so the status query fails with
// ERROR_HTTP_HEADER_NOT_FOUND. Content-Length 26 is the length of "Hello from the test server".
TEST_F(WinInet, QueryInfoAnswersFromTheFinalResponse) {
  HINTERNET request = Open(L"127.0.0.1", 80, L"/hello");
  DWORD number = 0;
  DWORD size = sizeof number;
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &number,
                              &size, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));

  ASSERT_EQ(SendError(request), 0u);
  ASSERT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &number,
                             &size, nullptr));
  EXPECT_EQ(number, 200u);
  ASSERT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                             &number, &size, nullptr));
  EXPECT_EQ(number, 26u);

  // A WORD holds 2 bytes, fewer than the number query needs, so the call fails with
  // ERROR_INSUFFICIENT_BUFFER.
  WORD tooSmall = 0;
  DWORD smallSize = sizeof tooSmall;
  EXPECT_FALSE(HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                              &tooSmall, &smallSize, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  WCHAR text[64];
  // textSize is in bytes; on success it holds the text length without the terminator: 10
  // characters of "text/plain" give 20 bytes.
  DWORD textSize = sizeof text;
  ASSERT_TRUE(HttpQueryInfoW(request, HTTP_QUERY_CONTENT_TYPE, text, &textSize, nullptr));
  EXPECT_STREQ(text, L"text/plain");
  EXPECT_EQ(textSize, 10 * sizeof(WCHAR));

  // A chunked response has no Content-Length even after a successful send.
  HINTERNET chunked = Open(L"127.0.0.1", 80, L"/chunked");
  ASSERT_EQ(SendError(chunked), 0u);
  EXPECT_FALSE(HttpQueryInfoW(chunked, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                              &number, &size, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));

  // After a redirect the answers are the target's.
  HINTERNET redirected = Open(L"127.0.0.1", 80, L"/redirect");
  ASSERT_EQ(SendError(redirected), 0u);
  ASSERT_TRUE(HttpQueryInfoW(redirected, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                             &number, &size, nullptr));
  EXPECT_EQ(number, 200u);
}

// A 5-byte buffer forces many reads, whose concatenation must equal ChunkedBody(). available
// starts at 1 so the check proves the call wrote 0.
TEST_F(WinInet, SmallReadsReturnTheBodyInOrderThenNothing) {
  HINTERNET request = Open(L"127.0.0.1", 80, L"/chunked");
  ASSERT_EQ(SendError(request), 0u);
  std::string body;
  char buffer[5];
  DWORD read = 0;
  while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0) {
    body.append(buffer, read);
  }
  EXPECT_EQ(body, testserver::ChunkedBody());
  DWORD available = 1;
  EXPECT_TRUE(InternetQueryDataAvailable(request, &available, 0, 0));
  EXPECT_EQ(available, 0u);
}

// The first read returns the 10 bytes that were sent. The second fails with
// ERROR_INTERNET_CONNECTION_ABORTED and reads zero bytes, so a cut-off body is not mistaken for a
// normal end.
TEST_F(WinInet, CutOffBodyIsAnErrorNotAnEnd) {
  HINTERNET request = Open(L"127.0.0.1", 80, L"/truncated");
  ASSERT_EQ(SendError(request), 0u);
  char buffer[2000];
  DWORD read = 0;
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &read));
  EXPECT_EQ(std::string(buffer, read), "0123456789");
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CONNECTION_ABORTED));
}

// A missing colon, a lone CR and a space in the name are all rejected. A length of -1 makes the
// call measure the null-terminated string. ADD_IF_NEW fails once X-Zaza exists, while
// COALESCE_WITH_COMMA merges the values into "first, second". The echo shows no Content-Type and a
// Content-Length of 3 taken from the body.
TEST_F(WinInet, HeadersAreCheckedAndCombined) {
  HINTERNET request = Open(L"127.0.0.1", 80, L"/echo", L"POST");
  for (const wchar_t* bad : {L"no colon here", L"X-A: 1\rX-B: 2", L"Bad Name: 1"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
    EXPECT_FALSE(HttpAddRequestHeadersW(request, bad, static_cast<DWORD>(-1),
                                        HTTP_ADDREQ_FLAG_ADD));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_INVALID_HEADER));
  }
  ASSERT_TRUE(HttpAddRequestHeadersW(request, L"X-Zaza: first\r\n", static_cast<DWORD>(-1),
                                     HTTP_ADDREQ_FLAG_ADD));
  EXPECT_FALSE(HttpAddRequestHeadersW(request, L"X-Zaza: again", static_cast<DWORD>(-1),
                                      HTTP_ADDREQ_FLAG_ADD_IF_NEW));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_ALREADY_EXISTS));
  ASSERT_TRUE(HttpAddRequestHeadersW(request, L"X-Zaza: second", static_cast<DWORD>(-1),
                                     HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA));
  char body[] = "abc";
  ASSERT_TRUE(HttpSendRequestW(request, nullptr, 0, body, 3));
  char buffer[512];
  DWORD read = 0;
  ASSERT_TRUE(InternetReadFile(request, buffer, sizeof buffer, &read));
  EXPECT_EQ(std::string(buffer, read),
            "method=POST\nx-zaza=first, second\ncontent-type=(none)\ncontent-length=3\n"
            "user-agent=User-Agent\nbody=abc");
}

// Once the session closes, its connection and request are invalid: closing or reading them gives
// ERROR_INVALID_HANDLE. Opening a request on a request handle gives
// ERROR_INTERNET_INCORRECT_HANDLE_TYPE.
TEST_F(WinInet, ClosingAParentClosesItsChildren) {
  HINTERNET connection = InternetConnectW(session, L"127.0.0.1", 80, nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestW(connection, L"GET", L"/hello", nullptr, nullptr, nullptr,
                                       0, 0);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(SendError(request), 0u);
  // A request handle is no connection.
  EXPECT_EQ(HttpOpenRequestW(request, L"GET", L"/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));

  ASSERT_TRUE(InternetCloseHandle(session));
  // Nulled so that TearDown does not close the session a second time.
  session = nullptr;
  for (HINTERNET handle : {connection, request}) {
    EXPECT_FALSE(InternetCloseHandle(handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  DWORD read = 0;
  char buffer[4];
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &read));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A null session handle also gives ERROR_INVALID_HANDLE.
  EXPECT_EQ(InternetConnectW(nullptr, L"h", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
