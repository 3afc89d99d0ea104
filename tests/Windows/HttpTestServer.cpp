// A Linux HTTP server on 127.0.0.1 for the Windows programs under Wine. It also answers requests
// in proxy form ("GET http://host:80/path"): the library connects to port 80 or 443 only, so
// the tests reach this server as the proxy that Wine's WinINet takes from http_proxy.
//
// usage: HttpTestServer <port file>   (writes the chosen port there once it listens)
//
//   GET  /bytes/<n>    n bytes of a fixed pattern, with Content-Length
//   GET  /chunked/<n>  the same without Content-Length (chunked)
//   GET  /status/<c>   status c, a short body
//   GET  /target       the request target as the server received it
//   POST /echo         "<X-Zaza header>|<body>"
#include <httplib.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <port file>\n", argv[0]);
    return 2;
  }
  httplib::Server server;
  auto handle = [](const httplib::Request& request, httplib::Response& response) {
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
    } else {
      response.status = 404;
      response.set_content("no such resource", "text/plain");
    }
  };
  // Proxy-form targets do not match route patterns that start with "/": take every path.
  server.Get(".*", handle);
  server.Post(".*", handle);

  int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  {
    std::string partial = std::string(argv[1]) + ".part";
    std::ofstream(partial) << port << "\n";
    std::rename(partial.c_str(), argv[1]);
  }
  return server.listen_after_bind() ? 0 : 1;
}
