/*
 * Turns a product folder into sorted package entries, checking every name during one directory
 * walk that stats entries without following links. It refuses names that are not UTF-8, that the
 * uninstaller or Windows would reject, or that clash with another only in letter case. It then
 * takes the uninstaller from the folder or from the given program, appends the generated list and
 * sorts by name. Problems are gathered rather than stopping at the first, and any one of them
 * means no entries are returned.
 */
#include "Package/Tool/ProductFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "Framework/InstallContract.h"
#include "Uninstall/Removal.h"

namespace fs = std::filesystem;

namespace {

const char* const kListName = product::kUninstallListName;
const char* const kUninstallerName = product::kUninstallerFileName;

// Well-formed UTF-8 without overlong forms or surrogates: the package marks its names as
// UTF-8, and the installer and uninstaller read them so.
bool IsUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4. Anything else, including a stray continuation byte, gives 0 and fails.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // Take "é" as C3 A9: the length is 2, and the lead keeps C3 & 1F = 03. The continuation adds
    // A9 & 3F = 29, giving 03<<6|29 = E9, which passes the 0x80 minimum.
    uint32_t point = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // A point below its length's minimum is overlong: C0 80 decodes to 0, which is under 0x80, and
    // fails.
    if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

bool StatEntry(const std::string& path, bool followLink, PackageEntry& entry, std::string& problem) {
  struct stat status;
  // Following is asked for only for the given uninstaller program; entries of the walk are read
  // with lstat, so a link is reported as a link.
  if ((followLink ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) {
    problem = "cannot be read: " + std::error_code(errno, std::generic_category()).message();
    return false;
  }
  if (S_ISLNK(status.st_mode)) {
    problem = "is a symbolic link; the installer does not unpack links";
    return false;
  }
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    problem = "is neither a file nor a folder";
    return false;
  }
  entry.folder = S_ISDIR(status.st_mode);
  entry.mode = status.st_mode & 0777;
  entry.modified = status.st_mtime;
  return true;
}

// Windows cannot create these; an installation there would fail halfway.
bool IsWindowsName(const std::string& name) {
  if (name.find_first_of("<>\"|?*") != std::string::npos) return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  // The stem is the part before the first dot, upper-cased. So "nul.txt", "Con.tar.gz" and
  // "COM1.log" are refused, while "COM10" is allowed.
  std::string stem = name.substr(0, name.find('.'));
  for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : kDevices) {
    if (stem == device) return false;
  }
  if (stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
      stem[3] >= '1' && stem[3] <= '9') {
    return false;
  }
  return true;
}

std::string CaseFolded(const std::string& name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

}  // namespace

std::string MakeUninstallList(const std::vector<PackageEntry>& entries) {
  std::string list;
  for (const PackageEntry& entry : entries) {
    // Names containing '/' lie inside a folder and are skipped, so only top-level entries are
    // listed.
    if (entry.name.find('/') != std::string::npos) continue;
    list += (entry.folder ? "<d>" : "<f>") + entry.name + "\r\n";
  }
  return list;
}

bool ReadProductFolder(const std::string& folder, const std::string& uninstaller,
                       ProductFolder& product, std::vector<std::string>& problems) {
  product = ProductFolder();
  std::error_code error;
  // symlink_status makes a link to a folder fail here instead of being walked.
  if (!fs::is_directory(fs::symlink_status(folder, error))) {
    problems.push_back("\"" + folder + "\" is not a folder");
    return false;
  }
  std::vector<PackageEntry> entries;
  // Names that Windows would take for one and the same: the later one would overwrite.
  std::map<std::string, std::string> folded;
  fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
  for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
    const fs::path& path = walk->path();
    std::string relative = path.lexically_relative(folder).generic_string();
    std::string name = path.filename().string();
    PackageEntry entry;
    entry.name = relative;
    entry.source = path.string();
    std::string problem;
    if (!IsUtf8(name)) {
      problem = "has a name that is not UTF-8";
    } else if (!IsPlainName(name)) {
      problem = "has a name the uninstaller refuses (a control character, '\\' or ':', or only dots and blanks)";
    } else if (!IsWindowsName(name)) {
      problem = "has a name Windows cannot create (one of <>\"|?*, a trailing dot or blank, or a device name)";
    } else if (!StatEntry(entry.source, false, entry, problem)) {
    } else {
      // The key is the relative path in ASCII lower case, so "Data/a.txt" met after "data/A.TXT"
      // collides and is refused, naming the first.
      auto found = folded.emplace(CaseFolded(relative), relative);
      if (!found.second) problem = "differs from \"" + found.first->second + "\" in case only";
    }
    if (!problem.empty()) {
      problems.push_back("\"" + relative + "\" " + problem);
      // A refused folder is not entered, so its contents are not reported again.
      if (walk->is_directory(error) && !walk->is_symlink(error)) walk.disable_recursion_pending();
      continue;
    }
    // The tool's own two names are written by the tool.
    if (relative == kListName) {
      // A list file found in the folder is dropped and replaced by the generated one; a folder
      // under that name is refused.
      if (entry.folder) {
        problems.push_back("\"" + relative + "\" is a folder; the uninstaller's list goes there");
        walk.disable_recursion_pending();
      }
      continue;
    }
    entries.push_back(std::move(entry));
  }
  if (error) problems.push_back("\"" + folder + "\" cannot be read: " + error.message());

  auto uninstallEntry = std::find_if(entries.begin(), entries.end(),
                                     [](const PackageEntry& e) { return e.name == kUninstallerName; });
  // An uninstaller found in the folder is used as it is; otherwise the given program is statted
  // through links, so a link to it is accepted.
  if (uninstallEntry != entries.end() && uninstallEntry->folder) {
    problems.push_back(std::string("\"") + kUninstallerName + "\" is a folder");
  } else if (uninstallEntry == entries.end()) {
    PackageEntry added;
    added.name = kUninstallerName;
    added.source = uninstaller;
    std::string problem;
    if (uninstaller.empty()) {
      problems.push_back(std::string("the folder has no ") + kUninstallerName +
                         " and no uninstaller was given (--uninstaller)");
    } else if (!StatEntry(uninstaller, true, added, problem)) {
      problems.push_back("the uninstaller \"" + uninstaller + "\" " + problem);
    } else if (added.folder) {
      problems.push_back("the uninstaller \"" + uninstaller + "\" is a folder");
    } else {
      added.mode |= 0755;
      entries.push_back(std::move(added));
    }
  }
  if (!problems.empty()) return false;

  PackageEntry list;
  list.name = kListName;
  list.mode = 0644;
  // The list's time is the newest of all entries' times, or 0 when there are none.
  list.modified = entries.empty() ? 0 : entries.front().modified;
  for (const PackageEntry& entry : entries) list.modified = std::max(list.modified, entry.modified);
  entries.push_back(std::move(list));
  // Byte-wise order puts a folder before its contents, because a path sorts after its own prefix:
  // "a" comes before "a/b".
  std::sort(entries.begin(), entries.end(),
            [](const PackageEntry& a, const PackageEntry& b) { return a.name < b.name; });
  // The list entry is already among the entries here, so the list names itself.
  product.uninstallList = MakeUninstallList(entries);
  for (PackageEntry& entry : entries) {
    if (entry.name == kListName) entry.content = product.uninstallList;
  }
  product.entries = std::move(entries);
  return true;
}
