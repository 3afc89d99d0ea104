// A Linux HTTP server on 127.0.0.1 for the Windows programs under Wine.
//
// usage: HttpTestServer <port file>
//   Listens on a free port (written to the file once it listens) and also answers requests in
//   proxy form ("GET http://host:80/path"): the library connects to port 80 or 443 only, so the
//   tests reach this server as the proxy that Wine's WinINet takes from http_proxy.
//
// usage: HttpTestServer --private <folder> <program> [arguments...]
//   Moves into a network namespace of its own (only a loopback interface), makes a certificate
//   authority and a server certificate for 127.0.0.1 in <folder> (ca.der for the Windows side to
//   trust), serves HTTP on 127.0.0.1:80 and HTTPS on 127.0.0.1:443 there, runs the program in
//   the same namespace without proxy settings and exits with its status.
//
//   GET  /bytes/<n>        n bytes of a fixed pattern, with Content-Length
//   GET  /chunked/<n>      the same without Content-Length (chunked)
//   GET  /status/<c>       status c, a short body
//   GET  /target           the request target as the server received it
//   POST /echo             "<X-Zaza header>|<body>"
//   GET  /to-http          302 to HTTP://127.0.0.1/bytes/5 (plain http, scheme in capitals)
//   GET  /lengths/<a>/<b>  one Content-Length field per number (or "a,b" in one field), with a
//                          body of the last number's size; the connection closes after it
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/Update/Server/ContentLengths.h"
#include "tests/Update/Server/PrivateNetwork.h"

namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
  return bytes;
}

// The path of an origin-form or proxy-form target.
std::string PathOf(const std::string& target) {
  static const std::regex absolute(R"(^[a-z]+://[^/]*(/.*)?$)");
  std::smatch match;
  if (std::regex_match(target, match, absolute)) {
    return match[1].matched ? match[1].str() : std::string("/");
  }
  return target;
}

void Handle(const httplib::Request& request, httplib::Response& response) {
  std::string path = PathOf(request.target);
  std::smatch match;
  std::printf("%s %s\n", request.method.c_str(), request.target.c_str());
  std::fflush(stdout);
  if (request.method == "GET" && std::regex_match(path, match, std::regex(R"(/bytes/(\d+))"))) {
    response.set_content(Pattern(std::stoul(match[1])), "application/octet-stream");
  } else if (request.method == "GET" &&
             std::regex_match(path, match, std::regex(R"(/chunked/(\d+))"))) {
    auto body = std::make_shared<std::string>(Pattern(std::stoul(match[1])));
    response.set_chunked_content_provider(
        "application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
          if (offset < body->size()) {
            size_t part = std::min<size_t>(4096, body->size() - offset);
            sink.write(body->data() + offset, part);
          } else {
            sink.done();
          }
          return true;
        });
  } else if (request.method == "GET" &&
             std::regex_match(path, match, std::regex(R"(/status/(\d+))"))) {
    response.status = std::stoi(match[1]);
    response.set_content("status " + match[1].str(), "text/plain");
  } else if (request.method == "GET" && path == "/target") {
    response.set_content(request.target, "text/plain");
  } else if (request.method == "POST" && path == "/echo") {
    response.set_content(request.get_header_value("X-Zaza") + "|" + request.body, "text/plain");
  } else if (request.method == "GET" && path == "/to-http") {
    response.set_redirect("HTTP://127.0.0.1/bytes/5");
  } else if (request.method == "GET" &&
             std::regex_match(path, match, std::regex(R"(/lengths/([0-9,/]+))"))) {
    response.body = Pattern(testserver::AddContentLengths(match[1].str(), response));
    // A client that refuses the response leaves its body unread: no later request may meet it
    // on a kept connection.
    response.set_header("Connection", "close");
  } else {
    response.status = 404;
    response.set_content("no such resource", "text/plain");
  }
}

void AddRoutes(httplib::Server& server) {
  // Proxy-form targets do not match route patterns that start with "/": take every path.
  server.Get(".*", Handle);
  server.Post(".*", Handle);
}

// An authority and a server certificate it signed for 127.0.0.1 (as an address and, for
// clients that match names only, as a DNS name).
bool MakeCertificates(const std::string& dir) {
  std::ofstream(dir + "/server.ext") << "basicConstraints=CA:FALSE\n"
                                        "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                        "extendedKeyUsage=serverAuth\n"
                                        "subjectAltName=DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1\n";
  const std::string key = " -newkey rsa:2048 -nodes";
  const std::string log = " >>'" + dir + "/openssl.log' 2>&1";
  const std::string commands[] = {
      "openssl req -x509" + key + " -keyout '" + dir + "/ca.key' -out '" + dir +
          "/ca.pem' -days 2 -subj '/CN=Zaza Wine Test Authority'"
          " -addext basicConstraints=critical,CA:TRUE"
          " -addext keyUsage=critical,keyCertSign,cRLSign" + log,
      "openssl x509 -in '" + dir + "/ca.pem' -outform der -out '" + dir + "/ca.der'" + log,
      "openssl req" + key + " -keyout '" + dir + "/server.key' -out '" + dir +
          "/server.csr' -subj '/CN=127.0.0.1'" + log,
      "openssl x509 -req -in '" + dir + "/server.csr' -CA '" + dir + "/ca.pem' -CAkey '" + dir +
          "/ca.key' -CAcreateserial -days 2 -extfile '" + dir + "/server.ext' -out '" + dir +
          "/server.pem'" + log,
  };
  for (const std::string& command : commands) {
    if (std::system(command.c_str()) != 0) return false;
  }
  return true;
}

// Starts listening at once; the loop runs on its own thread until the process ends.
bool Serve(httplib::Server& server, int port) {
  AddRoutes(server);
  if (!server.is_valid() || !server.bind_to_port("127.0.0.1", port)) return false;
  std::thread([&server] { server.listen_after_bind(); }).detach();
  return true;
}

int RunPrivate(const std::string& dir, char** command) {
  if (!testserver::EnterPrivateNetwork()) {
    std::fprintf(stderr, "no network namespace of our own: %s\n", std::strerror(errno));
    return 1;
  }
  std::system(("mkdir -p '" + dir + "'").c_str());
  if (!MakeCertificates(dir)) {
    std::fprintf(stderr, "the openssl tool could not make the certificates (%s/openssl.log)\n",
                 dir.c_str());
    return 1;
  }
  httplib::Server http;
  httplib::SSLServer https((dir + "/server.pem").c_str(), (dir + "/server.key").c_str());
  if (!Serve(http, 80) || !Serve(https, 443)) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:80 and :443\n");
    return 1;
  }
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                           "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
    ::unsetenv(name);
  }
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::execvp(command[0], command);
    std::perror(command[0]);
    ::_exit(127);
  }
  int status = 0;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  http.stop();
  https.stop();
  // The servers' threads are detached: end without waiting for them.
  std::fflush(nullptr);
  ::_exit(child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--private") return RunPrivate(argv[2], argv + 3);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <port file> | --private <folder> <program> [arguments]\n",
                 argv[0]);
    return 2;
  }
  httplib::Server server;
  AddRoutes(server);
  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  {
    std::string partial = std::string(argv[1]) + ".part";
    std::ofstream(partial) << port << "\n";
    std::rename(partial.c_str(), argv[1]);
  }
  return server.listen_after_bind() ? 0 : 1;
}
