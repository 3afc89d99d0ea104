/*
 * Runs cpp-httplib servers for the tests, plain or TLS, each listening on a thread of its own. All
 * of them share one route table. That table covers fixed text, chosen statuses, an echo of
 * selected headers, streamed bodies of fixed or any size, redirects that keep or leave TLS, and
 * repeated Content-Length fields. The constructor adds the routes, binds, and starts the loop only
 * when binding worked, so running() reports the bind. The destructor stops and joins that same
 * thread.
 */
#include "tests/Update/Server/TestServer.h"

#include "tests/Support/Command.h"
#include "tests/Update/Server/ContentLengths.h"

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testserver {

namespace {

// One period of the pattern beyond a full block, so any offset starts a contiguous run.
constexpr size_t kBlock = 64 * 1024;

// Built once on first use; a reader at any offset mod 251 gets up to kBlock contiguous pattern
// bytes from one pointer.
const char* PatternBlock() {
  static const std::string block = [] {
    std::string bytes(kBlock + 251, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = PatternByte(i);
    return bytes;
  }();
  return block.data();
}

// Lets the echo print "(none)" for an absent header, which tells an absent header apart from an
// empty one.
std::string HeaderOr(const httplib::Request& request, const char* name, const char* fallback) {
  return request.has_header(name) ? request.get_header_value(name) : fallback;
}

void AddRoutes(httplib::Server& server) {
  server.Get("/hello", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("Hello from the test server", "text/plain");
  });
  server.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    // The status comes straight from the path; the body "status <n>" is 10 bytes when n has three
    // digits.
    response.status = std::atoi(request.matches[1].str().c_str());
    response.set_content("status " + request.matches[1].str(), "text/plain");
  });
  // One handler serves both GET and POST and prints each header under a fixed label, so tests
  // compare a single string.
  auto echo = [](const httplib::Request& request, httplib::Response& response) {
    std::string seen = "method=" + request.method + "\n" +
                       "x-zaza=" + HeaderOr(request, "X-Zaza", "(none)") + "\n" +
                       "content-type=" + HeaderOr(request, "Content-Type", "(none)") + "\n" +
                       "content-length=" + HeaderOr(request, "Content-Length", "(none)") + "\n" +
                       "user-agent=" + HeaderOr(request, "User-Agent", "(none)") + "\n" +
                       "body=" + request.body;
    response.set_content(seen, "text/plain");
  };
  server.Get("/echo", echo);
  server.Post("/echo", echo);
  server.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider(
        "text/plain", [](size_t offset, httplib::DataSink& sink) {
          // The body is rebuilt on every call and is the same each time, so the offsets stay
          // consistent across calls.
          std::string body = ChunkedBody();
          if (offset < body.size()) {
            // A few bytes per chunk, so the client sees many.
            size_t length = std::min<size_t>(7, body.size() - offset);
            sink.write(body.data() + offset, length);
          } else {
            // done() after the last byte ends the chunked stream; returning true keeps the
            // provider running until then.
            sink.done();
          }
          return true;
        });
  });
  server.Get(R"(/pattern/(\d+))", [](const httplib::Request& request,
                                     httplib::Response& response) {
    // The size comes from the path, for example 314572800 for the 300 MiB test.
    uint64_t size = std::strtoull(request.matches[1].str().c_str(), nullptr, 10);
    response.set_content_provider(
        size, "application/octet-stream",
        [size](size_t offset, size_t length, httplib::DataSink& sink) {
          // Never more than one block and never past the end: with size 300000, a call at offset
          // 262144 that asks for 65536 gets 37856.
          length = std::min<size_t>({length, kBlock, size - offset});
          // Starting at offset % 251 inside the block gives the pattern bytes for the absolute
          // offset, because the pattern repeats every 251 bytes.
          return sink.write(PatternBlock() + offset % 251, length);
        });
  });
  server.Get("/truncated", [](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(
        1000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
          if (offset > 0) return false;  // drops the connection mid-body
          sink.write("0123456789", 10);
          return true;
        });
  });
  server.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
    // Holds this request's worker for three seconds before answering.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    response.set_content("late", "text/plain");
  });
  server.Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/hello");
  });
  // Leaves TLS behind (when asked over https), directly or after a hop that keeps it.
  server.Get("/to-http", [](const httplib::Request&, httplib::Response& response) {
    // The scheme is written in capitals, so noticing the downgrade cannot depend on a lower-case
    // scheme.
    response.set_redirect("HTTP://127.0.0.1/hello");
  });
  server.Get("/via-https", [](const httplib::Request&, httplib::Response& response) {
    // Hops over https to /to-http, so the downgrade comes at the second redirect.
    response.set_redirect("https://127.0.0.1/to-http");
  });
  server.Get("/to-https", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("https://127.0.0.1/hello");
  });
  // Content-Length fields: /lengths/5/100 sends "5" and "100" with 100 bytes, /lengths/5,100
  // one field "5,100" (the last number is the body's size).
  server.Get(R"(/lengths/([0-9,/ ]+))", [](const httplib::Request& request,
                                          httplib::Response& response) {
    // The body is that many 'x' bytes: /lengths/5/100 sends fields 5 and 100 with 100 bytes.
    response.body.assign(AddContentLengths(request.matches[1].str(), response), 'x');
  });
}

}  // namespace

// Forty fixed lines, shared by the /chunked route and the test that compares its body.
std::string ChunkedBody() {
  std::string body;
  for (int i = 0; i < 40; ++i) body += "line " + std::to_string(i) + " of a chunked body\n";
  return body;
}

void ClearProxyEnvironment() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                           "all_proxy", "ALL_PROXY"}) {
    testsupport::SetEnvironment(name, nullptr);
  }
}

// The server, its listening thread, and whether binding worked.
struct TestServer::State {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  bool bound = false;
};

TestServer::TestServer(const std::string& host, int port, const TlsFiles* tls)
    : state(new State) {
  if (tls != nullptr) {
    // A TLS server built from the certificate and key files; is_valid below is false when they
    // cannot be loaded.
    state->server.reset(new httplib::SSLServer(tls->certificate.c_str(), tls->key.c_str()));
  } else {
    state->server.reset(new httplib::Server);
  }
  // The routes are in place before the server is bound and the loop starts.
  AddRoutes(*state->server);
  // An invalid server is never bound, so running() reports false for it.
  if (!state->server->is_valid()) return;
  state->bound = state->server->bind_to_port(host.c_str(), port);
  if (state->bound) {
    // listen_after_bind runs until stop(); the raw server pointer outlives the thread because the
    // destructor joins it before State is freed.
    state->thread = std::thread([server = state->server.get()] { server->listen_after_bind(); });
    // stop() only reaches a server whose loop has begun; a loop that never begins has ended.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every millisecond for up to 10 seconds until the loop has begun, so the destructor's
    // stop() is not lost.
    while (!state->server->is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

TestServer::~TestServer() {
  // Only a bound server has a thread to stop and join.
  if (state->bound) {
    state->server->stop();
    state->thread.join();
  }
}

// True when binding worked, even if the loop had not yet begun.
bool TestServer::running() const { return state->bound; }

}  // namespace testserver
