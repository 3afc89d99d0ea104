/*
 * Keeps an on-disk journal of every change an installation makes, so that a failed or interrupted
 * run can be undone now or at the next start. begin() optionally writes a pointer file naming the
 * target, then creates the journal folder and file inside the target. The hooks
 * (directoryCreating, fileCreating, fileReplacing, linkCreating, registryValueWriting) each append
 * one line and mirror it in entries_. commit() deletes the journal; rollBack() replays entries_
 * backwards through undo(), and recover()/recoverFromPointer() do the same from the file. mutex_
 * guards the journal state; syncMutex_ guards the counters shared with a background thread that
 * flushes the file.
 */
#include "Install/InstallJournal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

namespace fs = std::filesystem;

// Name of the folder inside the target that holds the journal; while it exists the target counts
// as pending, and begin() refuses to start.
const char InstallJournal::kFolderName[] = ".zaza-install-journal";

namespace {

// readEntries requires a journal's first line to match kJournalHeader in its first two
// tab-separated fields, followed by the target path as a third field.
const char kJournalFile[] = "journal";
const char kJournalHeader[] = "ZAZA-INSTALL-JOURNAL\t1";
// First line of a pointer file; readEntries skips it and takes the target from the 'P' line
// instead.
const char kPointerHeader[] = "ZAZA-INSTALL-POINTER\t1";
// Creations are synced in the background, at most every kSyncInterval unless kSyncBatch of them
// wait: each sync holds up the unpacking's file creation in the same file system (a 200 MiB
// install here: 416 ms with a sync every 64 entries, 403 ms at this pace, 373 ms without a
// journal; medians). A file or link moved aside is synced at once, links and registry values by the caller's sync()
// before any is made. An entry written but not yet synced survives the program's end, only not
// the machine's.
constexpr uint64_t kSyncBatch = 1024;
constexpr auto kSyncInterval = std::chrono::milliseconds(100);
// Unsynced creations a writer lets pile up before it waits for the syncing thread.
constexpr uint64_t kSyncBacklog = 2 * kSyncBatch;

// One switch for the whole process, shared by every journal object; atomic so that any thread may
// set or read it.
std::atomic<bool> journalEnabled{true};

// Paths are written as UTF-8 with tab, line end and backslash escaped.
std::string Escape(const std::string& text) {
  // Escaping keeps tabs and line ends out of a field, so Fields() and the line split in
  // readEntries never cut inside a path or a registry value.
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text is kept as it stands. Any other escaped character stands for
    // itself, so "\\\\" gives one backslash and an unknown "\\x" gives "x".
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// Between the archive layer's wide paths and file-system paths, always through UTF-8 (the
// standard library would use the C locale's character set).
fs::path Native(const std::wstring& path) { return fs::u8path(platform::ToNarrow(path)); }
std::wstring Wide(const fs::path& path) { return platform::ToWide(path.u8string()); }

// PathText and TextPath are inverses; format() writes with one and readEntries() reads back with
// the other.
std::string PathText(const fs::path& path) { return Escape(path.u8string()); }
fs::path TextPath(const std::string& text) { return fs::u8path(Unescape(text)); }

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  // getline yields nothing after a trailing tab, so the empty last field is added here.
  // "L<tab>path<tab>" thus gives three fields, the third empty. An empty line gives no fields at
  // all.
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

// symlink_status looks at the link itself, so a dangling link still exists, and a link to a folder
// is not a directory for IsDirectory. On any error both report false.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

// True when `path` lies inside `root` (lexically; neither may climb with "..").
bool Inside(const fs::path& root, const fs::path& path) {
  // Purely lexical: nothing on disk is consulted, so links inside the root are not followed.
  fs::path normalRoot = root.lexically_normal();
  fs::path normalPath = path.lexically_normal();
  auto r = normalRoot.begin();
  auto p = normalPath.begin();
  // Every component of the root must match the path's. With root C:\T, C:\T\a passes, but C:\Tx\a
  // fails because "Tx" differs from "T".
  for (; r != normalRoot.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == normalRoot.end()) break;  // trailing separator
    if (p == normalPath.end() || *r != *p) return false;
  }
  for (; p != normalPath.end(); ++p) {
    if (*p == "..") return false;
  }
  // The root itself is not inside itself; callers that accept the target too check equality
  // separately.
  return normalPath != normalRoot;
}

// The only check a link entry gets in undo(): shortcuts may lie outside the target, so the name
// alone decides.
bool IsLinkName(const fs::path& path) { return path.extension() == ".lnk"; }

int64_t TimeTicks(const fs::path& path, bool& ok) {
  std::error_code error;
  auto time = fs::last_write_time(path, error);
  ok = !error;
  // The raw tick count of the library's file clock, stored in 'T' lines and fed back through
  // SetTimeTicks. It is meaningless when ok comes back false.
  return static_cast<int64_t>(time.time_since_epoch().count());
}

bool SetTimeTicks(const fs::path& path, int64_t ticks) {
  std::error_code error;
  fs::last_write_time(path, fs::file_time_type(fs::file_time_type::duration(ticks)), error);
  return !error;
}

// The first existing folder at or above `path`; the missing ones go to `missing`, deepest first.
fs::path FirstExisting(const fs::path& path, std::vector<fs::path>& missing) {
  // Example: for C:\A\B\C where only C:\A exists, missing becomes [C:\A\B\C, C:\A\B] and C:\A is
  // returned. Reaching a root or an empty parent without finding a folder returns an empty path.
  fs::path current = path;
  while (!IsDirectory(current)) {
    missing.push_back(current);
    fs::path parent = current.parent_path();
    if (parent == current || parent.empty()) return fs::path();
    current = parent;
  }
  return current;
}

// Writes a small file in one go, synced; false when any step fails.
bool WriteSynced(const fs::path& path, const std::string& content) {
  // CREATE_ALWAYS replaces an older file of the same name; no sharing while it is written.
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // FlushFileBuffers puts the content on the disk before begin() goes on to change anything.
  bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                      nullptr) &&
            written == content.size() && FlushFileBuffers(file);
  CloseHandle(file);
  return ok;
}

