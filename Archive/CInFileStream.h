// The archive file (or a sibling volume) as the codec library reads it.
#pragma once

#include "Archive/CMyUnknownImp.h"
#include "Archive/CodecInterfaces.h"
#include "Archive/FileHandle.h"

#include <string>

namespace archive {

class CInFileStream : public IInStream,
                      public IStreamGetSize,
                      public IStreamGetProps,
                      public IStreamGetProps2,
                      public CMyUnknownImp {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& iid, void** object) override;
  ARCHIVE_UNKNOWN_IMP

  HRESULT STDMETHODCALLTYPE Read(void* data, UINT32 size, UINT32* processedSize) override;
  HRESULT STDMETHODCALLTYPE Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) override;
  ~CInFileStream() override = default;

  HRESULT STDMETHODCALLTYPE GetSize(UINT64* size) override;
  HRESULT STDMETHODCALLTYPE GetProps(UINT64* size, FILETIME* cTime, FILETIME* aTime,
                                     FILETIME* mTime, UINT32* attributes) override;
  HRESULT STDMETHODCALLTYPE GetProps2(CStreamFileProps* props) override;

  bool open(const std::wstring& path) { return file_.openForReading(path); }

 private:
  FileHandle file_;
  // Links are not counted in this system: GetProps2 reports 1.
  bool supportHardLinks_ = false;
};

}  // namespace archive
