#include "Archive/ParallelExtractor.h"

#include "Archive/ArchiveException.h"
#include "Archive/CodecPtr.h"
#include "Archive/ExtractCallback.h"
#include "Archive/ExtractSession.h"
#include "Archive/FileSystem.h"
#include "Archive/PropVariant.h"
#include "Platform/Paths.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace archive {

namespace {

std::wstring withSeparator(std::wstring outDir) {
  if (!outDir.empty() && !isPathSeparator(outDir.back())) outDir += platform::kWidePathSeparator;
  return outDir;
}

// An exception's text as the layer's wide messages carry it: one unit per byte.
std::wstring widen(const char* text) {
  std::wstring wide;
  for (; *text != '\0'; ++text) wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  return wide;
}

}  // namespace

ParallelExtractor::ParallelExtractor(const CodecLibrary& library, const ArchiveFormat& format)
    : ArchiveOpener(library, format) {}

std::vector<std::vector<uint32_t>> ParallelExtractor::partition(std::vector<Item> items, unsigned workers) {
  workers = std::max(workers, 1u);
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.size > b.size; });
  std::vector<std::vector<uint32_t>> lists(workers);
  std::vector<uint64_t> loads(workers, 0);
  for (const Item& item : items) {
    // Ties go to the list with fewer items, so many empty files spread too.
    size_t least = 0;
    for (size_t list = 1; list < workers; ++list) {
      if (loads[list] < loads[least] || (loads[list] == loads[least] && lists[list].size() < lists[least].size())) {
        least = list;
      }
    }
    lists[least].push_back(item.index);
    loads[least] += item.size;
  }
  for (auto& list : lists) std::sort(list.begin(), list.end());
  return lists;
}

void ParallelExtractor::extract(const std::wstring& archivePath, const std::wstring& outDir) const {
  failedItem_.clear();
  CodecPtr<IInArchive> first(openInArchive(archivePath));
  UINT32 count = 0;
  if (first->GetNumberOfItems(&count) != S_OK) {
    throw ArchiveException("Could not retrieve the number of items in the archive");
  }
  std::vector<Item> files;
  std::vector<uint32_t> folders;
  uint64_t total = 0;
  for (UINT32 index = 0; index < count; ++index) {
    PropVariant isDirectory;
    PropVariant size;
    if (first->GetProperty(index, kpidIsDir, &isDirectory) != S_OK || first->GetProperty(index, kpidSize, &size) != S_OK) {
      throw ArchiveException("Could not retrieve property for item at index " + std::to_string(index));
    }
    if (isDirectory.vt == VT_BOOL && isDirectory.asBool()) {
      folders.push_back(index);
      continue;
    }
    uint64_t bytes = size.isEmpty() ? 0 : size.asUInt64();
    files.push_back({index, bytes});
    total += bytes;
  }

  unsigned workers = requestedWorkers_;
  if (workers == 0) {
    workers = std::max(std::thread::hardware_concurrency(), 1u);
    if (total < kSmallArchive) workers = 1;
  }
  workers = std::min<unsigned>({workers, kMaxWorkers, static_cast<unsigned>(std::max<size_t>(files.size(), 1))});
  lastWorkers_ = workers;

  std::vector<std::vector<uint32_t>> lists = partition(files, workers);
  // Folder items cost nothing to unpack: the first worker makes them all.
  lists[0].insert(lists[0].end(), folders.begin(), folders.end());
  std::sort(lists[0].begin(), lists[0].end());

  ExtractSession session(*this, withSeparator(outDir), workers, true);
  {
    std::vector<uint64_t> sizes(count, 0);
    for (const Item& file : files) sizes[file.index] = file.size;
    for (unsigned worker = 0; worker < workers; ++worker) {
      uint64_t share = 0;
      for (uint32_t index : lists[worker]) share += sizes[index];
      session.setShare(worker, share);
    }
  }
  session.reportTotal(total);

  auto work = [&](unsigned worker, CodecPtr<IInArchive> archive) noexcept {
    try {
      if (lists[worker].empty() || session.stopped()) return;
      if (archive.get() == nullptr) archive = CodecPtr<IInArchive>(openInArchive(archivePath));
      // Released before its archive.
      CodecPtr<ExtractCallback> callback =
          CodecPtr<ExtractCallback>::share(new ExtractCallback(session, worker, archive.get(), archivePath));
      HRESULT result = archive->Extract(lists[worker].data(), static_cast<UINT32>(lists[worker].size()), 0,
                                        callback.get());
      callback->noteExtractResult(result);
    } catch (const std::exception& error) {
      session.fail(widen(error.what()), E_FAIL, false);
    } catch (...) {
      session.fail(L"Unknown error", E_FAIL, false);
    }
  };

  std::vector<std::thread> threads;
  try {
    for (unsigned worker = 1; worker < workers; ++worker) threads.emplace_back(work, worker, CodecPtr<IInArchive>());
  } catch (const std::exception& error) {
    session.fail(widen(error.what()), E_FAIL, false);
  }
  work(0, std::move(first));
  for (std::thread& thread : threads) thread.join();
  // Cancelled before any worker asked the codec library for an item.
  if (cancelled()) session.fail(L"Cancelled", E_ABORT);

  if (session.failed()) {
    failedItem_ = session.failureItem();
    throw ArchiveException(session.failureText());
  }
  session.finish();
}

}  // namespace archive
