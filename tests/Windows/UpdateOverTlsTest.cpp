// Update.dll over https through Wine's WinINet, against the Linux test server in a network of
// its own (HttpTestServer --private): the server answers on 127.0.0.1:80 and :443 themselves,
// and its authority is trusted in the user's root store for the length of the run.
//
// Wine's WinINet follows a redirect from https to plain http and reads one of two disagreeing
// Content-Length fields; the library refuses both as WinINet on Windows does.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Windows.h"
#include "Update/HttpManager.h"

// The certificate store, which the lean Windows header leaves out.
#include <wincrypt.h>

namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
  return bytes;
}

class UpdateOverTls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream file(TLS_AUTHORITY_FILE, std::ios::binary);
    authority.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    ASSERT_FALSE(authority.empty()) << "no test authority (" TLS_AUTHORITY_FILE ")";
    HCERTSTORE store = CertOpenSystemStoreW(0, L"Root");
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(authority.data()),
        static_cast<DWORD>(authority.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
        << GetLastError();
    CertCloseStore(store, 0);
  }

  static void TearDownTestSuite() {
    HCERTSTORE store = CertOpenSystemStoreW(0, L"Root");
    if (store == nullptr) return;
    PCCERT_CONTEXT added = CertCreateCertificateContext(
        X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(authority.data()),
        static_cast<DWORD>(authority.size()));
    if (added != nullptr) {
      PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0,
                                                        CERT_FIND_EXISTING, added, nullptr);
      if (found != nullptr) CertDeleteCertificateFromStore(found);
      CertFreeCertificateContext(added);
    }
    CertCloseStore(store, 0);
  }

  struct Outcome {
    int sent = 0;
    DWORD error = 0;
    DWORD status = 0;
    std::string body;
    int openAfterwards = 0;
  };

  static Outcome Fetch(const wchar_t* url) {
    Outcome outcome;
    HttpManager http(url, Get);
    http.InitRequest();
    SetLastError(0);
    outcome.sent = http.SendRequest(nullptr, 0);
    outcome.error = outcome.sent ? 0 : GetLastError();
    outcome.openAfterwards = http.ReceiveResponse();
    if (!outcome.sent) return outcome;
    http.QueryStatusCode(&outcome.status);
    char buffer[4096];
    DWORD read = 0;
    while (http.ReadData(buffer, sizeof buffer, &read) && read > 0) outcome.body.append(buffer, read);
    return outcome;
  }

  static std::string authority;
};

std::string UpdateOverTls::authority;

TEST_F(UpdateOverTls, SecureDownloadArrivesWhole) {
  Outcome outcome = Fetch(L"https://127.0.0.1/bytes/300000");
  ASSERT_EQ(outcome.sent, 1) << "error " << outcome.error;
  EXPECT_EQ(outcome.status, 200u);
  EXPECT_TRUE(outcome.body == Pattern(300000)) << outcome.body.size() << " bytes";
}

TEST_F(UpdateOverTls, RedirectFromHttpsToHttpFails) {
  Outcome outcome = Fetch(L"https://127.0.0.1/to-http");
  EXPECT_EQ(outcome.sent, 0);
  EXPECT_EQ(outcome.error, static_cast<DWORD>(ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR));
  EXPECT_EQ(outcome.openAfterwards, 0) << "the refused response is closed";
  // The same redirect met on plain http leaves nothing behind: it is followed.
  Outcome plain = Fetch(L"http://127.0.0.1/to-http");
  ASSERT_EQ(plain.sent, 1) << "error " << plain.error;
  EXPECT_EQ(plain.status, 200u);
  EXPECT_TRUE(plain.body == Pattern(5));
}

TEST_F(UpdateOverTls, DisagreeingContentLengthsRefuseTheResponse) {
  struct Case {
    const wchar_t* url;
    DWORD error;
    size_t size;
  } cases[] = {
      {L"https://127.0.0.1/lengths/5/100", ERROR_HTTP_INVALID_SERVER_RESPONSE, 0},
      {L"http://127.0.0.1/lengths/100/5", ERROR_HTTP_INVALID_SERVER_RESPONSE, 0},
      {L"http://127.0.0.1/lengths/5,100", ERROR_HTTP_INVALID_SERVER_RESPONSE, 0},
      {L"https://127.0.0.1/lengths/100/100", 0, 100},
      {L"http://127.0.0.1/lengths/100", 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
    Outcome outcome = Fetch(c.url);
    EXPECT_EQ(outcome.sent, c.error == 0 ? 1 : 0);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_TRUE(outcome.body == Pattern(c.size)) << outcome.body.size() << " bytes";
  }
}

}  // namespace
