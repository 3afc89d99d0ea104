// One extracted file as the codec library writes it.
#pragma once

#include "Archive/CMyUnknownImp.h"
#include "Archive/CodecInterfaces.h"
#include "Archive/FileHandle.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace archive {

class COutFileStream : public IOutStream, public CMyUnknownImp {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& iid, void** object) override;
  ARCHIVE_UNKNOWN_IMP

  HRESULT STDMETHODCALLTYPE Write(const void* data, UINT32 size, UINT32* processedSize) override;
  HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) override;
  HRESULT STDMETHODCALLTYPE SetSize(UINT64 newSize) override;
  ~COutFileStream() override = default;

  bool open(const std::wstring& path, DWORD creationDisposition) {
    return file_.openForWriting(path, creationDisposition);
  }
  // S_OK, or the platform error as an HRESULT.
  HRESULT close();
  bool setModificationTime(const FILETIME& time);
  UINT64 processedSize() const { return processedSize_; }
  void resetProcessedSize() { processedSize_ = 0; }
  // Writes beyond `limit` bytes in all are refused (E_FAIL, nothing of that call written):
  // an item must not unpack to more than it declares.
  void setSizeLimit(UINT64 limit) { sizeLimit_ = limit; }
  bool overLimit() const { return overLimit_; }
  // Writes fail with E_ABORT once the flag is set: another worker failed.
  void setStopFlag(const std::atomic<bool>* stop) { stop_ = stop; }
  // Told the bytes written so far after each write: progress inside a large item.
  void setWriteObserver(std::function<void(UINT64 written)> observer) { observer_ = std::move(observer); }

 private:
  FileHandle file_;
  UINT64 processedSize_ = 0;
  UINT64 sizeLimit_ = UINT64_MAX;
  bool overLimit_ = false;
  const std::atomic<bool>* stop_ = nullptr;
  std::function<void(UINT64)> observer_;
};

}  // namespace archive
