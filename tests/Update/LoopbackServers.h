// The servers every HTTP test talks to: HTTP on 127.0.0.1:80 and HTTPS on 127.0.0.1:443 (the
// only ports the library connects to), with a certificate from an authority the test makes.
#pragma once

#include "tests/Support/TempDir.h"
#include "tests/Update/Server/TestServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testserver {

class LoopbackServers {
 public:
  // Call from SetUpTestSuite, before any other thread starts.
  LoopbackServers();
  // Empty when everything is up; otherwise why not.
  const std::string& problem() const { return failure; }
  const TlsFiles& serverFiles() const { return server; }

  // CURL_CA_BUNDLE names the test authority, or is removed so the system's store applies.
  void TrustTestAuthority(bool trust) const;

 private:
  testsupport::TempDir folder;
  std::string authority;
  TlsFiles server;
  std::unique_ptr<TestServer> http;
  std::unique_ptr<TestServer> https;
  std::string failure;
};

// Fixture base: the servers live for the test suite, and each test starts trusting them.
class LoopbackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servers = new LoopbackServers(); }
  static void TearDownTestSuite() {
    delete servers;
    servers = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(servers->problem(), "");
    servers->TrustTestAuthority(true);
  }

  static LoopbackServers* servers;
};

}  // namespace testserver
