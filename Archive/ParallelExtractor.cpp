/*
 * Extracts an archive's files on up to kMaxWorkers threads. list() reads the item count, the file
 * sizes and the folders into mutable members. open() keeps an opened archive and its list so that
 * extract() can reuse them for the same path, and runs() splits the files into runs. extract()
 * shares one ExtractSession among workers that take run indices from an atomic counter; each
 * worker opens its own archive object when it first needs one, except worker 0, which reuses the
 * one already opened. Failures from any worker land in the session, which extract() turns into an
 * ArchiveException after every thread has joined.
 */
#include "Archive/ParallelExtractor.h"

#include "Archive/ArchiveException.h"
#include "Archive/CodecPtr.h"
#include "Archive/ExtractCallback.h"
#include "Archive/ExtractSession.h"
#include "Archive/FileSystem.h"
#include "Archive/PropVariant.h"
#include "Platform/Paths.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace archive {

namespace {

std::wstring withSeparator(std::wstring outDir) {
  // A separator is added only to a non-empty folder that lacks one, so an empty outDir stays
  // empty.
  if (!outDir.empty() && !isPathSeparator(outDir.back())) outDir += platform::kWidePathSeparator;
  return outDir;
}

// An exception's text as the layer's wide messages carry it: one unit per byte.
std::wstring widen(const char* text) {
  std::wstring wide;
  // The cast through unsigned char zero-extends each byte, so byte 0xE9 becomes unit 0xE9 rather
  // than a sign-extended value.
  for (; *text != '\0'; ++text) wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  return wide;
}

}  // namespace

ParallelExtractor::ParallelExtractor(const CodecLibrary& library, const ArchiveFormat& format)
    : ArchiveOpener(library, format) {}

// Out of line: the release call belongs with the layer's other calls into the library.
ParallelExtractor::~ParallelExtractor() = default;

std::vector<std::vector<uint32_t>> ParallelExtractor::runs(std::vector<Item> items, unsigned workers) {
  // Zero workers counts as one.
  workers = std::max(workers, 1u);
  std::vector<std::vector<uint32_t>> runs;
  if (workers == 1) {
    runs.emplace_back();
    for (const Item& item : items) runs.back().push_back(item.index);
    std::sort(runs.back().begin(), runs.back().end());
    return runs;
  }
  uint64_t total = 0;
  for (const Item& item : items) total += item.size;
  // Example: 4 workers and 64 MiB of files give 64 MiB / 128 = 512 KiB per run; with 4 MiB the
  // quotient is 32 KiB, so kSmallestRun's 256 KiB applies.
  const uint64_t runBytes = std::max<uint64_t>(total / (workers * 32ull), kSmallestRun);
  std::vector<Item> large;
  std::vector<Item> others;
  // An item of exactly runBytes counts as large and gets a run of its own.
  for (const Item& item : items) (item.size >= runBytes ? large : others).push_back(item);
  // stable_sort keeps large items of equal size in their incoming order.
  std::stable_sort(large.begin(), large.end(), [](const Item& a, const Item& b) { return a.size > b.size; });
  for (const Item& item : large) runs.push_back({item.index});
  std::sort(others.begin(), others.end(), [](const Item& a, const Item& b) { return a.index < b.index; });
  uint64_t bytes = 0;
  for (const Item& item : others) {
    // A new run starts for the first small item (when only the single-item runs exist), once the
    // current run has reached runBytes, or once it holds kRunItems items. Because the check comes
    // before the item is added, a run can exceed runBytes by its last item.
    if (runs.size() == large.size() || bytes >= runBytes || runs.back().size() >= kRunItems) {
      runs.emplace_back();
      bytes = 0;
    }
    runs.back().push_back(item.index);
    bytes += item.size;
  }
  return runs;
}

void ParallelExtractor::list(IInArchive* archive) const {
  files_.clear();
  folders_.clear();
  total_ = 0;
  count_ = 0;
  UINT32 count = 0;
  // Any result other than S_OK, S_FALSE included, raises.
  if (archive->GetNumberOfItems(&count) != S_OK) {
    throw ArchiveException("Could not retrieve the number of items in the archive");
  }
  for (UINT32 index = 0; index < count; ++index) {
    PropVariant isDirectory;
    PropVariant size;
    if (archive->GetProperty(index, kpidIsDir, &isDirectory) != S_OK || archive->GetProperty(index, kpidSize, &size) != S_OK) {
      throw ArchiveException("Could not retrieve property for item at index " + std::to_string(index));
    }
    // A folder flag of any type other than VT_BOOL, an empty one included, makes the item a file.
    if (isDirectory.vt == VT_BOOL && isDirectory.asBool()) {
      folders_.push_back(index);
      continue;
    }
    // An item with no size counts as 0 bytes; a size of a type asUInt64 rejects raises.
    uint64_t bytes = size.isEmpty() ? 0 : size.asUInt64();
    files_.push_back({index, bytes});
    total_ += bytes;
  }
  // count_ is set only after every item has been read, so a throw midway leaves it at 0.
  count_ = count;
}

void ParallelExtractor::open(const std::wstring& archivePath) {
  // Dropped before opening, so that a failed open leaves no earlier archive for extract() to take.
  opened_.reset();
  openedPath_.clear();
  CodecPtr<IInArchive> archive(openInArchive(archivePath));
  list(archive.get());
  opened_ = std::move(archive);
  openedPath_ = archivePath;
}

