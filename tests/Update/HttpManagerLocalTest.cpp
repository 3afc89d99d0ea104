// HttpManager where no server takes part: shared by the Linux tests and the Windows build's
// tests under Wine.
#include "Update/HttpManager.h"

#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HttpManagerWithoutServer, WithoutRequestHandleEverythingFails) {
  // Method 2 opens no request; a URL that cannot be cracked leaves no host to connect to.
  struct Case {
    const wchar_t* url;
    int method;
  } cases[] = {{L"http://127.0.0.1/hello", 2}, {L"not a url", Get}, {L"http://", Get}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    HttpManager http(c.url, static_cast<RequestMethod>(c.method));
    http.InitRequest();
    char buffer[8];
    DWORD value = 0;
    EXPECT_EQ(http.ReceiveResponse(), 0);
    EXPECT_EQ(http.AddRequestHeaders(L"X-Zaza: 1"), 0);
    EXPECT_EQ(http.SendRequest(nullptr, 0), 0);
    EXPECT_EQ(http.ReadData(buffer, sizeof buffer, &value), 0);
    EXPECT_EQ(http.QueryStatusCode(&value), 0);
    EXPECT_EQ(http.QueryContentLength(&value), 0);
    EXPECT_EQ(http.QueryReceivedDataSize(&value), 0);
  }
}

TEST(HttpManagerWithoutServer, CrackUrlSplitsWithoutOpeningAnything) {
  HttpManager good(L"http://127.0.0.1:8080/a b", Get);
  EXPECT_EQ(good.crackUrl(), 1);
  EXPECT_EQ(good.ReceiveResponse(), 0);
  HttpManager bad(L"127.0.0.1/hello", Get);
  EXPECT_EQ(bad.crackUrl(), 0);
}

TEST(CharToWChar, ConvertsIntoANewArray) {
  EXPECT_EQ(charToWChar(nullptr), nullptr);

  wchar_t* empty = charToWChar("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], L'\0');
  delete[] empty;

  wchar_t* ascii = charToWChar("http://127.0.0.1/hello");
  EXPECT_STREQ(ascii, L"http://127.0.0.1/hello");
  delete[] ascii;
}

}  // namespace
