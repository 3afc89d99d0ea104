#include "tests/Update/LoopbackServers.h"

#include "tests/Support/Command.h"

namespace testserver {

namespace {

// A certificate authority and a server certificate it signed (names: localhost, 127.0.0.1).
bool MakeCertificates(const std::string& dir, const std::string& authority,
                      const TlsFiles& server) {
  testsupport::WriteFile(dir + "server.ext",
                         "basicConstraints=CA:FALSE\n"
                         "keyUsage=critical,digitalSignature\n"
                         "extendedKeyUsage=serverAuth\n"
                         "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
  // Each command makes a fresh P-256 EC key, and -nodes leaves it unencrypted, so the server can
  // load it without a passphrase.
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  // The order matters: the authority must exist before it signs anything, and the second command
  // writes server.csr for the third to sign into the server certificate.
  const std::string commands[] = {
      "openssl req -x509" + key + " -keyout '" + dir + "ca.key' -out '" + authority +
          "' -days 2 -subj '/CN=Zaza Update Test Authority'"
          " -addext basicConstraints=critical,CA:TRUE"
          " -addext keyUsage=critical,keyCertSign,cRLSign",
      "openssl req" + key + " -keyout '" + server.key + "' -out '" + dir +
          "server.csr' -subj '/CN=localhost'",
      "openssl x509 -req -in '" + dir + "server.csr' -CA '" + authority + "' -CAkey '" + dir +
          "ca.key' -CAcreateserial -days 2 -extfile '" + dir + "server.ext' -out '" +
          server.certificate + "'",
  };
  // Stops at the first command that fails, so a missing or broken openssl leaves no half-made
  // certificate set in use.
  for (const std::string& command : commands) {
    if (testsupport::RunCommand(command, dir + "openssl.log") != 0) return false;
  }
  return true;
}

}  // namespace

LoopbackServers* LoopbackTest::servers = nullptr;

LoopbackServers::LoopbackServers() {
  // Runs before any thread starts, which entering a namespace requires; its result is not checked,
  // because binding the ports below decides whether the tests can run.
  UsePrivateNetwork();
  ClearProxyEnvironment();
  const std::string dir = folder.path().string() + "/";
  authority = dir + "ca.pem";
  server = {dir + "server.pem", dir + "server.key"};
  if (!MakeCertificates(dir, authority, server)) {
    failure = "the openssl tool could not make the test certificates";
    return;
  }
  // Ports 80 and 443 are privileged; the private network's user namespace is what lets an
  // unprivileged run bind them.
  http.reset(new TestServer("127.0.0.1", 80, nullptr));
  https.reset(new TestServer("127.0.0.1", 443, &server));
  if (!http->running() || !https->running()) {
    failure = "cannot listen on 127.0.0.1:80 and :443";
  }
  TrustTestAuthority(true);
}

void LoopbackServers::TrustTestAuthority(bool trust) const {
  // Passing null removes the variable; the pointer from c_str stays valid as long as this object
  // keeps authority unchanged.
  testsupport::SetEnvironment("CURL_CA_BUNDLE", trust ? authority.c_str() : nullptr);
}

}  // namespace testserver