void ParallelExtractor::extract(const std::wstring& archivePath, const std::wstring& outDir) const {
  failedItem_.clear();
  CodecPtr<IInArchive> first;
  // Only an archive opened for this same path is reused; otherwise the archive is opened and
  // listed again, which replaces what open() read.
  if (opened_.get() != nullptr && openedPath_ == archivePath) {
    first = std::move(opened_);
  } else {
    first = CodecPtr<IInArchive>(openInArchive(archivePath));
    list(first.get());
  }
  // The kept archive serves one extract() at most: the next call for the same path opens the
  // archive again.
  opened_.reset();
  openedPath_.clear();
  const UINT32 count = count_;
  const std::vector<Item>& files = files_;
  const std::vector<uint32_t>& folders = folders_;
  const uint64_t total = total_;

  unsigned workers = requestedWorkers_;
  if (workers == 0) {
    workers = std::max(std::thread::hardware_concurrency(), 1u);
    // This size check applies to the automatic choice only: below kSmallArchive (4 MiB) of files
    // one worker does everything, while an explicit count is not lowered for size.
    if (total < kSmallArchive) workers = 1;
  }
  // The count is capped by kMaxWorkers and by the number of files, and is at least 1; e.g. 8 cores
  // and 3 files give 3 workers.
  workers = std::min<unsigned>({workers, kMaxWorkers, static_cast<unsigned>(std::max<size_t>(files.size(), 1))});
  lastWorkers_ = workers;

  std::vector<std::vector<uint32_t>> lists = runs(files, workers);
  // runs() may return no run for an archive without files, so an empty first run is made to carry
  // the folders.
  if (lists.empty()) lists.emplace_back();
  // Folder items cost nothing to unpack: they come first, with the first run.
  lists[0].insert(lists[0].end(), folders.begin(), folders.end());
  // Sorting puts the folders and the first run's files into index order.
  std::sort(lists[0].begin(), lists[0].end());
  std::vector<uint64_t> listBytes(lists.size(), 0);
  {
    // Sizes are indexed by item index, with folders left at 0, so each run's bytes can be summed.
    // The block frees this vector before extraction starts.
    std::vector<uint64_t> sizes(count, 0);
    for (const Item& file : files) sizes[file.index] = file.size;
    for (size_t list = 0; list < lists.size(); ++list) {
      for (uint32_t index : lists[list]) listBytes[list] += sizes[index];
    }
  }

  ExtractSession session(*this, withSeparator(outDir), workers, true);
  session.setWhole(total);
  // Every worker's share is set to 0 before any run starts.
  for (unsigned worker = 0; worker < workers; ++worker) session.setShare(worker, 0);
  session.reportTotal(total);

  std::atomic<size_t> nextList{0};
  // The lambda is noexcept, so an exception escaping it would end the process; every exception
  // must be caught here.
  auto work = [&](unsigned worker, CodecPtr<IInArchive> archive) noexcept {
    try {
      uint64_t done = 0;  // the bytes of the runs this worker has finished
      // Each post-increment hands out a distinct run. A worker stops when the runs are used up or
      // the session has stopped.
      for (size_t list = nextList++; list < lists.size() && !session.stopped(); list = nextList++) {
        // An empty run is skipped, so it never makes a worker open an archive.
        if (lists[list].empty()) continue;
        if (archive.get() == nullptr) archive = CodecPtr<IInArchive>(openInArchive(archivePath));
        // The share is set to the bytes this worker will have finished once this run ends,
        // counting its earlier runs.
        session.setShare(worker, done + listBytes[list]);
        // Released before its archive.
        CodecPtr<ExtractCallback> callback = CodecPtr<ExtractCallback>::share(
            new ExtractCallback(session, worker, archive.get(), archivePath, done));
        HRESULT result = archive->Extract(lists[list].data(), static_cast<UINT32>(lists[list].size()), 0,
                                          callback.get());
        callback->noteExtractResult(result);
        // A failing run ends this worker without taking another run.
        if (result != S_OK) return;
        done += listBytes[list];
      }
    } catch (const std::exception& error) {
      session.fail(widen(error.what()), E_FAIL, false);
    } catch (...) {
      session.fail(L"Unknown error", E_FAIL, false);
    }
  };

  std::vector<std::thread> threads;
  try {
    // Workers from 1 upwards start on threads with no archive object. If starting a thread throws,
    // the failure is recorded and the threads already started keep running.
    for (unsigned worker = 1; worker < workers; ++worker) threads.emplace_back(work, worker, CodecPtr<IInArchive>());
  } catch (const std::exception& error) {
    session.fail(widen(error.what()), E_FAIL, false);
  }
  // The calling thread is worker 0 and uses the archive already opened and listed.
  work(0, std::move(first));
  // Every thread is joined before the session's failure state is read.
  for (std::thread& thread : threads) thread.join();
  // Cancelled before any worker asked the codec library for an item.
  if (cancelled()) session.fail(L"Cancelled", E_ABORT);

  // failedItem_ is set only when extract() raises.
  if (session.failed()) {
    failedItem_ = session.failureItem();
    throw ArchiveException(session.failureText());
  }
  session.finish();
}

}  // namespace archive