// Moves `from` to `to`; across file systems (a link's folder elsewhere) by copying.
bool MoveOrCopy(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (!error) return true;
  // Only a move across devices falls back to copying; any other rename error fails.
  if (error != std::errc::cross_device_link) return false;
  fs::copy(from, to, fs::copy_options::copy_symlinks, error);
  if (error) return false;
  bool timed = false;
  int64_t ticks = TimeTicks(from, timed);
  // The copy carries the original's modification time for files, not for links.
  if (timed && !fs::is_symlink(fs::symlink_status(from))) SetTimeTicks(to, ticks);
  // If the removal fails, the copy stays and the move is reported as failed.
  return fs::remove(from, error);
}

HKEY OpenUserKey(const std::wstring& subKey, REGSAM access) {
  HKEY key = nullptr;
  // Only keys under HKEY_CURRENT_USER are opened; null on any failure.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, access, &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

// The string value, or false when the key or the value is missing.
bool ReadUserString(const std::wstring& subKey, const std::wstring& name, std::wstring& value) {
  HKEY key = OpenUserKey(subKey, KEY_READ);
  if (key == nullptr) return false;
  DWORD type = 0;
  DWORD size = 0;
  // The first query asks only for the size in bytes.
  bool found = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) ==
               ERROR_SUCCESS;
  if (found) {
    // One extra zeroed wchar_t keeps the buffer terminated even when the stored data lacks its own
    // terminator.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    found = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                             reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS;
    value = buffer.data();
  }
  RegCloseKey(key);
  return found;
}

void Say(std::vector<std::string>* log, const std::string& line) {
  if (log != nullptr) log->push_back(line);
}

}  // namespace

InstallJournal::InstallJournal() = default;

InstallJournal::~InstallJournal() {
  // The syncing thread flushes file_, so it must be stopped before the handle is closed.
  stopSyncing();
  if (file_ != nullptr) CloseHandle(static_cast<HANDLE>(file_));
}

void InstallJournal::setEnabled(bool enabled) { journalEnabled = enabled; }
bool InstallJournal::enabled() { return journalEnabled; }

bool InstallJournal::isPending(const fs::path& target) {
  // Any entry of that name counts, folder or not; recover() deals with both.
  return !target.empty() && Exists(target / kFolderName);
}

std::string InstallJournal::failure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

std::wstring InstallJournal::lastFailure() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return platform::ToWide(failure_);
}

bool InstallJournal::fail(const std::string& message) {
  // Takes no lock, since every caller already holds mutex_. Returns false so that callers can
  // write "return fail(...)".
  failure_ = message;
  return false;
}

