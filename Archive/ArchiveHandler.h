// The base of the opener, information and extractor classes: the codec library they use, the
// password and the slots through which an extraction reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace archive {

class CodecLibrary;

class ArchiveHandler {
 public:
  using TotalHandler = std::function<void(uint64_t total)>;
  using ProgressHandler = std::function<void(uint64_t completed)>;
  using RatioHandler = std::function<void(uint64_t inSize, uint64_t outSize)>;
  using FileHandler = std::function<void(const std::wstring& fileName)>;
  using PasswordHandler = std::function<std::wstring()>;
  // A full path the extraction is about to create (a folder, a file) or replace (a file);
  // raising refuses it and fails the extraction with the exception's message.
  using CreateHandler = std::function<void(const std::wstring& path, bool isDirectory, bool replacing)>;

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
  // Every folder and file an extraction makes or replaces, before it does, from every worker of
  // a parallel one; calls never overlap, so the slot needs no lock of its own.
  void setCreateHandler(CreateHandler handler) { createHandler_.swap(handler); }

  const CodecLibrary& library() const { return library_; }
  const std::wstring& password() const { return password_; }
  const TotalHandler& totalHandler() const { return totalHandler_; }
  const ProgressHandler& progressHandler() const { return progressHandler_; }
  const RatioHandler& ratioHandler() const { return ratioHandler_; }
  const FileHandler& fileHandler() const { return fileHandler_; }
  const PasswordHandler& passwordHandler() const { return passwordHandler_; }
  const CreateHandler& createHandler() const { return createHandler_; }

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
  CreateHandler createHandler_;
};

}  // namespace archive
