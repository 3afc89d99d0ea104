/*
 * Emulates Windows process creation and control with fork and exec. CreateProcessW gathers the
 * program, working folder, environment and priority into a Launch. Spawn then forks an
 * intermediate child, which forks the program and exits, sending back the program's pid and any
 * exec error through a pipe. The process and thread handles that are registered share one
 * ProcessState, and a suspended program blocks on a pipe until ResumeThread writes its byte. Other
 * functions map priority classes to nice values and cover module file names, environment variables
 * and short paths.
 */
#include "Platform/Unix/Process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Unix/CommandLine.h"
#include "Platform/TextConvert.h"
#include "Platform/Unix/CopyOut.h"

extern char** environ;

namespace {

// What the process and thread handles of one created process share.
struct ProcessState {
  pid_t pid = -1;
  int resumeFd = -1;  // write end of the pipe the suspended program waits on
  ~ProcessState() {
    // Closing without a resume byte lets a still-suspended program end without running.
    if (resumeFd >= 0) ::close(resumeFd);
  }
};

// Both handle objects hold the same state, so the resume pipe stays open until the last holder
// releases it.
class ProcessObject : public platform::KernelObject {
 public:
  explicit ProcessObject(std::shared_ptr<ProcessState> state) : state(std::move(state)) {}
  std::shared_ptr<ProcessState> state;
};

class ThreadObject : public platform::KernelObject {
 public:
  explicit ThreadObject(std::shared_ptr<ProcessState> state) : state(std::move(state)) {}
  std::shared_ptr<ProcessState> state;
};

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Only a regular file the caller may execute counts; a directory or a non-executable file does
  // not.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string OwnFolder() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

// Finds the executable a program name stands for; sets `error` to the Windows code otherwise.
std::string Locate(const std::string& name, DWORD& error) {
  // Example: "tool" is tried as tool and tool.exe in the program's folder, then ./, then each
  // folder from platform::PathFolders. A name with a slash is tried only as given, plus .exe when
  // its last part has no dot.
  std::vector<std::string> names{name};
  std::string last = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
  if (last.find('.') == std::string::npos) names.push_back(name + ".exe");
  std::vector<std::string> folders;
  if (name.find('/') != std::string::npos) {
    folders.push_back("");
  } else {
    folders.push_back(OwnFolder() + "/");
    folders.push_back("./");
    for (const std::string& folder : platform::PathFolders()) folders.push_back(folder);
  }
  for (const std::string& folder : folders) {
    for (const std::string& candidate : names) {
      std::string full = folder + candidate;
      if (IsExecutableFile(full)) return full;
      // A file that exists but cannot be run changes the error to ERROR_ACCESS_DENIED, but only
      // while it is still ERROR_FILE_NOT_FOUND. The search still goes on.
      if (Exists(full) && error == ERROR_FILE_NOT_FOUND) error = ERROR_ACCESS_DENIED;
    }
  }
  return std::string();
}

// A given block is a run of NUL-terminated NAME=value strings ended by an empty one, and
// CREATE_UNICODE_ENVIRONMENT marks its strings as wide. With no block, the creator's current
// environment is copied.
std::vector<std::string> EnvironmentBlock(LPVOID environment, DWORD creationFlags) {
  std::vector<std::string> entries;
  if (environment == nullptr) {
    for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  } else if (creationFlags & CREATE_UNICODE_ENVIRONMENT) {
    for (auto p = static_cast<const wchar_t*>(environment); *p != L'\0'; p += std::wcslen(p) + 1) {
      entries.push_back(platform::ToNarrow(p));
    }
  } else {
    for (auto p = static_cast<const char*>(environment); *p != '\0'; p += std::strlen(p) + 1) {
      entries.emplace_back(p);
    }
  }
  return entries;
}

int NiceOf(DWORD priorityClass) {
  switch (priorityClass) {
    // A higher nice value means lower priority. GetPriorityClass maps these values back through
    // its thresholds, so each class survives a round trip.
    case IDLE_PRIORITY_CLASS: return 19;
    case BELOW_NORMAL_PRIORITY_CLASS: return 10;
    case ABOVE_NORMAL_PRIORITY_CLASS: return -5;
    case HIGH_PRIORITY_CLASS: return -10;
    case REALTIME_PRIORITY_CLASS: return -20;
    default: return 0;
  }
}

DWORD PriorityClassFromCreationFlags(DWORD flags) {
  // The first class in this order whose bits are set in the flags wins. None gives 0, which leaves
  // the child's priority alone.
  for (DWORD c : {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                  ABOVE_NORMAL_PRIORITY_CLASS, HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS}) {
    if (flags & c) return c;
  }
  return 0;
}

bool ReadAll(int fd, void* buffer, size_t size) {
  auto* p = static_cast<char*>(buffer);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    // End of input before size bytes returns false. Spawn relies on this to tell a closed report
    // pipe apart from a message.
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void WriteAll(int fd, const void* buffer, size_t size) {
  auto* p = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= static_cast<size_t>(n);
  }
}

std::mutex& CreationMutex() {
  // Allocated once and never deleted, so it stays usable during static destruction. It serializes
  // every Spawn.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

pid_t PidOf(HANDLE process) {
  // The current-process pseudo-handle maps to this process. Anything that is not a registered
  // process handle gives -1.
  if (process == PLATFORM_CURRENT_PROCESS_HANDLE) return ::getpid();
  auto* object = platform::HandleObject<ProcessObject>(process);
  return object == nullptr ? -1 : object->state->pid;
}

// Everything the child needs, prepared before the fork: between fork and exec only system
// calls run.
struct Launch {
  std::string program;
  std::vector<std::string> arguments;
  std::string directory;  // empty: the creator's
  std::vector<std::string> environment;
  bool suspended = false;
  bool inheritHandles = false;
  DWORD priorityClass = 0;
};

// The program and its arguments: the application name when there is one, otherwise the first
// prefix of the command line that names an executable. ERROR_SUCCESS, or the Windows code.
DWORD ResolveProgram(LPCWSTR applicationName, const std::string& line, Launch& launch) {
  // Locate may raise this error to ERROR_ACCESS_DENIED on any candidate, so an unrunnable match
  // found anywhere is what gets reported when none succeeds.
  DWORD error = ERROR_FILE_NOT_FOUND;
  if (applicationName != nullptr) {
    std::string name = platform::ToNarrow(applicationName);
    if (IsExecutableFile(name)) launch.program = name;
    else if (Exists(name)) error = ERROR_ACCESS_DENIED;
    // With an application name, the whole command line is the argument list, argv[0] included; an
    // empty line falls back to the name.
    launch.arguments = platform::SplitArguments(line);
    if (launch.arguments.empty()) launch.arguments.push_back(name);
  } else {
    // The first candidate that Locate finds becomes the program: that prefix is argv[0], and the
    // rest is split into the further arguments.
    for (const auto& candidate : platform::ProgramCandidates(line)) {
      launch.program = Locate(candidate.program, error);
      if (launch.program.empty()) continue;
      launch.arguments = platform::SplitArguments(candidate.rest);
      launch.arguments.insert(launch.arguments.begin(), candidate.program);
      break;
    }
  }
  return launch.program.empty() ? error : ERROR_SUCCESS;
}

// The child's working folder, which must be an existing directory; none keeps the creator's.
bool ResolveDirectory(LPCWSTR currentDirectory, Launch& launch) {
  if (currentDirectory == nullptr) return true;
  launch.directory = platform::ToNarrow(currentDirectory);
  struct stat st;
  // A missing path, or one that is not a directory, fails, and CreateProcessW then reports
  // ERROR_DIRECTORY.
  return ::stat(launch.directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The intermediate child: forks the program and exits at once, so that the program is adopted
// by init and nobody has to wait for it. The program's pid goes to `report`, then the errno of a
// failed chdir or exec; a suspended program first waits for its resume byte.
[[noreturn]] void RunIntermediate(const Launch& launch, char* const* argv, char* const* envp,
                                  const int (&resume)[2], const int (&report)[2]) {
  pid_t child = ::fork();
  // In the intermediate, fork's result is the first message, and it is -1 when the fork failed.
  // Spawn only waits for this process and never reads its exit status.
  if (child != 0) {
    WriteAll(report[1], &child, sizeof child);
    ::_exit(child > 0 ? 0 : 1);
  }
  if (launch.suspended) {
    ::close(resume[1]);
    char go = 0;
    ssize_t n;
    do {
      n = ::read(resume[0], &go, 1);
    } while (n < 0 && errno == EINTR);
    if (n != 1) ::_exit(0);
  }
  if (!launch.directory.empty() && ::chdir(launch.directory.c_str()) != 0) {
    int e = errno;
    WriteAll(report[1], &e, sizeof e);
    ::_exit(127);
  }
  if (launch.priorityClass != 0) ::setpriority(PRIO_PROCESS, 0, NiceOf(launch.priorityClass));
  // CLOSE_RANGE_CLOEXEC only marks descriptors 3 and up as close-on-exec. They close at execve,
  // and the report pipe stays writable if the exec fails.
  if (!launch.inheritHandles) ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
  ::execve(launch.program.c_str(), argv, envp);
  int e = errno;
  WriteAll(report[1], &e, sizeof e);
  ::_exit(127);
}

// Starts the program: its pid and, when suspended, the write end of its resume pipe. False with
// the last error set when it could not be started.
bool Spawn(Launch& launch, pid_t& child, int& resumeFd) {
  // These pointer arrays point into launch's own strings, which stay alive until after the fork.
  std::vector<char*> argv;
  for (auto& a : launch.arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : launch.environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const bool suspended = launch.suspended;

  std::lock_guard<std::mutex> lock(CreationMutex());
  int resume[2] = {-1, -1};
  int report[2] = {-1, -1};  // grandchild's pid, then exec's errno if it fails
  // Both pipes are close-on-exec: the program inherits neither, and a successful exec closes the
  // report pipe's write end.
  if ((suspended && ::pipe2(resume, O_CLOEXEC) != 0) || ::pipe2(report, O_CLOEXEC) != 0) {
    platform::SetLastErrorFromErrno();
    for (int fd : {resume[0], resume[1]}) if (fd >= 0) ::close(fd);
    return false;
  }
  pid_t intermediate = ::fork();
  if (intermediate == 0) RunIntermediate(launch, argv.data(), envp.data(), resume, report);
  ::close(report[1]);
  if (suspended) ::close(resume[0]);
  if (intermediate < 0) {
    platform::SetLastErrorFromErrno();
    ::close(report[0]);
    if (suspended) ::close(resume[1]);
    return false;
  }
  int status = 0;
  // The intermediate exits right after its fork, so this wait is short and leaves no zombie
  // behind.
  while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
  }
  child = -1;
  bool started = ReadAll(report[0], &child, sizeof child) && child > 0;
  // A suspended program has not reached exec yet, so no errno is waited for here; doing so would
  // block until ResumeThread.
  if (started && !suspended) {
    // The report pipe closes on a successful exec; an errno arrives when it failed.
    int e = 0;
    if (ReadAll(report[0], &e, sizeof e)) {
      ::close(report[0]);
      // ENOEXEC, a file the kernel cannot run, becomes ERROR_BAD_EXE_FORMAT; other errno values go
      // through the shared mapping.
      SetLastError(e == ENOEXEC ? ERROR_BAD_EXE_FORMAT : platform::Win32ErrorFromErrno(e));
      return false;
    }
  }
  ::close(report[0]);
  if (!started) {
    // No valid pid means the intermediate's fork failed, which is reported as
    // ERROR_NOT_ENOUGH_MEMORY.
    if (suspended) ::close(resume[1]);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  resumeFd = suspended ? resume[1] : -1;
  return true;
}

}  // namespace

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION processInformation) {
  if (processInformation == nullptr ||
      (applicationName == nullptr && (commandLine == nullptr || *commandLine == L'\0'))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Everything is resolved before anything starts, so a missing program or folder fails without
  // forking.
  Launch launch;
  const DWORD error = ResolveProgram(applicationName, platform::ToNarrow(commandLine), launch);
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  if (!ResolveDirectory(currentDirectory, launch)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  launch.environment = EnvironmentBlock(environment, creationFlags);
  launch.suspended = (creationFlags & CREATE_SUSPENDED) != 0;
  launch.inheritHandles = inheritHandles != FALSE;
  launch.priorityClass = PriorityClassFromCreationFlags(creationFlags);

  pid_t child = -1;
  int resumeFd = -1;
  if (!Spawn(launch, child, resumeFd)) return FALSE;
  auto state = std::make_shared<ProcessState>();
  state->pid = child;
  state->resumeFd = resumeFd;
  // Both handles share the state, but only the thread handle works with ResumeThread. The
  // program's pid also serves as its thread id.
  processInformation->hProcess = platform::RegisterHandle(std::make_unique<ProcessObject>(state));
  processInformation->hThread = platform::RegisterHandle(std::make_unique<ThreadObject>(state));
  processInformation->dwProcessId = static_cast<DWORD>(child);
  processInformation->dwThreadId = static_cast<DWORD>(child);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD ResumeThread(HANDLE thread) {
  auto* object = platform::HandleObject<ThreadObject>(thread);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  ProcessState& state = *object->state;
  // The result is the previous suspend count: 1 when this call released the program, 0 when it was
  // never suspended or was already resumed.
  if (state.resumeFd < 0) return 0;
  char go = 1;
  WriteAll(state.resumeFd, &go, 1);
  ::close(state.resumeFd);
  state.resumeFd = -1;
  return 1;
}

BOOL SetPriorityClass(HANDLE process, DWORD priorityClass) {
  pid_t pid = PidOf(process);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), NiceOf(priorityClass)) != 0) {
    // Raising priority, which means a negative nice value, normally needs privilege; hence EACCES
    // and EPERM map to ERROR_PRIVILEGE_NOT_HELD.
    SetLastError(errno == EACCES || errno == EPERM ? ERROR_PRIVILEGE_NOT_HELD
                                                   : platform::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetPriorityClass(HANDLE process) {
  pid_t pid = PidOf(process);
  if (pid <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // -1 is a valid nice value, so errno is cleared first, and only a -1 with errno set counts as an
  // error.
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid));
  if (nice == -1 && errno != 0) {
    platform::SetLastErrorFromErrno();
    return 0;
  }
  // Example: nice 5 gives NORMAL_PRIORITY_CLASS, and nice -12 gives HIGH_PRIORITY_CLASS.
  if (nice >= 19) return IDLE_PRIORITY_CLASS;
  if (nice >= 10) return BELOW_NORMAL_PRIORITY_CLASS;
  if (nice >= 0) return NORMAL_PRIORITY_CLASS;
  if (nice >= -5) return ABOVE_NORMAL_PRIORITY_CLASS;
  if (nice > -20) return HIGH_PRIORITY_CLASS;
  return REALTIME_PRIORITY_CLASS;
}

HANDLE GetCurrentProcess() { return PLATFORM_CURRENT_PROCESS_HANDLE; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

DWORD GetProcessId(HANDLE process) {
  pid_t pid = PidOf(process);
  if (pid <= 0) SetLastError(ERROR_INVALID_HANDLE);
  return pid <= 0 ? 0 : static_cast<DWORD>(pid);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  // Only the null module, meaning the program itself, has a file name here.
  if (module != nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) {
    platform::SetLastErrorFromErrno();
    return 0;
  }
  std::wstring path = platform::ToWide(std::string(buffer, static_cast<size_t>(n)));
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A path that does not fit is cut to size - 1 characters plus a NUL, and size is returned: a
  // size of 5 holds the first four characters.
  if (path.size() >= size) {
    path.copy(fileName, size - 1);
    fileName[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return platform::CopyOut(path, fileName, size);
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  std::string wanted = platform::ToNarrow(name);
  const char* value = wanted.empty() ? nullptr : std::getenv(wanted.c_str());
  // Names are case-sensitive here, so an exact match is tried first, then a case-insensitive scan:
  // Path finds PATH=... The name must match the whole part before the first '='.
  if (value == nullptr && !wanted.empty()) {
    for (char** e = environ; *e != nullptr && value == nullptr; ++e) {
      const char* equals = std::strchr(*e, '=');
      if (equals != nullptr && static_cast<size_t>(equals - *e) == wanted.size() &&
          ::strncasecmp(*e, wanted.c_str(), wanted.size()) == 0) {
        value = equals + 1;
      }
    }
  }
  if (value == nullptr) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  return platform::CopyOut(platform::ToWide(value), buffer, size);
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  std::string key = platform::ToNarrow(name);
  // An empty name, or one containing '=', cannot be a variable name for setenv.
  if (key.empty() || key.find('=') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A null value removes the variable, as on Windows.
  int rc = value == nullptr ? ::unsetenv(key.c_str())
                            : ::setenv(key.c_str(), platform::ToNarrow(value).c_str(), 1);
  if (rc != 0) {
    platform::SetLastErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size) {
  if (longPath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // There are no short names here: once the path is found to exist, it comes back unchanged.
  std::wstring path(longPath);
  struct stat st;
  if (::stat(platform::ToNarrow(longPath).c_str(), &st) != 0) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND
                                                     : platform::Win32ErrorFromErrno(errno));
    return 0;
  }
  SetLastError(ERROR_SUCCESS);
  return platform::CopyOut(path, shortPath, size);
}
