/*
 * Holds the state that one extraction's callbacks share, whether one callback or several workers
 * at once. It makes output folders and remembers which ones it made, prepares each output file
 * (through the change recorder when the handler has one), keeps the first failure and raises the
 * stop flag, and merges progress. mutex_ guards folders and the failure, recorderMutex_ serialises
 * recorder calls, and slotMutex_ serialises calls to the handler's slots. With summed progress,
 * each worker keeps a counter capped by its share; the sum is posted in steps and stays below the
 * whole until finish, which posts the whole and applies the queued folder times and attributes.
 */
#include "Archive/ExtractSession.h"

#include "Archive/ChangeRecorder.h"
#include "Archive/FileSystem.h"
#include "Platform/Paths.h"

#include <algorithm>

namespace archive {

namespace {

std::wstring withoutTrailingSeparator(std::wstring path) {
  while (path.size() > 1 && isPathSeparator(path.back())) path.pop_back();
  return path;
}

// INVALID_FILE_ATTRIBUTES has every bit set, so callers rule it out before asking isLink.
bool isLink(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool isFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

// A worker count of zero is raised to one, so the arrays always have an entry for the min(worker,
// workers_ - 1) clamps. A share of UINT64_MAX means no cap until setShare is called.
ExtractSession::ExtractSession(const ArchiveHandler& handler, std::wstring outDir, size_t workers, bool summed)
    : handler_(handler),
      outDir_(std::move(outDir)),
      summed_(summed),
      workers_(std::max<size_t>(workers, 1)),
      progress_(new std::atomic<uint64_t>[workers_]),
      shares_(new std::atomic<uint64_t>[workers_]) {
  for (size_t worker = 0; worker < workers_; ++worker) {
    progress_[worker].store(0, std::memory_order_relaxed);
    shares_[worker].store(UINT64_MAX, std::memory_order_relaxed);
  }
}

// The caller holds mutex_, and this takes recorderMutex_ inside it. Without a recorder, every
// folder is allowed.
bool ExtractSession::recordFolderLocked(const std::wstring& path, std::wstring& failure) {
  ChangeRecorder* recorder = handler_.changeRecorder();
  if (recorder == nullptr) return true;
  std::lock_guard<std::mutex> lock(recorderMutex_);
  if (recorder->directoryCreating(path)) return true;
  failure = recorder->lastFailure();
  if (failure.empty()) failure = L"Cannot create output " + path;
  return false;
}

bool ExtractSession::makeFolder(const std::wstring& relative, std::wstring& failure) {
  std::lock_guard<std::mutex> lock(mutex_);
  // This returns false with an empty failure when something in the way is not a folder or cannot
  // be made. Only the recorder or a link produces a message.
  failure.clear();
  const std::wstring base = outDir_.empty() ? std::wstring() : withoutTrailingSeparator(outDir_);
  if (!base.empty() && knownFolders_.count(base) == 0) {
    // The output folder and its parents: the user chose them, so a link there is followed.
    if (!isFolder(GetFileAttributesW(base.c_str()))) {
      std::vector<std::wstring> missing;
      std::wstring current = base;
      const size_t root = static_cast<size_t>(rootPrefixLength(base));
      // Walks up from base, collecting each missing level until it reaches the root prefix, then
      // creates them outermost first. Example: with only "D:\out" present, base "D:\out\new\deep"
      // creates "new" and then "deep".
      while (current.size() > root && GetFileAttributesW(current.c_str()) == INVALID_FILE_ATTRIBUTES) {
        missing.push_back(current);
        size_t separator = findLastSeparator(current);
        if (separator == std::wstring::npos || separator == 0) break;
        current.resize(separator);
      }
      for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (!recordFolderLocked(*folder, failure)) return false;
        // A failed create still passes when a folder is there after all. Only folders that were
        // actually created enter madeFolders_, which is what finish looks at.
        if (CreateDirectoryW(folder->c_str(), nullptr)) {
          madeFolders_.insert(*folder);
        } else if (!isFolder(GetFileAttributesW(folder->c_str()))) {
          return false;
        }
      }
    }
    knownFolders_.insert(base);
  }

  std::wstring current = base;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find(platform::kWidePathSeparator, start);
    if (end == std::wstring::npos) end = relative.size();
    std::wstring component = relative.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == L".") continue;
    if (!current.empty() && !isPathSeparator(current.back())) current += platform::kWidePathSeparator;
    current += component;
    // knownFolders_ makes sure a folder shared by many items is checked on disk only once.
    if (knownFolders_.count(current) != 0) continue;
    DWORD attributes = GetFileAttributesW(current.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!recordFolderLocked(current, failure)) return false;
      if (CreateDirectoryW(current.c_str(), nullptr)) {
        madeFolders_.insert(current);
      } else {
        attributes = GetFileAttributesW(current.c_str());
        if (!isFolder(attributes)) return false;
      }
    }
    // The extraction makes no links: one inside the output folder was there before and may
    // point anywhere.
    if (attributes != INVALID_FILE_ATTRIBUTES && isLink(attributes)) {
      failure = L"Refusing to write through a link: " + current;
      return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && !isFolder(attributes)) return false;
    knownFolders_.insert(current);
  }
  return true;
}

