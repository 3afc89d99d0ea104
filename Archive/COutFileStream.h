// One extracted file as the codec library writes it.
#pragma once

#include "Archive/CMyUnknownImp.h"
#include "Archive/CodecInterfaces.h"
#include "Archive/FileHandle.h"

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

 private:
  FileHandle file_;
  UINT64 processedSize_ = 0;
};

}  // namespace archive