std::string InstallJournal::format(const Entry& entry) {
  // One line per entry: the kind letter, then tab-separated fields. 'K'/'L' carry path and kept
  // copy (empty for a new link), 'T' a path and its ticks, 'R' subkey, name, 1/0 for presence and
  // the old value, 'N' a subkey created new.
  std::string line(1, entry.kind);
  switch (entry.kind) {
    case 'D':
    case 'F':
      line += "\t" + PathText(entry.path);
      break;
    case 'K':
    case 'L':
      line += "\t" + PathText(entry.path) + "\t" + PathText(entry.kept);
      break;
    case 'T':
      line += "\t" + PathText(entry.path) + "\t" + std::to_string(entry.seconds);
      break;
    case 'R':
      line += "\t" + Escape(platform::ToNarrow(entry.subKey)) + "\t" +
              Escape(platform::ToNarrow(entry.name)) + "\t" + (entry.present ? "1" : "0") +
              "\t" + Escape(platform::ToNarrow(entry.value));
      break;
    case 'N':
      line += "\t" + Escape(platform::ToNarrow(entry.subKey));
      break;
  }
  return line + "\n";
}

// Called with mutex_ held. The entry is written at once and synced now, or later by the background
// thread.
bool InstallJournal::append(const Entry& entry, bool sync) {
  const std::string line = format(entry);
  DWORD written = 0;
  HANDLE file = static_cast<HANDLE>(file_);
  if (!WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
      written != line.size()) {
    return fail("Cannot write the installation journal in " + folder_.u8string() +
                " (error " + std::to_string(GetLastError()) + ")");
  }
  // The in-memory copy lets rollBack() undo without reading the file back.
  entries_.push_back(entry);
  // Written, the entry survives the program's end whatever happens; synced, the machine's.
  const uint64_t count = written_.fetch_add(1) + 1;
  if (sync) return syncLocked();
  ++unsynced_;
  const auto now = std::chrono::steady_clock::now();
  // The thread is woken only on the 1024th unsynced entry or on the first entry at least 100 ms
  // after the last request.
  if (unsynced_ < kSyncBatch && now - lastSyncRequest_ < kSyncInterval) return true;
  unsynced_ = 0;
  lastSyncRequest_ = now;
  requestSync();
  std::unique_lock<std::mutex> lock(syncMutex_);
  // Waits while kSyncBacklog or more entries lie past the last sync. Example: count 3000 with
  // synced_ 900 gives 2100 ≥ 2048, so it waits. The requested flush loads written_ ≥ 3000, which
  // ends the wait.
  syncDone_.wait(lock, [&] { return syncFailed_ || count - synced_ < kSyncBacklog; });
  if (syncFailed_) {
    return fail("Cannot write the installation journal in " + folder_.u8string() +
                " (it could not be synced)");
  }
  return true;
}

bool InstallJournal::syncLocked() {
  // Read before the flush, so synced_ never claims entries written after the flush started.
  const uint64_t count = written_.load();
  if (!FlushFileBuffers(static_cast<HANDLE>(file_))) {
    return fail("Cannot write the installation journal in " + folder_.u8string() +
                " (error " + std::to_string(GetLastError()) + ")");
  }
  unsynced_ = 0;
  std::lock_guard<std::mutex> lock(syncMutex_);
  synced_ = std::max(synced_, count);
  // A failure of the background thread stays reported, even when this flush worked.
  return !syncFailed_ || fail("Cannot write the installation journal in " + folder_.u8string() +
                              " (it could not be synced)");
}

bool InstallJournal::sync() {
  std::lock_guard<std::mutex> lock(mutex_);
  // With no journal active there is nothing to flush.
  if (!active_) return true;
  return syncLocked();
}

void InstallJournal::requestSync() {
  std::lock_guard<std::mutex> lock(syncMutex_);
  // The thread starts on the first request and runs until stopSyncing().
  if (!syncer_.joinable()) syncer_ = std::thread(&InstallJournal::syncLoop, this);
  syncRequested_ = true;
  syncWanted_.notify_one();
}