void ExtractSession::keepFolderAttributes(const std::wstring& path, uint32_t attributes, bool attributesDefined,
                                          const FILETIME& modified, bool modifiedDefined) {
  if (!attributesDefined && !modifiedDefined) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // The path is stored without a trailing separator so that it matches the madeFolders_ entries in
  // finish.
  folderAttributes_.push_back({withoutTrailingSeparator(path), attributes, attributesDefined, modified,
                               modifiedDefined});
}

void ExtractSession::announceFile(const std::wstring& name) {
  if (!handler_.fileHandler()) return;
  std::lock_guard<std::mutex> lock(slotMutex_);
  handler_.fileHandler()(name);
}

bool ExtractSession::prepareFile(const std::wstring& path, bool exists, std::wstring& failure) {
  ChangeRecorder* recorder = handler_.changeRecorder();
  if (recorder == nullptr) {
    // Without a recorder, an existing file is force-deleted before the caller creates it.
    if (!exists || deleteFileForce(path)) return true;
    failure = L"Cannot delete output file " + path;
    return false;
  }
  std::lock_guard<std::mutex> lock(recorderMutex_);
  // The recorder takes a replaced file aside itself, to put it back if the install is undone.
  if (exists ? recorder->fileReplacing(path) : recorder->fileCreating(path)) return true;
  failure = recorder->lastFailure();
  if (failure.empty()) failure = L"Cannot create output " + path;
  return false;
}

void ExtractSession::reportTotal(uint64_t total) {
  if (!handler_.totalHandler()) return;
  std::lock_guard<std::mutex> lock(slotMutex_);
  handler_.totalHandler()(total);
}

// A whole of 0 means unknown. Then progressDue applies no cap, and every rise counts as a step,
// because all / 1024 is 0.
void ExtractSession::setWhole(uint64_t bytes) { whole_ = bytes; }

void ExtractSession::setShare(size_t worker, uint64_t bytes) {
  // An out-of-range worker index is clamped to the last slot.
  shares_[std::min(worker, workers_ - 1)].store(bytes, std::memory_order_relaxed);
}

