// Fetches a URL through the installed Update library and prints "<status> <body bytes>", or
// "failed <last-error value>" when the library reports a failure.
#include <ZazaUpdate/HttpManager.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <url>\n", argv[0]);
    return 2;
  }
  std::unique_ptr<wchar_t[]> url(charToWChar(argv[1]));
  HttpManager http(url.get(), Get);
  http.InitRequest();
  SetLastError(0);
  DWORD status = 0;
  if (!http.SendRequest(nullptr, 0) || !http.QueryStatusCode(&status)) {
    std::printf("failed %lu\n", static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  unsigned long long total = 0;
  BYTE buffer[65536];
  DWORD read = 0;
  while (http.ReadData(buffer, sizeof buffer, &read) && read > 0) total += read;
  std::printf("%lu %llu\n", static_cast<unsigned long>(status), total);
  return 0;
}
