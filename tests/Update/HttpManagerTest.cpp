// HttpManager through the shared library against real servers on the loopback interface.
#include "Update/HttpManager.h"

#include "Platform/Windows.h"

#include "tests/Update/LoopbackServers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using HttpManagerOverLoopback = testserver::LoopbackTest;

// The whole body, read the way callers do: ask what is there, read that much, until nothing.
bool ReadBody(HttpManager& http, std::string& body) {
  // 16 KiB caps each read, not the body; a larger available count is read over several passes of
  // the loop.
  std::vector<char> buffer(16 * 1024);
  for (;;) {
    DWORD available = 0;
    // A failed size query makes the whole read fail, rather than returning a partial body as if it
    // were complete.
    if (!http.QueryReceivedDataSize(&available)) return false;
    // A reported size of zero is taken as the end of the body, and it is the only way the loop
    // returns true.
    if (available == 0) return true;
    DWORD read = 0;
    // Reads no more than was reported and no more than fits: 40000 available with a 16384-byte
    // buffer reads 16384 now and the rest in later passes.
    DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
    if (!http.ReadData(buffer.data(), wanted, &read)) return false;
    // Appends only the count ReadData reported, which may be less than was asked for.
    body.append(buffer.data(), read);
  }
}

// The outcome of one exchange, filled in by Fetch; when sent is false only error is set, and every
// other field keeps its default.
struct Response {
  bool sent = false;
  DWORD error = 0;  // the last-error value after a failed send
  DWORD status = 0;
  bool hasLength = false;
  DWORD length = 0;
  std::string body;
};

// Runs one whole exchange on a fresh HttpManager: open, optional headers, send, then status,
// length and body. The steps that must succeed are checked with non-fatal expectations, so the
// caller still gets the fields back to compare.
Response Fetch(const wchar_t* url, RequestMethod method = Get, const wchar_t* headers = nullptr,
               const std::string& body = std::string()) {
  Response response;
  HttpManager http(url, method);
  http.InitRequest();
  if (headers != nullptr) {
    EXPECT_NE(http.AddRequestHeaders(headers), 0);
  }
  // An empty body goes out as a null pointer with length 0, the same call the consumer program
  // makes for a GET.
  response.sent = http.SendRequest(body.empty() ? nullptr
                                                : reinterpret_cast<const BYTE*>(body.data()),
                                   static_cast<DWORD>(body.size())) != 0;
  if (!response.sent) {
    // Read straight after the failed send, before any other call can change it; this is how a
    // refused redirect or an untrusted certificate reaches the test.
    response.error = GetLastError();
    return response;
  }
  // A request handle is still open after a successful send, so ReceiveResponse must report 1.
  EXPECT_EQ(http.ReceiveResponse(), 1);
  EXPECT_NE(http.QueryStatusCode(&response.status), 0);
  // The length query may fail, as it does for a chunked body; hasLength records which case
  // happened, and length then stays 0.
  response.hasLength = http.QueryContentLength(&response.length) != 0;
  EXPECT_TRUE(ReadBody(http, response.body));
  return response;
}

TEST_F(HttpManagerOverLoopback, GetAnswersStatusLengthAndBody) {
  Response response = Fetch(L"http://127.0.0.1/hello");
  ASSERT_TRUE(response.sent);
  EXPECT_EQ(response.status, 200u);
  EXPECT_EQ(response.body, "Hello from the test server");
  EXPECT_TRUE(response.hasLength);
  // The Content-Length the server sent must equal the bytes actually read, 26 for this greeting.
  EXPECT_EQ(response.length, response.body.size());
}