void InstallJournal::syncLoop() {
  std::unique_lock<std::mutex> lock(syncMutex_);
  for (;;) {
    syncWanted_.wait(lock, [this] { return syncRequested_ || syncStopping_; });
    if (syncStopping_) return;
    syncRequested_ = false;
    const uint64_t count = written_.load();
    // The flush runs without syncMutex_, so writers can keep checking their backlog meanwhile.
    lock.unlock();
    // The file stays open until this thread has been stopped.
    const bool ok = FlushFileBuffers(static_cast<HANDLE>(file_)) != FALSE;
    lock.lock();
    if (ok) {
      // max, because syncLocked may already have moved synced_ past this thread's count.
      synced_ = std::max(synced_, count);
    } else {
      // Nothing shown here clears the flag, so every later wait in append and every syncLocked
      // reports the failure.
      syncFailed_ = true;
    }
    syncDone_.notify_all();
  }
}

void InstallJournal::stopSyncing() {
  {
    std::lock_guard<std::mutex> lock(syncMutex_);
    syncStopping_ = true;
    syncWanted_.notify_one();
  }
  if (syncer_.joinable()) syncer_.join();
  // After the join, the flags are cleared and syncer_ is no longer joinable, so a later
  // requestSync can start a fresh thread.
  std::lock_guard<std::mutex> lock(syncMutex_);
  syncStopping_ = false;
  syncRequested_ = false;
}

bool InstallJournal::noteParentTime(const fs::path& path) {
  fs::path parent = path.parent_path();
  // A folder's time is noted once, and not at all for a folder this installation created: undo
  // removes it, so its time does not matter.
  if (created_.count(parent) != 0 || timed_.count(parent) != 0) return true;
  bool ok = false;
  Entry entry;
  entry.kind = 'T';
  entry.path = parent;
  entry.seconds = TimeTicks(parent, ok);
  if (!ok) return true;  // nothing there yet: the creation of the folder is recorded instead
  // Marked before appending, so a failed append does not lead to a second 'T' line for the same
  // folder.
  timed_.insert(parent);
  return append(entry, false);
}

