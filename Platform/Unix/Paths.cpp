/*
 * Returns HOME, or the user database's home folder when HOME is unset or empty, with trailing
 * slashes removed: /home/u/ gives /home/u.
 */
#include "Platform/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string ProgramFilesDirectory() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : "";
  }
  std::string folder(home);
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace platform
