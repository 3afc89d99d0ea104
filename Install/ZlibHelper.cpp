#include "Install/ZlibHelper.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "Archive/ArchiveException.h"
#include "Archive/ChangeRecorder.h"
#include "Framework/StdoutLine.h"
#include "Archive/ArchiveFormat.h"
#include "Archive/CodecLibrary.h"
#include "Archive/FileSystem.h"
#include "Archive/ParallelExtractor.h"
#include "Platform/Paths.h"
#include "Platform/TextConvert.h"

namespace {
constexpr const wchar_t* kCodecLibraryName = L"7z.dll";

std::string sizeText(uint64_t bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f MiB (%llu bytes)", static_cast<double>(bytes) / (1024.0 * 1024.0),
                static_cast<unsigned long long>(bytes));
  return text;
}

}  // namespace

ZlibHelper::ZlibHelper(std::string archivePath, std::string outputDir)
    : archivePath(std::move(archivePath)), outputDir(std::move(outputDir)) {
  computeTotalSize();
}

ZlibHelper::~ZlibHelper() {
  // The package before the library that opened it.
  extractor.reset();
  library.reset();
}

void ZlibHelper::computeTotalSize() {
  // UTF-8, as unzip reads it: in the ANSI code page of Windows a path outside ASCII named
  // another file here than there.
  library = std::make_unique<archive::CodecLibrary>(kCodecLibraryName);
  extractor = std::make_unique<archive::ParallelExtractor>(*library, archive::ArchiveFormat::Zip);
  extractor->open(platform::ToWide(archivePath));
  totalSize = extractor->unpackedSize();
  items = extractor->itemCount();
}

namespace {

// Passes every change on to the installation's recorder and notes the file it concerns, so that
// a failure can name it.
class ItemTracker : public archive::ChangeRecorder {
 public:
  ItemTracker(archive::ChangeRecorder& inner, std::wstring& item) : inner(inner), item(item) {}
  bool directoryCreating(const std::wstring& path) override {
    return inner.directoryCreating(path);
  }
  bool fileCreating(const std::wstring& path) override {
    item = path;
    return inner.fileCreating(path);
  }
  bool fileReplacing(const std::wstring& path) override {
    item = path;
    return inner.fileReplacing(path);
  }
  std::wstring lastFailure() const override { return inner.lastFailure(); }

 private:
  archive::ChangeRecorder& inner;
  std::wstring& item;
};

}  // namespace

std::string ZlibHelper::currentItem() const {
  if (failed) return platform::ToNarrow(failedItem);
  std::string item = platform::ToNarrow(itemPath);
  const std::string prefix = outputDir + platform::kPathSeparator;
  if (item.rfind(prefix, 0) == 0) item.erase(0, prefix.size());
  return item;
}

void ZlibHelper::unzip() {
  failed = false;
  failedItem.clear();
  const std::wstring outDir = platform::ToWide(outputDir);
  // What the items declare must fit before anything is written; an item that then writes more
  // than it declared is stopped by the archive layer.
  uint64_t available = 0;
  if (archive::freeSpaceAt(outDir, available) && available < totalSize) {
    throw archive::ArchiveException("Not enough free space: " + sizeText(totalSize) + " needed, " +
                                    sizeText(available) + " free in " + outputDir);
  }
  archive::ParallelExtractor& extractor = *this->extractor;
  extractor.setProgressHandler([this](uint64_t completed) { onProgress(completed); });
  extractor.setFileHandler([this](const std::wstring& name) { onFileName(name); });
  std::unique_ptr<ItemTracker> tracker;
  if (changeRecorder != nullptr) tracker = std::make_unique<ItemTracker>(*changeRecorder, itemPath);
  extractor.setChangeRecorder(tracker.get());
  extractor.setCancelFlag(&cancelRequested);
  try {
    extractor.extract(platform::ToWide(archivePath), outDir);
  } catch (const archive::ArchiveException&) {
    // Several workers unpack at once: the last file any of them began is not necessarily the one
    // that failed.
    failedItem = extractor.failedItem();
    failed = true;
    throw;
  }
}

void ZlibHelper::onProgress(uint64_t completed) {
  if (!progressListener) return;
  progressListener(static_cast<double>(completed) / static_cast<double>(totalSize));
}

void ZlibHelper::onFileName(const std::wstring& name) {
  ++files;
  if (changeRecorder == nullptr) itemPath = name;
  std::string narrow = platform::ToNarrow(name, CP_ACP);
  PrintLine(narrow);
  if (fileNameListener) fileNameListener(narrow);
}
