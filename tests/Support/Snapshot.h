// A full picture of a folder tree: every path with its type, size, mode, modification time,
// content hash (files) or link target (links). Two snapshots compare equal when nothing in the
// tree changed; the difference lists what did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

namespace testsupport {

// Turning a time off drops it from every description of that kind, so only mode, size, content,
// link target and the set of paths still count.
struct SnapshotOptions {
  bool directoryTimes = true;  // off to compare two installations made at different times
  bool fileTimes = true;
};

// Each entry maps a path relative to the root, with '/' separators, to one line of text describing
// it; the root itself is ".". Equality is equality of these maps, so a changed description, a new
// path or a vanished path each makes two snapshots differ.
class Snapshot {
 public:
  Snapshot() = default;
  explicit Snapshot(const std::filesystem::path& root, SnapshotOptions options = {}) {
    take(root, options);
  }

  void take(const std::filesystem::path& root, SnapshotOptions options = {}) {
    namespace fs = std::filesystem;
    // A root that does not exist leaves the snapshot empty, with size() 0.
    entries.clear();
    std::error_code error;
    // symlink_status does not follow a link, so a root that is a link is recorded as a link and
    // never walked.
    if (!fs::exists(fs::symlink_status(root, error))) return;
    entries["."] = Describe(root, options);
    if (!fs::is_directory(fs::symlink_status(root, error))) return;
    // The iterator does not follow folder links: a link inside the tree is recorded but not
    // entered. At the first error the walk stops and keeps the entries gathered so far.
    for (auto it = fs::recursive_directory_iterator(root, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (error) break;
      // For example root/a/b.txt becomes "a/b.txt"; the map keeps keys sorted, so difference()
      // lists paths in that order.
      entries[it->path().lexically_relative(root).generic_string()] =
          Describe(it->path(), options);
    }
  }

  bool operator==(const Snapshot& other) const { return entries == other.entries; }
  bool operator!=(const Snapshot& other) const { return !(*this == other); }

  // The entries that differ, one per line ("-" only before, "+" only after, "~" changed).
  std::string difference(const Snapshot& after) const {
    std::ostringstream out;
    // Removed and changed paths come first, in the before snapshot's order, then added ones;
    // before {a:X} and after {a:Y, b:Z} give "~ a X -> Y" then "+ b Z".
    for (const auto& [path, text] : entries) {
      auto other = after.entries.find(path);
      if (other == after.entries.end()) {
        out << "- " << path << " " << text << "\n";
      } else if (other->second != text) {
        out << "~ " << path << " " << text << " -> " << other->second << "\n";
      }
    }
    for (const auto& [path, text] : after.entries) {
      if (entries.count(path) == 0) out << "+ " << path << " " << text << "\n";
    }
    return out.str();
  }

  size_t size() const { return entries.size(); }
  bool contains(const std::string& relative) const { return entries.count(relative) != 0; }

 private:
  // The text has the form "dir mode=755 time=…", "file mode=644 time=… size=… hash=…" or "mode=777
  // link=target" for a link, with the mode in octal. Errors go to an error_code and are not
  // reported, so an unreadable entry is still described.
  static std::string Describe(const std::filesystem::path& path, const SnapshotOptions& options) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::file_status status = fs::symlink_status(path, error);
    std::ostringstream out;
    out << "mode=" << std::oct << static_cast<unsigned>(status.permissions()) << std::dec;
    if (fs::is_symlink(status)) {
      out << " link=" << fs::read_symlink(path, error).string();
      return out.str();
    }
    const bool directory = fs::is_directory(status);
    // Times count per kind: a folder's only with directoryTimes, anything else's only with
    // fileTimes.
    if ((directory && options.directoryTimes) || (!directory && options.fileTimes)) {
      out << " time=" << fs::last_write_time(path, error).time_since_epoch().count();
    }
    if (directory) return "dir " + out.str();
    out << " size=" << fs::file_size(path, error) << " hash=" << Hash(path);
    return "file " + out.str();
  }

  // FNV-1a over the content.
  static uint64_t Hash(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    uint64_t hash = 1469598103934665603ull;
    char buffer[65536];
    // The last chunk is shorter than the buffer, so read() fails, but gcount() is still above zero
    // and those bytes are hashed; the next pass reads nothing and ends the loop. A file that
    // cannot be opened hashes like an empty one.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
      for (std::streamsize i = 0; i < in.gcount(); ++i) {
        hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
      }
    }
    return hash;
  }

  std::map<std::string, std::string> entries;
};

}  // namespace testsupport