// Statuses outside 2xx still count as a successful send; judging the status is left to the caller.
TEST_F(HttpManagerOverLoopback, ErrorStatusesAreResponsesToo) {
  struct Case {
    const wchar_t* url;
    DWORD status;
  } cases[] = {
      {L"http://127.0.0.1/status/200", 200},
      {L"http://127.0.0.1/status/404", 404},
      {L"http://127.0.0.1/status/500", 500},
      {L"http://127.0.0.1/no/such/route", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    Response response = Fetch(c.url);
    ASSERT_TRUE(response.sent);
    EXPECT_EQ(response.status, c.status);
    // The /status route's body is "status <n>", so for 404 a length of 10 must match the 10 bytes
    // read.
    EXPECT_EQ(response.length, response.body.size());
  }
}

TEST_F(HttpManagerOverLoopback, PostSendsHeadersAndBinaryBody) {
  // The body holds an embedded NUL and bytes above 0x7f, so its length is sizeof minus the
  // terminator (17), not what strlen would give.
  static const char kBody[] = "name=zaza\0\x01\xff tail";
  const std::string body(kBody, sizeof kBody - 1);
  // Two header lines joined by CRLF, the first with non-ASCII characters; the echo shows how they
  // arrive and which Content-Length the library added.
  Response response = Fetch(L"http://127.0.0.1/echo", Post,
                            L"X-Zaza: gr\u00fc\u00dfe\r\nContent-Type: application/octet-stream",
                            body);
  ASSERT_TRUE(response.sent);
  EXPECT_EQ(response.status, 200u);
  // The two wide characters reach the server as their UTF-8 bytes; the labels are the echo route's
  // own fixed names.
  EXPECT_EQ(response.body, "method=POST\n"
                           "x-zaza=gr\xc3\xbc\xc3\x9f" "e\n"
                           "content-type=application/octet-stream\n"
                           "content-length=" + std::to_string(body.size()) + "\n"
                           "user-agent=User-Agent\n"
                           "body=" + body);
}

TEST_F(HttpManagerOverLoopback, RequestsCarryNothingTheCallerDidNotAskFor) {
  // A POST without body still states its length; neither request gets a made-up content type.
  Response post = Fetch(L"http://127.0.0.1/echo", Post);
  ASSERT_TRUE(post.sent);
  EXPECT_EQ(post.body, "method=POST\nx-zaza=(none)\ncontent-type=(none)\ncontent-length=0\n"
                       "user-agent=User-Agent\nbody=");
  // A header string that ends in CRLF is accepted too, and this GET gets no Content-Length at all.
  Response get = Fetch(L"http://127.0.0.1/echo", Get, L"X-Zaza: 1\r\n");
  ASSERT_TRUE(get.sent);
  EXPECT_EQ(get.body, "method=GET\nx-zaza=1\ncontent-type=(none)\ncontent-length=(none)\n"
                      "user-agent=User-Agent\nbody=");
}

TEST_F(HttpManagerOverLoopback, ChunkedBodyHasNoContentLength) {
  // /chunked streams 7-byte chunks without a length, so the length query must fail while the body
  // still arrives whole.
  Response response = Fetch(L"http://127.0.0.1/chunked");
  ASSERT_TRUE(response.sent);
  EXPECT_EQ(response.status, 200u);
  EXPECT_FALSE(response.hasLength);
  EXPECT_EQ(response.body, testserver::ChunkedBody());
}

TEST_F(HttpManagerOverLoopback, RedirectIsFollowed) {
  // The server answers with a redirect to /hello, which the library follows within one send, so
  // the caller sees only the final 200.
  Response response = Fetch(L"http://127.0.0.1/redirect");
  ASSERT_TRUE(response.sent);
  EXPECT_EQ(response.status, 200u);
  EXPECT_EQ(response.body, "Hello from the test server");
}

// A response the library refuses: its reason reaches the caller, and nothing of it is read.
TEST_F(HttpManagerOverLoopback, DowngradedOrAmbiguousResponsesAreRefused) {
  const std::string hello = "Hello from the test server";
  struct Case {
    const wchar_t* url;
    DWORD error;  // 0: sent, with the body below
    std::string body;
  } cases[] = {
      {L"https://127.0.0.1/to-http", ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, ""},
      {L"https://127.0.0.1/via-https", ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, ""},
      {L"https://127.0.0.1/redirect", 0, hello},
      {L"http://127.0.0.1/to-https", 0, hello},
      {L"https://127.0.0.1/lengths/5/100", ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {L"http://127.0.0.1/lengths/5,100", ERROR_HTTP_INVALID_SERVER_RESPONSE, ""},
      {L"http://127.0.0.1/lengths/6/6", 0, "xxxxxx"},
  };
  // /via-https first hops from https to https, so it checks that a downgrade is refused at the
  // second redirect too; the /lengths cases cover two disagreeing fields, one comma-joined field,
  // and two agreeing fields, which are accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    // Cleared first, so a failed send that sets no reason reads as 0 rather than as the previous
    // case's value.
    SetLastError(0);
    Response response = Fetch(c.url);
    // A case must be sent exactly when it expects no error, and a refused case yields an empty
    // body.
    EXPECT_EQ(response.sent, c.error == 0);
    EXPECT_EQ(response.error, c.error);
    EXPECT_EQ(response.body, c.body);
  }
}

TEST_F(HttpManagerOverLoopback, LargeBodyStreamsInOrder) {
  // 300 MiB is 314572800 bytes, the number in the URL, and it still fits a DWORD.
  constexpr DWORD kSize = 300u * 1024 * 1024;
  HttpManager http(L"http://127.0.0.1/pattern/314572800", Get);
  http.InitRequest();
  ASSERT_NE(http.SendRequest(nullptr, 0), 0);
  DWORD length = 0;
  ASSERT_NE(http.QueryContentLength(&length), 0);
  ASSERT_EQ(length, kSize);

  // One 64 KiB read plus one pattern period, so a read of up to 65536 bytes that starts at any
  // offset mod 251 stays inside it.
  std::string expected(64 * 1024 + 251, '\0');
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = testserver::PatternByte(i);
  std::vector<char> buffer(64 * 1024);
  uint64_t received = 0;
  for (;;) {
    DWORD available = 0;
    ASSERT_NE(http.QueryReceivedDataSize(&available), 0) << "at " << received;
    if (available == 0) break;
    DWORD read = 0;
    DWORD wanted = std::min<DWORD>(available, static_cast<DWORD>(buffer.size()));
    ASSERT_NE(http.ReadData(buffer.data(), wanted, &read), 0) << "at " << received;
    // A zero-byte read after a nonzero available count would make the loop spin forever, so it
    // fails at once.
    ASSERT_GT(read, 0u);
    // The pattern repeats every 251 bytes, so a read at offset received starts at received % 251
    // in expected: after 65536 bytes that is 65536 % 251 = 25.
    ASSERT_EQ(std::memcmp(buffer.data(), expected.data() + received % 251, read), 0)
        << "wrong bytes after " << received;
    received += read;
  }
  EXPECT_EQ(received, kSize);
  // Reading past the end keeps answering "nothing more".
  DWORD read = 1;
  // At the end, ReadData succeeds and sets read to 0; read starts at 1 so that a call leaving it
  // untouched would be caught.
  EXPECT_NE(http.ReadData(buffer.data(), 16, &read), 0);
  EXPECT_EQ(read, 0u);
}

TEST_F(HttpManagerOverLoopback, PortRuleChoosesBetween80And443) {
  // Port 443 is the secure server whatever the scheme; every other port means 80.
  const wchar_t* urls[] = {
      L"http://127.0.0.1:8080/hello",
      L"http://localhost:1/hello",
      L"https://127.0.0.1/hello",
      L"https://localhost:443/hello",
      L"http://127.0.0.1:443/hello",
      L"https://127.0.0.1:8443/hello",  // plain HTTP on 80: the scheme does not decide
  };
  for (const wchar_t* url : urls) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(url)));
    Response response = Fetch(url);
    ASSERT_TRUE(response.sent);
    EXPECT_EQ(response.body, "Hello from the test server");
  }
}