bool InstallJournal::begin(const fs::path& target, const fs::path& pointer) {
  std::lock_guard<std::mutex> lock(mutex_);
  failure_.clear();
  // Normalised, and stripped of a trailing separator, so that "C:\T\" and "C:\T" give the same
  // target and the same journal folder.
  target_ = target.lexically_normal();
  if (!target_.empty() && !target_.has_filename()) target_ = target_.parent_path();
  folder_ = target_ / kFolderName;
  pointer_ = pointer;
  entries_.clear();
  created_.clear();
  timed_.clear();

  // A journal left by an earlier run must first be dealt with by recover(); starting over would
  // mix two runs.
  if (Exists(folder_)) {
    return fail("An interrupted installation is still recorded in " + folder_.u8string());
  }
  if (!pointer_.empty()) {
    // The pointer first: whatever happens next, the next start knows where to look.
    std::vector<fs::path> missing;
    fs::path existing = FirstExisting(pointer_.parent_path(), missing);
    // Pointer lines: 'P' names the target. 'T'/'D' are the pointer's own folder time and missing
    // levels, shallowest first. Lower-case 't'/'d' are the target's, which settlePointer removes
    // only when the installation did not complete.
    std::string content = std::string(kPointerHeader) + "\nP\t" + PathText(target_) + "\n";
    bool timed = false;
    int64_t ticks = existing.empty() ? 0 : TimeTicks(existing, timed);
    if (timed) content += "T\t" + PathText(existing) + "\t" + std::to_string(ticks) + "\n";
    std::error_code error;
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
      content += "D\t" + PathText(*level) + "\n";
    }
    // The target's missing levels too: they are made before the journal's first line is on the
    // disk, and a run killed in between leaves them to this list alone.
    std::vector<fs::path> targetMissing;
    fs::path targetExisting = FirstExisting(target_, targetMissing);
    bool targetTimed = false;
    int64_t targetTicks = targetExisting.empty() ? 0 : TimeTicks(targetExisting, targetTimed);
    if (targetTimed) {
      content += "t\t" + PathText(targetExisting) + "\t" + std::to_string(targetTicks) + "\n";
    }
    for (auto level = targetMissing.rbegin(); level != targetMissing.rend(); ++level) {
      content += "d\t" + PathText(*level) + "\n";
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
      fs::create_directory(*level, error);
    }
    // On failure pointer_ is cleared, so that finish() and rollBack() leave the pointer alone.
    if (error || !WriteSynced(pointer_, content)) {
      fail("Cannot write " + pointer_.u8string());
      pointer_.clear();
      return false;
    }
  }

  // Missing levels of the target, then the journal folder inside it.
  std::vector<Entry> header;
  std::vector<fs::path> missing;
  fs::path existing = FirstExisting(target_, missing);
  bool timed = false;
  Entry time;
  time.kind = 'T';
  time.path = existing;
  time.seconds = existing.empty() ? 0 : TimeTicks(existing, timed);
  if (timed) {
    header.push_back(time);
    // Recorded here so that noteParentTime() does not add a second 'T' line for the same folder.
    timed_.insert(existing);
  }
  std::error_code error;
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    // create_directory returns false without an error when the level already exists. Only a real
    // error stops the loop and is reported below.
    if (!fs::create_directory(*level, error) && error) break;
    Entry made;
    made.kind = 'D';
    made.path = *level;
    header.push_back(made);
    // Levels made here count as created, so their children get no 'T' entries.
    created_.insert(*level);
  }
  if (!error) fs::create_directory(folder_, error);
  HANDLE file = INVALID_HANDLE_VALUE;
  if (!error) {
    // CREATE_NEW fails if a journal file already exists. FILE_SHARE_READ lets readers open it
    // while it is being written.
    file = CreateFileW(Wide(folder_ / kJournalFile).c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // The target is stored in the header; recover() refuses a journal whose target is not the folder
  // it sits in.
  std::string text = std::string(kJournalHeader) + "\t" + PathText(target_) + "\n";
  for (const Entry& entry : header) text += format(entry);
  DWORD written = 0;
  if (file == INVALID_HANDLE_VALUE ||
      !WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size() || !FlushFileBuffers(file)) {
    std::string reason = error ? error.message() : "error " + std::to_string(GetLastError());
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    fs::remove_all(folder_, error);
    // missing is ordered deepest first, so each level is empty by the time it is removed.
    for (auto level = missing.begin(); level != missing.end(); ++level) fs::remove(*level, error);
    if (timed) SetTimeTicks(existing, time.seconds);
    std::vector<std::string> ignored;
    std::string pointerPath = pointer_.u8string();
    if (!pointer_.empty()) {
      // Undo the pointer the same way a recovery would.
      recoverFromPointer(pointer_, nullptr);
    }
    return fail("Cannot create the folder " + target_.u8string() + " or its installation "
                "journal (" + reason + ")");
  }
  // From here on the hooks record, and commit() or rollBack() must end the journal.
  file_ = file;
  entries_ = header;
  created_.insert(folder_);
  lastSyncRequest_ = std::chrono::steady_clock::now();
  active_ = true;
  return true;
}

bool InstallJournal::directoryCreating(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return true;
  fs::path dir = Native(path).lexically_normal();
  // The target itself, anything outside it, and the journal folder and its contents are all
  // refused.
  if (!Inside(target_, dir) || Inside(folder_, dir) || dir == folder_) {
    return fail("Refusing to create " + dir.u8string() + " outside the installation folder");
  }
  if (!noteParentTime(dir)) return false;
  Entry entry;
  entry.kind = 'D';
  entry.path = dir;
  // Children of this folder will not get 'T' entries for it.
  created_.insert(dir);
  return append(entry, false);
}

bool InstallJournal::fileCreating(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return true;
  fs::path file = Native(path).lexically_normal();
  if (!Inside(target_, file) || Inside(folder_, file) || file == folder_) {
    return fail("Refusing to write " + file.u8string() + " outside the installation folder");
  }
  if (!noteParentTime(file)) return false;
  Entry entry;
  entry.kind = 'F';
  entry.path = file;
  // Files are not parents, so unlike folders they do not go into created_.
  return append(entry, false);
}

bool InstallJournal::keepAside(const fs::path& path, char kind) {
  if (!noteParentTime(path)) return false;
  Entry entry;
  entry.kind = kind;
  entry.path = path;
  // The kept copies are numbered in order: kept-1, kept-2, and so on, inside the journal folder.
  entry.kept = folder_ / ("kept-" + std::to_string(++keptCount_));
  // Recorded and synced before the file moves: a crash after this line finds it either in
  // place or in the journal folder.
  if (!append(entry, true)) return false;
  // If the move fails, the entry is already on disk but no kept file exists, so undo() leaves the
  // original where it is.
  if (!MoveOrCopy(path, entry.kept)) {
    return fail("Cannot move " + path.u8string() + " aside (error " +
                std::to_string(GetLastError()) + ")");
  }
  return true;
}

bool InstallJournal::fileReplacing(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  fs::path file = Native(path).lexically_normal();
  if (!active_) {
    // With no journal active, the old file is simply deleted.
    std::error_code error;
    if (fs::remove(file, error)) return true;
    return fail("Cannot delete output file " + file.u8string());
  }
  if (!Inside(target_, file) || Inside(folder_, file) || file == folder_) {
    return fail("Refusing to replace " + file.u8string() + " outside the installation folder");
  }
  // Only files are kept aside; a folder in the way fails the replacement.
  if (IsDirectory(file)) return fail("Cannot replace the folder " + file.u8string());
  return keepAside(file, 'K');
}

bool InstallJournal::linkCreating(const fs::path& link) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return true;
  // A link may lie outside the target, so the only rule checked is the .lnk name.
  if (!IsLinkName(link)) return fail("Not a shortcut: " + link.u8string());
  std::vector<fs::path> missing;
  FirstExisting(link.parent_path(), missing);
  // Missing levels are recorded shallowest first. In undo(), folders outside the target then pass
  // only through the IsDirectory test and are removed only when empty.
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    if (!noteParentTime(*level)) return false;
    Entry entry;
    entry.kind = 'D';
    entry.path = *level;
    created_.insert(*level);
    if (!append(entry, false)) return false;
  }
  if (Exists(link)) {
    if (IsDirectory(link)) return fail("Cannot replace the folder " + link.u8string());
    // An existing link is moved aside as 'L' with a kept copy. A new link below gets 'L' with an
    // empty kept field, which undo() reads as "remove".
    return keepAside(link, 'L');
  }
  if (!noteParentTime(link)) return false;
  Entry entry;
  entry.kind = 'L';
  entry.path = link;
  return append(entry, false);
}

