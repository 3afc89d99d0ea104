// The base of the opener, information and extractor classes: the codec library they use, the
// password and the slots through which an extraction reports.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace archive {

class ChangeRecorder;
class CodecLibrary;

class ArchiveHandler {
 public:
  using TotalHandler = std::function<void(uint64_t total)>;
  using ProgressHandler = std::function<void(uint64_t completed)>;
  using RatioHandler = std::function<void(uint64_t inSize, uint64_t outSize)>;
  using FileHandler = std::function<void(const std::wstring& fileName)>;
  using PasswordHandler = std::function<std::wstring()>;

  ArchiveHandler(const ArchiveHandler&) = delete;
  ArchiveHandler& operator=(const ArchiveHandler&) = delete;
  virtual ~ArchiveHandler();

  virtual void setPassword(const std::wstring& password);
  void setTotalHandler(TotalHandler handler) { totalHandler_.swap(handler); }
  // Completed unpacked bytes, ending at the sum of the item sizes.
  void setProgressHandler(ProgressHandler handler) { progressHandler_.swap(handler); }
  void setRatioHandler(RatioHandler handler) { ratioHandler_.swap(handler); }
  // The name (last path component) of each file just before it is written; never directories.
  void setFileHandler(FileHandler handler) { fileHandler_.swap(handler); }
  // Asked for a password when none was set.
  void setPasswordHandler(PasswordHandler handler) { passwordHandler_.swap(handler); }

  // Told before every directory and file the extraction creates or replaces; null for none.
  // The recorder must outlive the extraction.
  void setChangeRecorder(ChangeRecorder* recorder) { changeRecorder_ = recorder; }
  // Once the flag is set, the extraction answers the codec library with an abort at its next
  // call; the extraction then raises with the message "Cancelled".
  void setCancelFlag(const std::atomic<bool>* flag) { cancelFlag_ = flag; }

  ChangeRecorder* changeRecorder() const { return changeRecorder_; }
  bool cancelled() const { return cancelFlag_ != nullptr && cancelFlag_->load(); }

  const CodecLibrary& library() const { return library_; }
  const std::wstring& password() const { return password_; }
  const TotalHandler& totalHandler() const { return totalHandler_; }
  const ProgressHandler& progressHandler() const { return progressHandler_; }
  const RatioHandler& ratioHandler() const { return ratioHandler_; }
  const FileHandler& fileHandler() const { return fileHandler_; }
  const PasswordHandler& passwordHandler() const { return passwordHandler_; }

 protected:
  // The library must outlive the handler.
  explicit ArchiveHandler(const CodecLibrary& library);

 private:
  const CodecLibrary& library_;
  std::wstring password_;
  TotalHandler totalHandler_;
  ProgressHandler progressHandler_;
  RatioHandler ratioHandler_;
  FileHandler fileHandler_;
  PasswordHandler passwordHandler_;
  ChangeRecorder* changeRecorder_ = nullptr;
  const std::atomic<bool>* cancelFlag_ = nullptr;
};

}  // namespace archive
