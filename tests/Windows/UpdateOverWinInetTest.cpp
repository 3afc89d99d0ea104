// Update.dll against a real WinINet (Wine's) and a real server on 127.0.0.1. The library
// connects to port 80 (443 for https) whatever the URL says, so the server is reached as the
// proxy that WinINet's preconfigured settings take from http_proxy.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/Support/Command.h"
#include "Platform/Windows.h"
#include "Update/HttpManager.h"
#include "tests/Support/TempDir.h"

namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
  return bytes;
}

class UpdateOverWinInet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream portFile(HTTP_SERVER_PORT_FILE);
    int port = 0;
    portFile >> port;
    ASSERT_GT(port, 0) << "no test server (" HTTP_SERVER_PORT_FILE ")";
    std::string proxy = "http://127.0.0.1:" + std::to_string(port);
    testsupport::SetEnvironment("http_proxy", proxy.c_str());
    // A bypass list from the surroundings would take the loopback past the server.
    testsupport::SetEnvironment("no_proxy", nullptr);
  }

  // Opens and sends a request without body; its status code, 0 when it was not sent.
  static DWORD Send(HttpManager& http) {
    http.InitRequest();
    DWORD status = 0;
    if (!http.SendRequest(nullptr, 0) || !http.QueryStatusCode(&status)) return 0;
    return status;
  }

  // Reads the whole body of a sent request.
  static std::string Body(HttpManager& http) {
    std::string body;
    DWORD available = 0;
    while (http.QueryReceivedDataSize(&available) && available > 0) {
      std::string part(available, '\0');
      DWORD read = 0;
      if (!http.ReadData(&part[0], available, &read) || read == 0) break;
      body.append(part, 0, read);
    }
    return body;
  }
};

TEST_F(UpdateOverWinInet, DownloadsAMebibyteWithItsLength) {
  HttpManager http(L"http://127.0.0.1/bytes/1048576", Get);
  ASSERT_EQ(200u, Send(http));
  EXPECT_EQ(1, http.ReceiveResponse());
  DWORD length = 0;
  EXPECT_TRUE(http.QueryContentLength(&length));
  EXPECT_EQ(1048576u, length);
  EXPECT_TRUE(Body(http) == Pattern(1048576)) << "body differs";
}

TEST_F(UpdateOverWinInet, ChunkedBodyHasNoContentLength) {
  HttpManager http(L"http://127.0.0.1/chunked/100000", Get);
  ASSERT_EQ(200u, Send(http));
  DWORD length = 12345;
  EXPECT_FALSE(http.QueryContentLength(&length));
  EXPECT_EQ(static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND), GetLastError());
  EXPECT_TRUE(Body(http) == Pattern(100000));
}

TEST_F(UpdateOverWinInet, PostSendsHeadersAndBody) {
  HttpManager http(L"http://127.0.0.1/echo", Post);
  http.InitRequest();
  ASSERT_TRUE(http.AddRequestHeaders(L"X-Zaza: ping\r\n"));
  const char body[] = "version=1.2.3";
  ASSERT_TRUE(http.SendRequest(reinterpret_cast<const BYTE*>(body), sizeof body - 1));
  EXPECT_EQ("ping|version=1.2.3", Body(http));
}

TEST_F(UpdateOverWinInet, ErrorStatusIsAnAnswerNotAFailure) {
  HttpManager http(L"http://127.0.0.1/status/404", Get);
  EXPECT_EQ(404u, Send(http));
  EXPECT_EQ("status 404", Body(http));
}

TEST_F(UpdateOverWinInet, AnExplicitPortOtherThan443StillConnectsTo80) {
  HttpManager http(L"http://127.0.0.1:8080/target", Get);
  ASSERT_EQ(200u, Send(http));
  std::string target = Body(http);
  EXPECT_NE(std::string::npos, target.find("/target")) << target;
  EXPECT_EQ(std::string::npos, target.find("8080")) << target;
}

TEST_F(UpdateOverWinInet, HandlesAreReleasedOnceAndNeverShared) {
  HttpManager source(L"http://127.0.0.1/bytes/100", Get);
  ASSERT_EQ(200u, Send(source));
  {
    HttpManager copy(source);
    EXPECT_EQ(0, copy.ReceiveResponse()) << "a copy takes no handle";
    copy.Close();
    EXPECT_EQ(200u, Send(copy)) << "but the URL, for a request of its own";
    EXPECT_TRUE(Body(copy) == Pattern(100));
    copy.Close();
  }
  HttpManager moved(std::move(source));
  EXPECT_EQ(0, source.ReceiveResponse());
  source.Close();
  EXPECT_TRUE(Body(moved) == Pattern(100)) << "the request survived its copy and the move";
  moved.Close();
  moved.Close();
}

// The example program, an outside caller, run by the command interpreter (it lies beside us).
TEST_F(UpdateOverWinInet, ExampleProgramDownloadsToAFile) {
  testsupport::TempDir dir;
  const std::string file = dir.file("download.bin");
  ASSERT_EQ(0, testsupport::RunCommand("UpdateDownload.exe http://127.0.0.1/bytes/300000 \"" +
                                           file + "\"",
                                       dir.path() / "log.txt"))
      << testsupport::ReadFile(dir.path() / "log.txt");
  EXPECT_TRUE(testsupport::ReadFile(file) == Pattern(300000));
  EXPECT_NE(0, testsupport::RunCommand("UpdateDownload.exe http://127.0.0.1/status/404 \"" +
                                           dir.file("missing.bin") + "\"",
                                       dir.path() / "log404.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.bin"));
}

TEST_F(UpdateOverWinInet, RefusedConnectionFailsTheSend) {
  // A proxy port nobody listens on.
  testsupport::SetEnvironment("http_proxy", "http://127.0.0.1:1");
  HttpManager http(L"http://127.0.0.1/bytes/10", Get);
  http.InitRequest();
  EXPECT_EQ(1, http.ReceiveResponse()) << "the request is open before anything is sent";
  EXPECT_EQ(0, http.SendRequest(nullptr, 0));
  SetUpTestSuite();
}

// The conversion itself is tested with the library's other local cases; here: its export.
TEST(UpdateExports, CharToWCharIsExportedUndecorated) {
  HMODULE library = LoadLibraryA(UPDATE_PATH);
  ASSERT_NE(library, nullptr);
  using Function = wchar_t* (*)(const char*);
  auto function = reinterpret_cast<Function>(GetProcAddress(library, "charToWChar"));
  ASSERT_NE(function, nullptr);
  std::unique_ptr<wchar_t[]> text(function("http://127.0.0.1/a b"));
  EXPECT_STREQ(L"http://127.0.0.1/a b", text.get());
  FreeLibrary(library);
}

}  // namespace
