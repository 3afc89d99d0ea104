#include "Uninstall/UninstallConfig.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "Framework/InstallContract.h"
#include "Platform/RegularFile.h"

namespace {

const std::string kFileTag = "<f>";
const std::string kDirectoryTag = "<d>";
// The running program is left to its own deletion after the run.
const std::string kProgramName = product::kUninstallerFileName;
const std::string kByteOrderMark = "\xEF\xBB\xBF";

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

void AddLine(const std::string& line, UninstallConfig& config) {
  // Too short to hold a tag: nothing to take from it.
  if (line.size() < kFileTag.size()) return;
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

}  // namespace

ListReading ReadUninstallConfig(const std::string& path, UninstallConfig& config) {
  // Only a regular file is opened: a pipe or a device would block or never end.
  uint64_t listSize = 0;
  std::unique_ptr<FILE, FileCloser> file(platform::OpenRegularFile(path, listSize));
  if (listSize > kMaxListBytes) return ListReading::kTooLarge;
  if (!file) return ListReading::kUnreadable;
  // One byte beyond the bound tells a file that grew after the size was looked at.
  std::string text(kMaxListBytes + 1, '\0');
  size_t size = std::fread(&text[0], 1, text.size(), file.get());
  if (size > kMaxListBytes) return ListReading::kTooLarge;
  text.resize(size);
  size_t start = text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? 3 : 0;

  UninstallConfig read;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    bool ended = end != std::string::npos;
    if (!ended) end = text.size();
    if (end - start > kMaxListLineBytes) return ListReading::kLineTooLong;
    std::string line = text.substr(start, end - start);
    // CR LF line ends read as LF, as the text-mode read on Windows gives them.
    if (ended && !line.empty() && line.back() == '\r') line.pop_back();
    AddLine(line, read);
    start = end + 1;
  }
  config.topDirectories.insert(read.topDirectories.begin(), read.topDirectories.end());
  config.topFiles.insert(config.topFiles.end(), read.topFiles.begin(), read.topFiles.end());
  return ListReading::kRead;
}

bool ParseUninstallConfig(std::string path, UninstallConfig& config) {
  return ReadUninstallConfig(path, config) == ListReading::kRead;
}
