// What the extract callbacks of one extraction share, whether one worker or several run it: the
// folders made so far, the first failure and the stop it causes, the summed progress, and the
// calls to the handler's slots, which it makes one at a time.
#pragma once

#include "Archive/ArchiveHandler.h"
#include "Platform/Windows.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace archive {

class ExtractSession {
 public:
  // `outDir` ends with a separator (or is empty). `workers` callbacks report progress;
  // `summed` turns on the summed, clamped progress of a parallel run (else each SetCompleted
  // value goes to the progress slot as it comes).
  ExtractSession(const ArchiveHandler& handler, std::wstring outDir, size_t workers, bool summed);
  ExtractSession(const ExtractSession&) = delete;
  ExtractSession& operator=(const ExtractSession&) = delete;

  const ArchiveHandler& handler() const { return handler_; }
  const std::wstring& outDir() const { return outDir_; }

  // Makes the folder `relative` (separated by the platform's separator, "" for the output folder
  // itself) with its missing parents, each told to the handler's change recorder first. False
  // when a component exists and is not a folder (`failure` empty: opening the file will say
  // so), or with `failure` set when a component below the output folder is a link (the
  // extraction never writes through a link it did not make) or the recorder refuses.
  bool makeFolder(const std::wstring& relative, std::wstring& failure);
  // Clears the place of the file `path` (`exists`: something is there) after telling the
  // recorder; without one an existing file is deleted. False with `failure` set.
  bool prepareFile(const std::wstring& path, bool exists, std::wstring& failure);
  // The mode and time of a folder item, applied by finish() when the extraction made it.
  void keepFolderAttributes(const std::wstring& path, uint32_t attributes, bool attributesDefined,
                            const FILETIME& modified, bool modifiedDefined);

  // Held while a worker asks the codec library for item properties (see ExtractCallback).
  std::mutex& propertyMutex() { return propertyMutex_; }

  // The slots, serialised.
  void announceFile(const std::wstring& name);
  void reportTotal(uint64_t total);

  // A worker's cumulative completed bytes. With summed progress the sum over the workers goes to
  // the progress slot, never backwards, each worker clamped to its share. Reports that would not
  // move the slot's value by a step take no lock: they come with every write.
  void reportProgress(size_t worker, uint64_t completed);
  // Summed progress: the bytes all workers complete together, told before they start.
  void setWhole(uint64_t bytes);
  // The most a worker's progress counts so far: the items it has taken. Told by that worker (or
  // before the workers start); it only grows.
  void setShare(size_t worker, uint64_t bytes);

  // The first failure wins; it stops every worker. False when another failure came first.
  // `withCode` appends " (error code: <signed result>)" to the message. `item`: the path (inside
  // the output folder) of the item that failed, empty when the failure concerns none.
  bool fail(const std::wstring& message, HRESULT result, bool withCode = true, const std::wstring& item = {});
  // A worker failed, or the caller cancelled.
  bool stopped() const { return stopped_.load(std::memory_order_relaxed) || handler_.cancelled(); }
  const std::atomic<bool>* stopFlag() const { return &stopped_; }
  bool failed() const;
  // The text of the first failure, and the item it concerns (empty: none).
  std::wstring failureText() const;
  std::wstring failureItem() const;

  // After success: the summed progress ends at the sum of the shares, and the folders made get
  // their items' modes and times.
  void finish();

 private:
  struct FolderAttributes {
    std::wstring path;
    uint32_t attributes;
    bool attributesDefined;
    FILETIME modified;
    bool modifiedDefined;
  };

  uint64_t progressSum() const;
  uint64_t whole() const;
  // Clamps `sum` to what the slot may be told (short of the whole until the end); true when that
  // moves the slot by a step.
  bool progressDue(uint64_t& sum, bool end) const;
  void postProgressLocked(uint64_t sum);
  bool recordFolderLocked(const std::wstring& path, std::wstring& failure);

  const ArchiveHandler& handler_;
  const std::wstring outDir_;
  const bool summed_;

  // The session's state; the slots; the change recorder (taken inside mutex_ when a folder is
  // made). Apart, so that a worker making a folder or telling a slot does not wait for another
  // one's journal entry or file name.
  mutable std::mutex mutex_;
  std::mutex slotMutex_;
  std::mutex recorderMutex_;
  std::mutex propertyMutex_;
  std::set<std::wstring> knownFolders_;  // checked or made, below or at the output folder
  std::set<std::wstring> madeFolders_;
  std::vector<FolderAttributes> folderAttributes_;
  const size_t workers_;
  std::unique_ptr<std::atomic<uint64_t>[]> progress_;  // each written by its worker only
  std::unique_ptr<std::atomic<uint64_t>[]> shares_;    // each written by its worker only
  uint64_t whole_ = 0;
  std::atomic<uint64_t> reported_{0};     // written under slotMutex_
  std::atomic<bool> anyReported_{false};  // written under slotMutex_
  std::atomic<bool> stopped_{false};
  std::wstring failureMessage_;
  std::wstring failureItem_;
  HRESULT failureResult_ = S_OK;
};

}  // namespace archive
