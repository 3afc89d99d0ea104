// The CPU an idle installer window costs: the installer showing its first window and waiting for
// the user, against the bare QML program showing an empty window, measured in the same run under
// a virtual display (Xvfb) with software rendering, as a user's machine without a GPU draws it.
// Each side settles first (start-up, the window's few opening pulses), then its processor time
// is read from /proc over 10 s. Target: the installer at most 1 % of a core.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kSettleSeconds = 5;
constexpr int kMeasureSeconds = 10;
constexpr int kRounds = 3;

// User plus system time of a process, in clock ticks; -1 when it has ended.
long long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which ends with the last ')'.
  std::istringstream fields(content.substr(content.rfind(')') + 2));
  std::vector<std::string> values;
  for (std::string value; fields >> value;) values.push_back(value);
  if (values.size() < 13 || values[0] == "Z" || values[0] == "X") return -1;
  return std::stoll(values[11]) + std::stoll(values[12]);  // utime, stime
}

pid_t Spawn(const std::vector<std::string>& command, const fs::path& folder) {
  std::fflush(stdout);
  std::cout.flush();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

// Percent of one core the program uses while it sits idle.
double IdleCpuPercent(const std::vector<std::string>& command, const fs::path& folder) {
  const pid_t pid = Spawn(command, folder);
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  const long long before = CpuTicks(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
  const long long after = CpuTicks(pid);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Stop(pid);
  if (before < 0 || after < 0) {
    std::cerr << "the program ended early: " << command[0] << "\n";
    std::exit(1);
  }
  return 100.0 * static_cast<double>(after - before) / sysconf(_SC_CLK_TCK) / seconds;
}

// Starts Xvfb on a free display; returns its pid and sets DISPLAY.
pid_t StartVirtualDisplay() {
  std::cout.flush();
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    const std::string fd = std::to_string(pipeFds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  char buffer[32] = {};
  const ssize_t got = read(pipeFds[0], buffer, sizeof buffer - 1);
  close(pipeFds[0]);
  if (got <= 0) return -1;
  std::string display = ":" + std::string(buffer, static_cast<size_t>(got));
  display.erase(std::remove(display.begin(), display.end(), '\n'), display.end());
  setenv("DISPLAY", display.c_str(), 1);
  return pid;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const fs::path stage = ZAZA_STAGE_DIR;
  const fs::path work = fs::absolute("idle-bench");
  fs::remove_all(work);
  fs::create_directories(work / "home");
  fs::create_directories(work / "run/Resources");
  fs::create_directories(work / "runtime");
  fs::permissions(work / "runtime", fs::perms::owner_all);
  for (const char* entry : {"QML", "Locale", "Zaza Zivezuva.zip"}) {
    fs::create_symlink(stage / "Resources" / entry, work / "run/Resources" / entry);
  }
  // A copy of the program beside them: it reads the Resources and writes its log beside itself.
  fs::copy_file(stage / "ZazaZivezuvaInstall", work / "run/ZazaZivezuvaInstall");
  fs::create_symlink(stage / "7z.dll", work / "run/7z.dll");
  std::ofstream(work / "bare.qml") << "import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                                      "Window { width: 720; height: 460; visible: true; "
                                      "color: \"#14121f\" }\n";
  setenv("HOME", (work / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (work / "home/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (work / "home/.local/share").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (work / "runtime").c_str(), 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  // Another program's instance key in the shared temporary folder would stop the installer.
  fs::create_directories(work / "tmp");
  setenv("TMPDIR", (work / "tmp").c_str(), 1);
  unsetenv("DAZI_ZAR_ADOR");

  const pid_t display = StartVirtualDisplay();
  if (display > 0) {
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::cout << "virtual display " << std::getenv("DISPLAY") << ", software rendering\n";
  } else {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::cout << "no Xvfb: offscreen platform, software rendering\n";
  }

  std::vector<double> installer, bare;
  for (int round = 0; round < kRounds; ++round) {
    installer.push_back(
        IdleCpuPercent({(work / "run/ZazaZivezuvaInstall").string()}, work / "run"));
    bare.push_back(IdleCpuPercent({BARE_WINDOW_PATH, (work / "bare.qml").string()}, work));
  }
  std::printf("idle window, CPU over %d s after %d s to settle (medians of %d):\n", kMeasureSeconds,
              kSettleSeconds, kRounds);
  std::printf("  installer's first window: %.2f %% of a core (target at most 1 %%)\n",
              Median(installer));
  std::printf("  bare QML program, empty window: %.2f %% of a core\n", Median(bare));
  std::printf("  installer minus bare program: %+.2f points\n", Median(installer) - Median(bare));

  if (display > 0) {
    kill(display, SIGTERM);
    waitpid(display, nullptr, 0);
  }
  fs::remove_all(work);
  return Median(installer) <= 1.0 ? 0 : 1;
}
