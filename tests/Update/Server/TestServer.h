// A real HTTP(S) server on the loopback interface for the HTTP client's tests and benchmark.
//
// Routes:
//   GET  /hello            200, "Hello from the test server"
//   GET  /status/<n>       status n, body "status <n>"
//   GET|POST /echo         200, a text describing the request it saw (method, X-Zaza header,
//                          Content-Type, Content-Length, body)
//   GET  /chunked          200, chunked (no Content-Length), ChunkedBody()
//   GET  /pattern/<n>      200, n bytes of PatternByte(0..n-1), produced while sending
//   GET  /truncated        Content-Length 1000 but the connection closes after 10 bytes
//   GET  /slow             200 after three seconds
//   GET  /redirect         302 to /hello
//   GET  /to-http          302 to http://127.0.0.1/hello (absolute, scheme in capitals)
//   GET  /via-https        302 to https://127.0.0.1/to-http
//   GET  /to-https         302 to https://127.0.0.1/hello
//   GET  /lengths/<a>/<b>  one Content-Length field per number (or "a,b" in one field), with
//                          a body of the last number's size
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace testserver {

// Moves this process into a network namespace of its own with only a loopback interface, so
// that servers on the well-known ports never meet another process's and nothing leaves the
// machine. Call before starting any thread. Returns false where that is not possible (the
// tests then share the machine's loopback).
bool UsePrivateNetwork();

// Makes proxies from the environment irrelevant for the calls that follow.
void ClearProxyEnvironment();

inline char PatternByte(uint64_t offset) { return static_cast<char>(offset % 251); }
std::string ChunkedBody();

struct TlsFiles {
  std::string certificate;
  std::string key;
};

class TestServer {
 public:
  // Listens on host:port at once (HTTPS when tls is given); running() tells whether binding
  // worked.
  TestServer(const std::string& host, int port, const TlsFiles* tls = nullptr);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  bool running() const;

 private:
  struct State;
  std::unique_ptr<State> state;
};

}  // namespace testserver
