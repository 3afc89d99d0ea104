// The rollback journal of one installation. It lives in a folder of its own inside the target
// (".zaza-install-journal"), on the target's file system, and is written before each change it
// describes, so that a run that dies at any moment leaves enough behind to undo it:
//   - every directory and file the installation creates (removed again on rollback; directories
//     only when empty),
//   - every file it replaces (moved aside into the journal folder, not copied, and moved back),
//   - the modification time of every existing directory whose entries it changes,
//   - registry values and shortcuts it writes outside the target.
// On completion the journal and the kept files go. A second file, the pointer, names the target
// of a running installation in a per-user place, so that the next start finds an interrupted
// one wherever it was.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Archive/ChangeRecorder.h"

class InstallJournal : public archive::ChangeRecorder {
 public:
  // The journal folder's name inside the target.
  static const char kFolderName[];

  InstallJournal();
  ~InstallJournal() override;
  InstallJournal(const InstallJournal&) = delete;
  InstallJournal& operator=(const InstallJournal&) = delete;

  // Starts the journal for an installation into `target` (absolute). The pointer file (empty:
  // none) is written first, then missing levels of the target are created and recorded. False,
  // with failure() set and nothing left behind, when the journal cannot be written.
  bool begin(const std::filesystem::path& target, const std::filesystem::path& pointer);

  // archive::ChangeRecorder; paths inside the target. Thread-safe.
  bool directoryCreating(const std::wstring& path) override;
  bool fileCreating(const std::wstring& path) override;
  bool fileReplacing(const std::wstring& path) override;
  std::wstring lastFailure() const override;

  // A link (shortcut) is about to be made at `link`, outside the target: an existing one is
  // kept aside (its entry synced before it moves), missing folders are recorded. Thread-safe.
  bool linkCreating(const std::filesystem::path& link);
  // A string value under HKEY_CURRENT_USER is about to be written: its old value (or its
  // absence, and the key's) is recorded.
  bool registryValueWriting(const std::wstring& subKey, const std::wstring& name);
  // Every entry written so far reaches the disk before this returns true: called once after
  // the links and values are recorded and before the first of them is made.
  bool sync();

  // The installation completed: the kept files, the journal and the pointer go.
  bool commit();
  // Undoes every recorded change in reverse order, then removes the journal and the pointer.
  // True when everything was put back.
  bool rollBack();

  bool active() const { return active_; }
  std::string failure() const;
  const std::filesystem::path& target() const { return target_; }

  // What the next start does with an interrupted installation.
  enum class Recovery { NothingFound, RolledBack, Failed };
  // Rolls back a journal left in `target` by a run that did not end; `log` receives one line
  // per step worth telling.
  static Recovery recover(const std::filesystem::path& target, std::vector<std::string>* log);
  // The same for the target named by a pointer file; the pointer is removed when done.
  static Recovery recoverFromPointer(const std::filesystem::path& pointer,
                                     std::vector<std::string>* log);
  // True when `target` holds a journal (an installation there is running or was interrupted).
  static bool isPending(const std::filesystem::path& target);

  // Switched off, an installation runs without a journal (and can then not be rolled back); the
  // benchmark's build of the installer uses this to measure the journal's cost.
  static void setEnabled(bool enabled);
  static bool enabled();

 private:
  struct Entry {
    char kind = 0;                     // D F K T L R N; d t: the target's, in the pointer
    std::filesystem::path path;        // D F K T L
    std::filesystem::path kept;        // K L: where the old file waits
    int64_t seconds = 0;               // T
    int64_t nanoseconds = 0;           // T
    std::wstring subKey;               // R N
    std::wstring name;                 // R
    bool present = false;              // R
    std::wstring value;                // R
  };

  bool append(const Entry& entry, bool sync);
  bool syncLocked();
  // Creations are synced by a thread of the journal's own, so that the workers unpacking do not
  // wait for the disk while they hold the journal; they wait only when it falls far behind.
  void requestSync();
  void syncLoop();
  void stopSyncing();
  bool noteParentTime(const std::filesystem::path& path);
  bool keepAside(const std::filesystem::path& path, char kind);
  bool fail(const std::string& message);
  bool finish();
  static bool undo(const std::vector<Entry>& entries, const std::filesystem::path& target,
                   std::vector<std::string>* log);
  static bool readEntries(const std::filesystem::path& file, std::filesystem::path& target,
                          std::vector<Entry>& entries);
  static std::string format(const Entry& entry);
  // recoverFromPointer; `completed`: the installation's own folders stay.
  static Recovery settlePointer(const std::filesystem::path& pointer,
                                std::vector<std::string>* log, bool completed);

  mutable std::mutex mutex_;
  bool active_ = false;
  std::filesystem::path target_;
  std::filesystem::path folder_;
  std::filesystem::path pointer_;
  void* file_ = nullptr;  // the journal's platform handle
  std::vector<Entry> entries_;
  std::set<std::filesystem::path> created_;  // directories this installation made
  std::set<std::filesystem::path> timed_;    // directories whose time is recorded
  uint64_t keptCount_ = 0;
  uint64_t unsynced_ = 0;
  std::chrono::steady_clock::time_point lastSyncRequest_;  // the journal's start, then each request
  std::string failure_;

  std::mutex syncMutex_;  // the syncing thread's state; never taken before mutex_
  std::condition_variable syncWanted_;
  std::condition_variable syncDone_;
  std::thread syncer_;
  bool syncRequested_ = false;
  bool syncStopping_ = false;
  bool syncFailed_ = false;
  std::atomic<uint64_t> written_{0};  // entries written to the file
  uint64_t synced_ = 0;               // of those, the ones on the disk (under syncMutex_)
};