bool InstallJournal::registryValueWriting(const std::wstring& subKey, const std::wstring& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return true;
  HKEY key = OpenUserKey(subKey, KEY_READ);
  // 'N' means the key did not exist before. undo() walks entries in reverse, so the key's values
  // are restored or deleted before the key goes.
  if (key == nullptr) {
    Entry created;
    created.kind = 'N';
    created.subKey = subKey;
    if (!append(created, false)) return false;
  } else {
    RegCloseKey(key);
  }
  Entry entry;
  entry.kind = 'R';
  entry.subKey = subKey;
  entry.name = name;
  // present=false means undo() deletes the value; otherwise the old string is written back.
  entry.present = ReadUserString(subKey, name, entry.value);
  return append(entry, false);
}

bool InstallJournal::finish() {
  // Called with mutex_ held, from commit().
  stopSyncing();
  if (file_ != nullptr) {
    CloseHandle(static_cast<HANDLE>(file_));
    file_ = nullptr;
  }
  std::error_code error;
  // With the journal folder gone, the target no longer counts as pending.
  fs::remove_all(folder_, error);
  bool ok = !error;
  if (!pointer_.empty()) {
    // Only the pointer's own undo: the journal it names is gone already, and the installation's
    // folders stay.
    settlePointer(pointer_, nullptr, true);
  }
  active_ = false;
  return ok;
}

bool InstallJournal::commit() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return true;
  return finish();
}

bool InstallJournal::rollBack() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!active_) return true;
  stopSyncing();
  if (file_ != nullptr) {
    CloseHandle(static_cast<HANDLE>(file_));
    file_ = nullptr;
  }
  // undo() reads the in-memory entries; the file needs no reading back.
  bool ok = undo(entries_, target_, nullptr);
  active_ = false;
  // The journal folder is gone by now, so the pointer's recovery finds nothing to roll back and
  // only removes the pointer, its 'd' levels and times.
  if (!pointer_.empty()) recoverFromPointer(pointer_, nullptr);
  return ok;
}

