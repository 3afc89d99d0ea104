// Unpacks the product package into the installation directory and turns the archive layer's
// byte counts into a completion ratio (0.0 to 1.0).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace archive {
class ChangeRecorder;
class CodecLibrary;
class ParallelExtractor;
}

class ZlibHelper {
 public:
  // Opens the package once to learn its total unpacked size. Raises archive::ArchiveException
  // when the codec library cannot be loaded or the package cannot be opened or listed.
  ZlibHelper(std::string archivePath, std::string outputDir);
  ~ZlibHelper();

  // Unpacks every item into outputDir, replacing existing files; raises on any failure.
  void unzip();

  void onProgress(uint64_t completed);
  void onFileName(const std::wstring& name);

  uint64_t total() const { return totalSize; }
  uint32_t itemCount() const { return items; }
  // Files written so far (unpacking thread).
  uint64_t filesUnpacked() const { return files; }

  std::string archivePath;  // UTF-8, resolved against the current directory
  std::string outputDir;    // UTF-8
  std::function<void(double)> progressListener;
  std::function<void(const std::string&)> fileNameListener;
  // Told before every change on disk (the installation's journal); null: none.
  archive::ChangeRecorder* changeRecorder = nullptr;
  // Set, the unpacking stops at the codec library's next call and unzip raises "Cancelled".
  std::atomic<bool> cancelRequested{false};

  // The file being unpacked, UTF-8: its path inside outputDir (only its name when no change
  // recorder is set); empty before the first. After unzip raised: the item whose failure it
  // raised (empty when the failure concerned no item). Written by the unpacking thread: read it
  // after unzip returned or raised.
  std::string currentItem() const;

 private:
  void computeTotalSize();

  // Loaded and opened by the constructor, used by unzip(): the library is loaded and the
  // package's item list read once.
  std::unique_ptr<archive::CodecLibrary> library;
  std::unique_ptr<archive::ParallelExtractor> extractor;

  uint64_t totalSize = 0;
  uint32_t items = 0;
  uint64_t files = 0;
  std::wstring itemPath;  // full path seen by the recorder, or the bare name
  std::wstring failedItem;  // inside outputDir
  bool failed = false;
};
