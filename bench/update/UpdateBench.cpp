// Throughput and peak memory of a 1 GB download through the Update library, measured against
// `curl -o /dev/null` of the same URL from the same loopback server in the same run.
//
// The library runs in its own process (the UpdateDownload example, writing to /dev/null) so
// that its peak resident memory is its own, not the server's.
#include "tests/Update/Server/TestServer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr unsigned long long kBodySize = 1ull << 30;
constexpr int kRounds = 7;
constexpr double kRatioTarget = 0.9;
constexpr double kMemoryTargetMiB = 32.0;

struct Run {
  bool ok = false;
  double seconds = 0;
  double peakMiB = 0;
  double cpuSeconds = 0;
};

// Runs a program with stdout and stderr discarded; wall time and peak resident memory.
Run Measure(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  Run run;
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peakMiB = usage.ru_maxrss / 1024.0;
  run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return run;
}

double MiBPerSecond(double seconds) { return kBodySize / seconds / (1024.0 * 1024.0); }

}  // namespace

int main() {
  // The library connects to port 80 only; a private loopback keeps that port ours.
  bool isolated = testserver::UsePrivateNetwork();
  testserver::ClearProxyEnvironment();
  testserver::TestServer server("127.0.0.1", 80);
  if (!server.running()) {
    std::fprintf(stderr, "update bench: cannot listen on 127.0.0.1:80\n");
    return 1;
  }
  const std::string url = "http://127.0.0.1/pattern/" + std::to_string(kBodySize);

  // Each round runs both downloads back to back, in alternating order; the median of the
  // rounds' ratios is the figure, so a busy moment on the machine sways one round only.
  std::vector<double> ratios;
  Run library{false, 1e9, 0, 1e9}, curl{false, 1e9, 0, 1e9};
  for (int round = 0; round < kRounds; ++round) {
    Run a, b;
    if (round % 2 == 0) {
      a = Measure({UPDATE_DOWNLOAD_PROGRAM, url, "/dev/null"});
      b = Measure({"curl", "-s", "-f", "-o", "/dev/null", url});
    } else {
      b = Measure({"curl", "-s", "-f", "-o", "/dev/null", url});
      a = Measure({UPDATE_DOWNLOAD_PROGRAM, url, "/dev/null"});
    }
    if (!a.ok || !b.ok) {
      std::fprintf(stderr, "update bench: a download failed (library %s, curl %s)\n",
                   a.ok ? "ok" : "failed", b.ok ? "ok" : "failed");
      return 1;
    }
    ratios.push_back(b.seconds / a.seconds);
    std::printf("round %d: library %7.1f MiB/s, curl %7.1f MiB/s, ratio %.2f\n", round + 1,
                MiBPerSecond(a.seconds), MiBPerSecond(b.seconds), ratios.back());
    library.seconds = std::min(library.seconds, a.seconds);
    library.peakMiB = std::max(library.peakMiB, a.peakMiB);
    library.cpuSeconds = std::min(library.cpuSeconds, a.cpuSeconds);
    curl.seconds = std::min(curl.seconds, b.seconds);
    curl.cpuSeconds = std::min(curl.cpuSeconds, b.cpuSeconds);
    curl.peakMiB = std::max(curl.peakMiB, b.peakMiB);
  }
  std::sort(ratios.begin(), ratios.end());
  double ratio = ratios[ratios.size() / 2];

  bool fastEnough = ratio >= kRatioTarget;
  bool smallEnough = library.peakMiB < kMemoryTargetMiB;
  std::printf("update: 1 GiB over http://127.0.0.1, %d rounds%s\n", kRounds,
              isolated ? " (private loopback)" : "");
  std::printf("  library  best %8.1f MiB/s  peak RSS %6.1f MiB  CPU %.2f s\n",
              MiBPerSecond(library.seconds), library.peakMiB, library.cpuSeconds);
  std::printf("  curl     best %8.1f MiB/s  peak RSS %6.1f MiB  CPU %.2f s\n",
              MiBPerSecond(curl.seconds), curl.peakMiB, curl.cpuSeconds);
  std::printf("  throughput ratio library/curl, median %.2f (target >= %.1f) %s\n", ratio,
              kRatioTarget, fastEnough ? "ok" : "MISSED");
  std::printf("  library peak RSS %.1f MiB (target < %.0f MiB) %s\n", library.peakMiB,
              kMemoryTargetMiB, smallEnough ? "ok" : "MISSED");
  return fastEnough && smallEnough ? 0 : 1;
}