bool InstallJournal::undo(const std::vector<Entry>& entries, const fs::path& target,
                          std::vector<std::string>* log) {
  std::error_code error;
  bool ok = true;
  const fs::path folder = target / kFolderName;
  auto allowed = [&](const fs::path& path, char kind) {
    // Links need only their name; every other kind must be the target or lie inside it.
    if (kind == 'L') return IsLinkName(path);
    return Inside(target, path) || path == target;
  };
  // Created folders whose removal waits for the journal folder (the target and its parents).
  std::vector<fs::path> later;
  // Reverse order undoes later changes first: a file is removed before the folder that was created
  // for it.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    switch (entry->kind) {
      case 'F':
        if (!allowed(entry->path, 'F')) break;
        if (Exists(entry->path) && !IsDirectory(entry->path) && !fs::remove(entry->path, error)) {
          Say(log, "Cannot remove " + entry->path.u8string());
          ok = false;
        }
        break;
      case 'D':
        // The target and any folder above it still hold the journal folder, so their removal waits
        // until after it is deleted.
        if (entry->path == target || Inside(entry->path, target)) {
          later.push_back(entry->path);
        } else if (allowed(entry->path, 'D') || IsDirectory(entry->path)) {
          // Only when empty: what someone else put there stays.
          if (IsDirectory(entry->path) && !fs::remove(entry->path, error)) {
            Say(log, "Left the folder " + entry->path.u8string() + ": not empty");
          }
        }
        break;
      case 'K':
      case 'L':
        if (!allowed(entry->path, entry->kind)) break;
        if (entry->kept.empty()) {
          // A link this installation made where none was.
          if (Exists(entry->path) && !IsDirectory(entry->path)) fs::remove(entry->path, error);
          break;
        }
        // Without the kept file the original never moved: it is still in place.
        if (!Exists(entry->kept)) break;
        // The installed copy is removed first, so the kept original can take its place.
        if (Exists(entry->path) && !IsDirectory(entry->path)) fs::remove(entry->path, error);
        if (!MoveOrCopy(entry->kept, entry->path)) {
          Say(log, "Cannot put back " + entry->path.u8string());
          ok = false;
        }
        break;
      case 'R': {
        HKEY key = OpenUserKey(entry->subKey, KEY_WRITE);
        if (key == nullptr) break;
        if (entry->present) {
          // The size in bytes includes the terminator.
          RegSetValueExW(key, entry->name.c_str(), 0, REG_SZ,
                         reinterpret_cast<const BYTE*>(entry->value.c_str()),
                         static_cast<DWORD>((entry->value.size() + 1) * sizeof(wchar_t)));
        } else {
          RegDeleteValueW(key, entry->name.c_str());
        }
        RegCloseKey(key);
        break;
      }
      case 'N':
        // RegDeleteKeyW removes only a key that has no subkeys.
        RegDeleteKeyW(HKEY_CURRENT_USER, entry->subKey.c_str());
        break;
      default:
        break;
    }
  }
  // The journal folder, with any kept copies not moved back, goes only after all entries are done.
  fs::remove_all(folder, error);
  for (const fs::path& dir : later) {
    if (IsDirectory(dir) && !fs::remove(dir, error)) {
      Say(log, "Left the folder " + dir.u8string() + ": not empty");
    }
  }
  // Times last: every removal above has touched its folder.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (entry->kind == 'T' && IsDirectory(entry->path)) SetTimeTicks(entry->path, entry->seconds);
  }
  return ok;
}

bool InstallJournal::readEntries(const fs::path& file, fs::path& target,
                                 std::vector<Entry>& entries) {
  // Binary mode keeps the "\n" split exact; a "\r" inside a path is escaped.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  bool first = true;
  // A last line without its line end was cut by the crash: not acted on.
  for (size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    std::vector<std::string> fields = Fields(text.substr(start, end - start));
    if (first) {
      first = false;
      // A pointer file is parsed by the same loop; its target comes from the 'P' line.
      if (fields.size() >= 2 && fields[0] + "\t" + fields[1] == kPointerHeader) continue;
      if (fields.size() < 3 || fields[0] + "\t" + fields[1] != kJournalHeader) return false;
      target = TextPath(fields[2]);
      continue;
    }
    // Lines whose first field is not a single letter are skipped.
    if (fields.empty() || fields[0].size() != 1) continue;
    Entry entry;
    entry.kind = fields[0][0];
    switch (entry.kind) {
      case 'P':
        if (fields.size() >= 2) target = TextPath(fields[1]);
        continue;
      case 'D':
      case 'd':
      case 'F':
        if (fields.size() < 2) continue;
        entry.path = TextPath(fields[1]);
        break;
      case 'K':
      case 'L':
        if (fields.size() < 3) continue;
        entry.path = TextPath(fields[1]);
        // An empty kept field stays empty, which undo() reads as a link made new.
        if (!fields[2].empty()) entry.kept = TextPath(fields[2]);
        break;
      case 'T':
      case 't':
        if (fields.size() < 3) continue;
        entry.path = TextPath(fields[1]);
        try {
          // stoll throws on a field that is not a number; such a line is skipped.
          entry.seconds = std::stoll(fields[2]);
        } catch (const std::exception&) {
          continue;
        }
        break;
      case 'R':
        if (fields.size() < 5) continue;
        entry.subKey = platform::ToWide(Unescape(fields[1]));
        entry.name = platform::ToWide(Unescape(fields[2]));
        entry.present = fields[3] == "1";
        entry.value = platform::ToWide(Unescape(fields[4]));
        break;
      case 'N':
        if (fields.size() < 2) continue;
        entry.subKey = platform::ToWide(Unescape(fields[1]));
        break;
      default:
        continue;
    }
    entries.push_back(entry);
  }
  // False when not even the header line was complete, for example an empty file.
  return !first;
}

