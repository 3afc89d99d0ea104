// Removal below an opened directory, by handle. Every entry is listed, opened and deleted
// relative to the directory handle that holds it, never by a full path looked up again: an
// entry swapped for a link meanwhile is removed as that link and never followed, and nothing
// on another file system (a mount point, a junction, a volume mount point) is entered.
//
// Results are the Windows C runtime's errno numbers: 0 done, 2 missing, 13 refused (held open
// without delete sharing, read-only, no permission), 41 directory not empty, 38 name too long,
// 18 another file system, 114 the entry is a link where a directory was expected. Removal keeps
// the Windows rules on every platform: a read-only file or one held open is not deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int kRemovalDone = 0;
constexpr int kRemovalMissing = 2;
constexpr int kRemovalRefused = 13;
constexpr int kRemovalOtherFileSystem = 18;
constexpr int kRemovalTooLong = 38;
constexpr int kRemovalNotEmpty = 41;
constexpr int kRemovalIsLink = 114;

struct RemovalEntry {
  std::string name;
  // A real directory, to be entered; links and reparse points are never directories here.
  bool directory = false;
  // A symbolic link, junction or other reparse point: removed itself, its target never touched.
  bool link = false;
  // A directory whose attributes are exactly directory and system (Windows only).
  bool systemDirectory = false;
};

class RemovalDirectory {
 public:
  RemovalDirectory() = default;
  ~RemovalDirectory();
  RemovalDirectory(RemovalDirectory&& other) noexcept;
  RemovalDirectory& operator=(RemovalDirectory&& other) noexcept;
  RemovalDirectory(const RemovalDirectory&) = delete;
  RemovalDirectory& operator=(const RemovalDirectory&) = delete;

  bool IsOpen() const { return handle_ != -1; }

  // Opens the base of a removal by its full path (UTF-8, as every name here). The path
  // itself may pass through links; everything below is walked by handle.
  int OpenBase(const std::string& path);
  // Opens the subdirectory `name` of `parent`, never following a link (kRemovalIsLink) and
  // never leaving the parent's file system (kRemovalOtherFileSystem).
  int OpenChild(const RemovalDirectory& parent, const std::string& name);
  // The directory's entries without "." and "..", in the order the file system gives them.
  int List(std::vector<RemovalEntry>& entries) const;
  // What `name` is, the entry itself and not what a link points at.
  int Inspect(const std::string& name, RemovalEntry& entry) const;
  // Deletes a file or a link (to a file or a directory) named `name`.
  int RemoveEntry(const std::string& name) const;
  // Deletes the empty directory `name`; a link in its place is removed as the link.
  int RemoveSubdirectory(const std::string& name) const;
  // Deletes this directory, emptied, which `parent` holds as `name`, and closes it. The
  // directory's own blocks are freed when it is closed, after its parent is released again, so
  // that removals on several threads overlap their waits for the disk.
  int RemoveSelf(const RemovalDirectory& parent, const std::string& name);

 private:
  intptr_t handle_ = -1;
  // The file system (Linux: mount id and device; Windows: volume serial) the directory lies on.
  uint64_t fileSystem_ = 0;
  uint64_t device_ = 0;
  // The directory's name as its file system gives it (Windows: what each entry opened inside
  // it must be named, or it was reached through a link).
  std::wstring name_;
  // What the walk from one base shares (Linux: the files other openers hold locked).
  std::shared_ptr<const void> shared_;
};

// Whether two existing paths name the same directory (same file-system object, as the
// platform compares paths: by identity, so case, separators and links do not matter).
bool SameDirectory(const std::string& first, const std::string& second);

}  // namespace platform
