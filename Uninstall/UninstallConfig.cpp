#include "Uninstall/UninstallConfig.h"

#include <fstream>

#include "Framework/InstallContract.h"

namespace {

const std::string kFileTag = "<f>";
const std::string kDirectoryTag = "<d>";
// The running program is left to its own deletion after the run.
const std::string kProgramName = product::kUninstallerFileName;

}  // namespace

bool ParseUninstallConfig(std::string path, UninstallConfig& config) {
  std::ifstream file(path);
  if (!file.is_open()) return false;
  std::string line;
  while (std::getline(file, line)) {
    // The list may come with CR LF line ends whatever the platform's text mode does with them.
    if (!file.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    // Too short to hold a tag: nothing to take from it.
    if (line.size() < kFileTag.size()) continue;
    std::string tag = line.substr(0, 3);
    std::string name = line.substr(3);
    size_t backslash = name.find('\\');
    if (tag == kFileTag && name != kProgramName) {
      if (backslash == std::string::npos) {
        config.topFiles.push_back(name);
      } else {
        config.topDirectories.insert(name.substr(0, backslash));
      }
    } else if (tag == kDirectoryTag) {
      config.topDirectories.insert(name.substr(0, backslash));
    }
  }
  return true;
}