InstallJournal::Recovery InstallJournal::recover(const fs::path& target,
                                                 std::vector<std::string>* log) {
  if (target.empty()) return Recovery::NothingFound;
  fs::path root = target.lexically_normal();
  // Normalised the same way as in begin(), so the folder found is the one begin() made.
  if (!root.has_filename()) root = root.parent_path();
  const fs::path folder = root / kFolderName;
  if (!Exists(folder)) return Recovery::NothingFound;
  std::error_code error;
  // A non-folder under the journal's name is removed and counts as rolled back.
  if (!IsDirectory(folder)) {
    fs::remove(folder, error);
    return Recovery::RolledBack;
  }
  fs::path recorded;
  std::vector<Entry> entries;
  if (!readEntries(folder / kJournalFile, recorded, entries)) {
    // Cut before its first line: nothing had changed yet but the journal folder itself and the
    // target's missing levels, which the pointer lists (a recovery through it removes them).
    Say(log, "Rolled back the interrupted installation in " + root.u8string() +
                 ": stopped before its first change was recorded");
    fs::remove_all(folder, error);
    return error ? Recovery::Failed : Recovery::RolledBack;
  }
  // A journal copied from elsewhere is not acted on outside the folder it sits in.
  if (recorded.lexically_normal() != root) {
    Say(log, "The installation journal in " + folder.u8string() + " names another folder");
    return Recovery::Failed;
  }
  Say(log, "Rolling back the interrupted installation in " + root.u8string() + " (" +
               std::to_string(entries.size()) + " recorded changes)");
  // The entries come from the file here, with the log collecting what could not be undone.
  bool ok = undo(entries, root, log);
  Say(log, ok ? "Rolled back the interrupted installation in " + root.u8string()
              : "The interrupted installation in " + root.u8string() +
                    " could not be rolled back entirely");
  return ok ? Recovery::RolledBack : Recovery::Failed;
}

InstallJournal::Recovery InstallJournal::recoverFromPointer(const fs::path& pointer,
                                                            std::vector<std::string>* log) {
  // Not completed: the target's lower-case levels from the pointer are removed too, when empty.
  return settlePointer(pointer, log, false);
}

InstallJournal::Recovery InstallJournal::settlePointer(const fs::path& pointer,
                                                       std::vector<std::string>* log,
                                                       bool completed) {
  if (!Exists(pointer)) return Recovery::NothingFound;
  fs::path target;
  std::vector<Entry> entries;
  // The result is not checked. A pointer that cannot be read leaves the target empty and the
  // entries empty, so it is only deleted.
  readEntries(pointer, target, entries);
  Recovery result = Recovery::NothingFound;
  // Rolls back the journal the pointer names, if it is still there.
  if (!target.empty()) result = recover(target, log);
  // The pointer's own folders and time.
  std::error_code error;
  fs::remove(pointer, error);
  // The target's levels (lower case) only when the installation did not complete: each goes
  // when it is empty, so a rollback's leftovers are finished and nothing else is touched.
  auto applies = [completed](char kind, char own) {
    // 'D' and 'T' always apply. 'd' and 't' ('D' - 'A' + 'a') apply only when completed is false.
    // With completed true, kind 'd' gives false, so the target's folders stay.
    return kind == own || (!completed && kind == own - 'A' + 'a');
  };
  // Reverse order removes the deepest levels first; a folder that is not empty stays.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (applies(entry->kind, 'D') && IsDirectory(entry->path)) fs::remove(entry->path, error);
  }
  // Times are restored after the removals, which changed them.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    if (applies(entry->kind, 'T') && IsDirectory(entry->path)) {
      SetTimeTicks(entry->path, entry->seconds);
    }
  }
  return result;
}