TEST_F(HttpManagerOverLoopback, UnreachableOrUntrustedServersFailToSend) {
  struct Case {
    const wchar_t* url;
    bool trust;
  } cases[] = {
      {L"https://127.0.0.1/hello", false},             // certificate from an unknown authority
      {L"http://127.0.0.2/hello", true},               // nothing listens there: closed port
      {L"http://zaza-update-test.invalid/hello", true},  // no such host
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    // Trust is set for each case: only the first withdraws the authority, and the others restore
    // it, so the missing listener or host is the only cause of failure.
    servers->TrustTestAuthority(c.trust);
    HttpManager http(c.url, Get);
    http.InitRequest();
    // The request handle opens even for a host that does not exist, so resolution and connection
    // failures appear only at send.
    EXPECT_EQ(http.ReceiveResponse(), 1);
    EXPECT_EQ(http.SendRequest(nullptr, 0), 0);
    // value starts at 7, so the check below shows that the failing queries left their output
    // untouched.
    DWORD value = 7;
    EXPECT_EQ(http.QueryStatusCode(&value), 0);
    EXPECT_EQ(http.QueryContentLength(&value), 0);
    EXPECT_EQ(value, 7u);
  }
}

TEST_F(HttpManagerOverLoopback, ReceiveResponseTellsWhetherARequestIsOpen) {
  HttpManager http(L"http://127.0.0.1/hello", Get);
  // Before InitRequest there is no request handle, so it reports 0; Close takes the handle away
  // again.
  EXPECT_EQ(http.ReceiveResponse(), 0);
  http.InitRequest();
  EXPECT_EQ(http.ReceiveResponse(), 1);  // before anything is sent
  http.Close();
  EXPECT_EQ(http.ReceiveResponse(), 0);
}

TEST_F(HttpManagerOverLoopback, CloseThenDestructionReleasesOnce) {
  auto http = std::make_unique<HttpManager>(L"http://127.0.0.1/hello", Get);
  http->InitRequest();
  ASSERT_NE(http->SendRequest(nullptr, 0), 0);
  http->Close();
  // A second Close must do nothing, and the destructor after it must not release the handles
  // again.
  http->Close();
  DWORD value = 0;
  EXPECT_EQ(http->QueryStatusCode(&value), 0);
  http.reset();
  // Handles are never reused, and the library still works afterwards.
  EXPECT_TRUE(Fetch(L"http://127.0.0.1/hello").sent);
}

