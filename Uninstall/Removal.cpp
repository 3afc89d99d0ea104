#include "Uninstall/Removal.h"

#include <cstdio>

#include "Framework/InstallContract.h"
#include "Framework/StdoutLine.h"
#include "Platform/Windows.h"
#include "Uninstall/UninstallConfig.h"

namespace {

const std::string kSeparator(1, platform::kPathSeparator);
const char* const kConfigName = product::kUninstallListName;
// The one attribute value that marks a directory as the system's own.
constexpr unsigned kSystemDirectory = 0x14;

bool Fits(const std::string& path) { return path.size() < kPathBufferSize; }

int ReportTooLong(const std::string& name) {
  PrintLine(name + " path is too long, can't delete.");
  return kErrorTooLong;
}

bool IsLink(unsigned attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Removes a link found in place of a listed item; its target is not touched.
int RemoveLink(const std::string& path, unsigned attributes, const std::string& name) {
  int rc = (attributes & _A_SUBDIR) ? _rmdir(path.c_str()) : remove(path.c_str());
  return rc == 0 ? kErrorMissing : ReportRemoveError(name);
}

// The attributes of one entry, the entry itself and not what a link points at; false when
// it does not exist.
bool EntryAttributes(const std::string& path, unsigned& attributes) {
  _finddata64i32_t entry;
  intptr_t search = _findfirst64i32(path.c_str(), &entry);
  if (search == -1) return false;
  attributes = entry.attrib;
  _findclose(search);
  return true;
}

}  // namespace

bool IsPlainName(const std::string& name) {
  if (name.find_first_not_of(". ") == std::string::npos) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

int ReportRemoveError(const std::string& name) {
  int code = 0;
  _get_errno(&code);
  if (code == kErrorMissing) {
    PrintLine("Path is invalid.");
  } else if (code == kErrorAccess) {
    PrintLine(name + " had been opend by some application, can't delete.");
  } else if (code == kErrorNotEmpty) {
    PrintLine(
        "Given path is not a directory, the directory is not empty, or the directory is either "
        "the current working directory or the root directory.");
  }
  return code;
}

int RemoveTree(std::string pattern) {
  if (!Fits(pattern)) return ReportTooLong(pattern);
  int result = kErrorMissing;
  _finddata64i32_t entry;
  intptr_t search = _findfirst64i32(pattern.c_str(), &entry);
  if (search == -1) return ReportRemoveError(pattern);
  const std::string base = pattern.substr(0, pattern.size() - 1);
  // The first entry is normally ".", but not on every file system: it is looked at like the rest.
  do {
    const std::string name = entry.name;
    if (name == "." || name == "..") continue;
    const std::string path = base + name;
    if ((entry.attrib & _A_SUBDIR) && !IsLink(entry.attrib)) {
      const std::string subPattern = path + kSeparator + "*";
      if (!Fits(subPattern)) {
        result = ReportTooLong(name);
        continue;
      }
      RemoveTree(subPattern);
      if (entry.attrib == kSystemDirectory) {
        PrintLine("This is system file, can't delete!");
        continue;
      }
      if (_rmdir(path.c_str()) != 0) result = ReportRemoveError(name);
    } else if (!Fits(path)) {
      result = ReportTooLong(name);
    } else if (IsLink(entry.attrib)) {
      int code = RemoveLink(path, entry.attrib, name);
      if (code != kErrorMissing) result = code;
    } else if (remove(path.c_str()) != 0) {
      result = ReportRemoveError(name);
    }
  } while (_findnext64i32(search, &entry) == 0);
  _findclose(search);
  return result;
}

bool RemoveListedContent(std::string installDir) {
  UninstallConfig config;
  if (!ParseUninstallConfig(installDir + kSeparator + kConfigName, config)) {
    PrintLine("Parse Uninstall Config File Failed!");
    return false;
  }
  // A list naming anything outside the installation directory is not trusted at all.
  bool plain = true;
  auto check = [&plain](const std::string& name) {
    if (IsPlainName(name)) return;
    PrintLine("Refused to delete \"" + name + "\": not a name inside the install dir.");
    plain = false;
  };
  for (const std::string& name : config.topDirectories) check(name);
  for (const std::string& name : config.topFiles) check(name);
  if (!plain) return false;

  // A list of files only succeeds by its files; an empty list is a damaged one.
  bool success = config.topDirectories.empty() && !config.topFiles.empty();
  for (const std::string& name : config.topDirectories) {
    const std::string path = installDir + kSeparator + name;
    unsigned attributes = 0;
    if (EntryAttributes(path, attributes) && IsLink(attributes)) {
      int code = RemoveLink(path, attributes, name);
      if (code != kErrorMissing) return false;
      success = true;
      continue;
    }
    success = RemoveTree(path + kSeparator + "*") == kErrorMissing;
    if (_rmdir(path.c_str()) != 0 && ReportRemoveError(name) != kErrorMissing) return false;
    if (!success) return false;
  }
  if (!success) return false;
  for (const std::string& name : config.topFiles) {
    const std::string path = installDir + kSeparator + name;
    if (!Fits(path)) {
      ReportTooLong(name);
      success = false;
    } else if (remove(path.c_str()) != 0 && ReportRemoveError(name) != kErrorMissing) {
      success = false;
    }
  }
  return success;
}
