/*
 * Reports whether a live System V segment exists under a name. The ASCII name becomes a file path
 * in the temporary folder, and ftok turns that path into a key. The segment counts only while some
 * process still has it attached, and the returned handle carries nothing but that answer.
 */
#include "Platform/Windows.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class SegmentObject : public platform::KernelObject {};

// Trailing slashes are dropped, so "/var/tmp//" becomes "/var/tmp", but a lone "/" is kept.
std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  std::string path = folder != nullptr && *folder != '\0' ? folder : "/tmp";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

HANDLE OpenFileMappingW(DWORD, BOOL, LPCWSTR name) {
  if (name == nullptr || *name == L'\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string narrow;
  for (const wchar_t* c = name; *c != L'\0'; ++c) {
    // A non-ASCII character or a slash cannot name one file in that folder, so it means no
    // segment.
    if (*c > 0x7F || *c == L'/') {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    narrow += static_cast<char>(*c);
  }
  key_t key = ::ftok((TemporaryFolder() + "/" + narrow).c_str(), 'Q');
  int id = key == -1 ? -1 : ::shmget(key, 0, 0400);
  struct shmid_ds info;
  // A segment nobody has attached any more is a leftover of a process that ended abnormally.
  if (id == -1 || ::shmctl(id, IPC_STAT, &info) != 0 || info.shm_nattch == 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return platform::RegisterHandle(std::make_unique<SegmentObject>());
}
