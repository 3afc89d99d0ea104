/*
 * Implements ShellExecuteA's "open" by handing the file to xdg-open through a double fork. The
 * child starts a new session, forks the grandchild that execs the handler, and exits at once, so
 * the caller reaps only that short-lived child. Failures come back as errno values over a pipe and
 * are mapped to ShellExecute's small error codes.
 */
#include "Platform/Unix/Shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Any value above 32 reports success.
constexpr intptr_t kStarted = 33;

HINSTANCE ShellError(intptr_t code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

// ENOENT, as when xdg-open is not on PATH, becomes SE_ERR_FNF; an errno with no closer match
// becomes SE_ERR_NOASSOC.
intptr_t ShellErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return SE_ERR_FNF;
    case EACCES:
    case EPERM: return SE_ERR_ACCESSDENIED;
    case ENOMEM:
    case EAGAIN: return SE_ERR_OOM;
    default: return SE_ERR_NOASSOC;
  }
}

// Starts `program argument` in a session of its own, as a grandchild, so nothing has to wait for
// it. Reports exec failures through a close-on-exec pipe: end of file means the exec succeeded.
int SpawnDetached(const char* program, const char* argument) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;

  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return error;
  }
  if (child == 0) {
    close(report[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild == 0) {
      char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
      execvp(program, argv);
      const int error = errno;
      (void)!write(report[1], &error, sizeof error);
      _exit(127);
    }
    if (grandchild < 0) {
      const int error = errno;
      (void)!write(report[1], &error, sizeof error);
    }
    _exit(0);
  }

  // Once the parent's write end is closed, the read below sees end of file when the grandchild's
  // exec closes its copy and both processes have let go of theirs.
  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  // A full errno value means exec or the second fork failed; end of file or a short read counts as
  // started.
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, int) {
  if (file == nullptr || *file == '\0') return ShellError(SE_ERR_FNF);
  if (operation != nullptr && std::strcmp(operation, "open") != 0) {
    return ShellError(SE_ERR_NOASSOC);
  }
  const int error = SpawnDetached("xdg-open", file);
  return ShellError(error == 0 ? kStarted : ShellErrorFromErrno(error));
}