TEST_F(HttpManagerOverLoopback, CopiesNeverShareHandles) {
  HttpManager source(L"http://127.0.0.1/hello", Get);
  source.InitRequest();
  ASSERT_NE(source.SendRequest(nullptr, 0), 0);
  {
    // The copy takes the URL and method but not the handles, so its ReceiveResponse reports no
    // open request.
    HttpManager copy(source);
    HttpManager assigned(L"http://127.0.0.1/chunked", Get);
    assigned.InitRequest();
    assigned = source;  // releases its own request first
    EXPECT_EQ(copy.ReceiveResponse(), 0);
    EXPECT_EQ(assigned.ReceiveResponse(), 0);
    // Closing the copies must leave the source's request alone, which is read to the end below.
    copy.Close();
    assigned.Close();
    // The copies take the URL along: they can run a request of their own.
    copy.InitRequest();
    ASSERT_NE(copy.SendRequest(nullptr, 0), 0);
    std::string body;
    EXPECT_TRUE(ReadBody(copy, body));
    EXPECT_EQ(body, "Hello from the test server");
  }
  // Closing and destroying the copies left the source's request alone.
  std::string body;
  EXPECT_TRUE(ReadBody(source, body));
  EXPECT_EQ(body, "Hello from the test server");
  source.Close();
}

TEST_F(HttpManagerOverLoopback, MovingHandsTheRequestOver) {
  HttpManager source(L"http://127.0.0.1/hello", Get);
  source.InitRequest();
  ASSERT_NE(source.SendRequest(nullptr, 0), 0);
  HttpManager moved(std::move(source));
  // The moved-from object has no request left and can still be closed; the moved-to one reads the
  // body that the source's send produced.
  EXPECT_EQ(source.ReceiveResponse(), 0);
  source.Close();
  std::string body;
  EXPECT_TRUE(ReadBody(moved, body));
  EXPECT_EQ(body, "Hello from the test server");
}

// The example program, an outside caller, saves exactly the body and refuses error statuses.
TEST_F(HttpManagerOverLoopback, ExampleProgramDownloadsToAFile) {
  testsupport::TempDir dir;
  const std::string file = dir.file("download.bin");
  const std::string program = UPDATE_DOWNLOAD_PROGRAM;
  // Exit status 0 means the file was saved; on failure the log is printed to show why.
  ASSERT_EQ(testsupport::RunCommand(program + " http://127.0.0.1/pattern/5000000 '" + file + "'",
                                    dir.file("log.txt")),
            0)
      << testsupport::ReadFile(dir.file("log.txt"));
  std::string saved = testsupport::ReadFile(file);
  ASSERT_EQ(saved.size(), 5000000u);
  for (size_t i = 0; i < saved.size(); ++i) {
    // Each byte is checked against the pattern at its absolute offset, stopping at the first
    // mismatch.
    ASSERT_EQ(saved[i], testserver::PatternByte(i)) << "at " << i;
  }
  EXPECT_NE(testsupport::ReadFile(dir.file("log.txt")).find("5000000 / 5000000 bytes (100 %)"),
            std::string::npos);

  const std::string missing = dir.file("missing.bin");
  // A 404 makes the program exit with 1 and leave no file behind, so an error page is never saved
  // as the download.
  EXPECT_EQ(testsupport::RunCommand(program + " http://127.0.0.1/status/404 '" + missing + "'",
                                    dir.file("log404.txt")),
            1);
  EXPECT_FALSE(std::filesystem::exists(missing));

  // The program links the library alone and reads the reason of a failure from it.
  servers->TrustTestAuthority(false);
  // With the authority withdrawn the TLS handshake fails, and the program's message carries the
  // library's last-error value.
  EXPECT_EQ(testsupport::RunCommand(program + " https://127.0.0.1/hello '" + missing + "'",
                                    dir.file("logca.txt")),
            1);
  EXPECT_NE(testsupport::ReadFile(dir.file("logca.txt")).find("request failed (error 12045)"),
            std::string::npos)
      << testsupport::ReadFile(dir.file("logca.txt"));
}

TEST(CharToWChar, DecodesTheAnsiCodePage) {
  // charToWChar decodes through the ANSI code page, and the expected text assumes UTF-8 input, so
  // the test is skipped elsewhere.
  if (GetACP() != CP_UTF8) GTEST_SKIP() << "the ANSI code page here is not UTF-8";
  // Sequences of two, three and four bytes; the last lies beyond the 16-bit range.
  wchar_t* text = charToWChar("gr\xc3\xbc\xc3\x9f" "e \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x8e\xa5");
  EXPECT_STREQ(text, L"gr\u00fc\u00dfe \u4e2d\u6587 \U0001F3A5");
  delete[] text;
}

}  // namespace
