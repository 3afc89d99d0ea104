// Extracts every item of an archive on several workers at once: each opens the archive on its
// own and takes runs of items from a common list until none is left, so that a worker slowed
// down (by another program, by items that are dearer to inflate) leaves more to the others.
#pragma once

#include "Archive/ArchiveOpener.h"
#include "Archive/CodecPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace archive {

class ParallelExtractor : public ArchiveOpener {
 public:
  // Never more workers than this: past it the disk, not the cores, sets the pace.
  static constexpr unsigned kMaxWorkers = 4;
  // Below this many unpacked bytes one worker does it all: starting more costs more than it saves.
  static constexpr uint64_t kSmallArchive = 4u << 20;
  // A run is never smaller than this (each costs the codec library a little to start), nor
  // longer than this many items (a worker announces and records each file it makes).
  static constexpr uint64_t kSmallestRun = 256u << 10;
  static constexpr size_t kRunItems = 128;

  ParallelExtractor(const CodecLibrary& library, const ArchiveFormat& format);
  ~ParallelExtractor() override;

  // 0 (the default): one per core up to kMaxWorkers, one for a small or single-file archive.
  // Otherwise exactly that many (capped by kMaxWorkers and the number of files).
  void setWorkers(unsigned workers) { requestedWorkers_ = workers; }

  // Every item into `outDir`; existing files are replaced. The slots see what ArchiveExtractor's
  // do, one call at a time: the progress slot the bytes completed by all workers together,
  // never going back and ending at exactly the sum of the item sizes, also inside large items;
  // the file slot each file's name before it is created. The first failing item stops all
  // workers; its message, as ArchiveExtractor words it, is the ArchiveException raised.
  void extract(const std::wstring& archivePath, const std::wstring& outDir) const;

  // Opens the archive and reads its item list ahead of extract(), which then starts from them
  // (the first worker's archive object is this one); raises as extract() does.
  void open(const std::wstring& archivePath);
  // After open(): the number of items (folders too) and the sum of the files' sizes, which is
  // where extract()'s progress ends.
  uint32_t itemCount() const { return count_; }
  uint64_t unpackedSize() const { return total_; }

  // How many workers the last extract() ran.
  unsigned lastWorkers() const { return lastWorkers_; }
  // After extract() raised: the path inside the output folder of the item whose failure was
  // raised (not another worker's), empty when the failure concerned no item.
  const std::wstring& failedItem() const { return failedItem_; }

  struct Item {
    uint32_t index;
    uint64_t size;
  };
  // The runs workers take, in the order they take them: with one worker a single run of every
  // item; otherwise each item of at least a run's size alone, largest first, then the others in
  // index order (the archive is read forwards) in runs of about 1/32 of a worker's bytes, so the
  // last runs end close together.
  static std::vector<std::vector<uint32_t>> runs(std::vector<Item> items, unsigned workers);

 private:
  // Reads the items of `archive`.
  void list(IInArchive* archive) const;

  mutable CodecPtr<IInArchive> opened_;  // from open(), taken by the next extract() of its path
  mutable std::wstring openedPath_;
  mutable std::vector<Item> files_;
  mutable std::vector<uint32_t> folders_;
  mutable uint32_t count_ = 0;
  mutable uint64_t total_ = 0;
  unsigned requestedWorkers_ = 0;
  mutable unsigned lastWorkers_ = 0;
  mutable std::wstring failedItem_;
};

}  // namespace archive
