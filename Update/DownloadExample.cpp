// Downloads a URL to a file through the Update library, the way a program outside the
// installer uses it:  UpdateDownload <url> <file>
#include "Update/HttpManager.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct WideText {
  explicit WideText(const char* text) : text(charToWChar(text)) {}
  ~WideText() { delete[] text; }
  WideText(const WideText&) = delete;
  WideText& operator=(const WideText&) = delete;
  wchar_t* text;
};

void ShowProgress(unsigned long long received, DWORD total, bool known) {
  if (known && total > 0) {
    std::fprintf(stderr, "\r%llu / %lu bytes (%3llu %%)", received,
                 static_cast<unsigned long>(total), received * 100 / total);
  } else {
    std::fprintf(stderr, "\r%llu bytes", received);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <url> <file>\n", argv[0]);
    return 2;
  }
  WideText url(argv[1]);
  HttpManager http(url.text, Get);
  http.InitRequest();
  if (!http.SendRequest(nullptr, 0) || !http.ReceiveResponse()) {
    // The library leaves the reason in the thread's last-error value (WinINet's numbers).
    std::fprintf(stderr, "%s: request failed (error %lu)\n", argv[1],
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  DWORD status = 0;
  http.QueryStatusCode(&status);
  if (status < 200 || status > 299) {
    std::fprintf(stderr, "%s: server answered %lu\n", argv[1], static_cast<unsigned long>(status));
    return 1;
  }
  DWORD total = 0;
  bool known = http.QueryContentLength(&total) != 0;

  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::vector<BYTE> buffer(128 * 1024);
  unsigned long long received = 0;
  int lastShown = -1;
  unsigned long long shownBytes = ~0ull;
  bool ok = true;
  // ReadData waits until the buffer is full or the body has ended; 0 bytes means the end.
  for (;;) {
    DWORD read = 0;
    if (!http.ReadData(buffer.data(), static_cast<DWORD>(buffer.size()), &read)) {
      std::fprintf(stderr, "\n%s: reading failed (error %lu)", argv[1],
                   static_cast<unsigned long>(GetLastError()));
      ok = false;
      break;
    }
    if (read == 0) break;
    if (std::fwrite(buffer.data(), 1, read, out) != read) {
      std::perror(argv[2]);
      ok = false;
      break;
    }
    received += read;
    // One line per percent (or per MiB without a length) keeps the terminal readable.
    int step = known && total > 0 ? static_cast<int>(received * 100 / total)
                                   : static_cast<int>(received >> 20);
    if (step != lastShown) {
      ShowProgress(received, total, known);
      lastShown = step;
      shownBytes = received;
    }
  }
  if (shownBytes != received) ShowProgress(received, total, known);
  std::fprintf(stderr, "\n");
  if (std::fclose(out) != 0) ok = false;
  if (ok && known && received != total) ok = false;
  if (!ok) {
    std::fprintf(stderr, "%s: download incomplete\n", argv[1]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