void ExtractSession::reportProgress(size_t worker, uint64_t completed) {
  if (!handler_.progressHandler()) return;
  // Without summing, each value goes straight to the slot.
  if (!summed_) {
    std::lock_guard<std::mutex> lock(slotMutex_);
    handler_.progressHandler()(completed);
    return;
  }
  worker = std::min(worker, workers_ - 1);
  completed = std::min(completed, shares_[worker].load(std::memory_order_relaxed));
  std::atomic<uint64_t>& mine = progress_[worker];
  const bool any = anyReported_.load(std::memory_order_acquire);
  // A value that does not rise is dropped once anything has been posted. The first check runs
  // without the lock to skip most calls, and the second runs under slotMutex_ because another
  // worker may have posted meanwhile. Example: with a whole of 1024000 and 5000 posted, a sum of
  // 5900 is only 900 more, below the 1000 step, so nothing is posted.
  if (completed > mine.load(std::memory_order_relaxed)) {
    mine.store(completed, std::memory_order_relaxed);
  } else if (any) {
    return;
  }
  uint64_t sum = progressSum();
  if (any && !progressDue(sum, false)) return;
  std::lock_guard<std::mutex> lock(slotMutex_);
  sum = progressSum();
  if (progressDue(sum, false)) postProgressLocked(sum);
}

uint64_t ExtractSession::progressSum() const {
  uint64_t sum = 0;
  for (size_t worker = 0; worker < workers_; ++worker) sum += progress_[worker].load(std::memory_order_relaxed);
  return sum;
}

uint64_t ExtractSession::whole() const { return whole_; }

// sum is capped in place, so the caller posts the capped value. Example: with a whole of 100, a
// mid-run sum of 100 becomes 99. The first report is always due.
bool ExtractSession::progressDue(uint64_t& sum, bool end) const {
  const uint64_t all = whole();
  // The whole is told only once every item has succeeded: the last bytes are written before
  // the codec library checks them, and reaching the whole ends an installation.
  if (!end && all > 0) sum = std::min(sum, all - 1);
  if (!anyReported_.load(std::memory_order_acquire)) return true;
  const uint64_t reported = reported_.load(std::memory_order_relaxed);
  if (sum <= reported) return false;
  // Steps of at least 1/1024 of the whole in between.
  return end || sum - reported >= all / 1024;
}

void ExtractSession::postProgressLocked(uint64_t sum) {
  // reported_ is written before the release store, so a reader that acquires anyReported_ as true
  // also sees it.
  reported_.store(sum, std::memory_order_relaxed);
  anyReported_.store(true, std::memory_order_release);
  handler_.progressHandler()(sum);
}

bool ExtractSession::fail(const std::wstring& message, HRESULT result, bool withCode, const std::wstring& item) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the first failure is kept, and later calls change nothing. A result that is not a failure
  // code is stored as E_FAIL, so failed() turns true. The code is printed as a signed decimal.
  if (failureResult_ != S_OK) return false;
  failureResult_ = FAILED(result) ? result : E_FAIL;
  failureItem_ = item;
  failureMessage_ = withCode ? message + L" (error code: " + std::to_wstring(result) + L")" : message;
  stopped_.store(true);
  return true;
}

bool ExtractSession::failed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failureResult_ != S_OK;
}

std::wstring ExtractSession::failureText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failureMessage_;
}

std::wstring ExtractSession::failureItem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return failureItem_;
}

void ExtractSession::finish() {
  if (summed_ && handler_.progressHandler()) {
    std::lock_guard<std::mutex> slots(slotMutex_);
    // Every item succeeded: all of the whole is done.
    uint64_t sum = std::max(whole_, progressSum());
    if (progressDue(sum, true)) postProgressLocked(sum);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Only folders this extraction made: a folder that was there (the output folder among them,
  // also as an item "./") keeps its mode and time.
  const std::wstring base = withoutTrailingSeparator(outDir_);
  for (const FolderAttributes& folder : folderAttributes_) {
    if (folder.path == base || madeFolders_.count(folder.path) == 0) continue;
    if (folder.modifiedDefined) {
      // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened as a handle. Only the last-write time
      // is set.
      HANDLE handle = CreateFileW(folder.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        SetFileTime(handle, nullptr, nullptr, &folder.modified);
        CloseHandle(handle);
      }
    }
    if (folder.attributesDefined) SetFileAttributesW(folder.path.c_str(), folder.attributes);
  }
  // Clearing the list means a second finish changes no folders.
  folderAttributes_.clear();
}

}  // namespace archive
