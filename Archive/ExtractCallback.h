// Called by the codec library while it extracts: decides where each item goes, creates its
// directories and output file, and reports progress to the handler's slots.
#pragma once

#include "Archive/COutFileStream.h"
#include "Archive/CMyUnknownImp.h"
#include "Archive/Callback.h"
#include "Archive/CodecInterfaces.h"
#include "Archive/CodecPtr.h"

#include <string>

namespace archive {

class ChangeRecorder;

class ExtractCallback : public IArchiveExtractCallback,
                        public ICompressProgressInfo,
                        public ICryptoGetTextPassword,
                        public CMyUnknownImp,
                        public Callback {
 public:
  // Takes a reference to `inArchive`. A non-empty `outDir` gets a trailing separator.
  ExtractCallback(const ArchiveHandler& handler, IInArchive* inArchive, const std::wstring& inFilePath,
                  const std::wstring& outDir);

  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& iid, void** object) override;
  ARCHIVE_UNKNOWN_IMP

  HRESULT STDMETHODCALLTYPE SetTotal(UINT64 total) override;
  HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* completeValue) override;
  HRESULT STDMETHODCALLTYPE GetStream(UINT32 index, ISequentialOutStream** outStream,
                                      INT32 askExtractMode) override;
  HRESULT STDMETHODCALLTYPE PrepareOperation(INT32 askExtractMode) override;
  HRESULT STDMETHODCALLTYPE SetOperationResult(INT32 opRes) override;
  ~ExtractCallback() override;

  HRESULT STDMETHODCALLTYPE SetRatioInfo(const UINT64* inSize, const UINT64* outSize) override;
  HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) override;

  // False for a path that would leave the output directory: "..", a root or drive prefix.
  static bool isContainedItemPath(const std::wstring& itemPath);

 private:
  struct ItemInfo {
    FILETIME modificationTime = {};
    uint32_t attributes = 0;
    bool isDirectory = false;
    bool attributesDefined = false;
    bool modificationTimeDefined = false;
  };

  HRESULT getStream(UINT32 index, ISequentialOutStream** outStream, INT32 askExtractMode);
  HRESULT setOperationResult(INT32 opRes);
  // "Cancelled", E_ABORT.
  HRESULT cancel();
  // The recorder's reason, E_ABORT.
  HRESULT refusedByRecorder(ChangeRecorder& recorder);

  const ArchiveHandler& handler_;
  CodecPtr<IInArchive> inArchive_;
  std::wstring inFilePath_;
  std::wstring outDir_;
  std::wstring itemPath_;
  std::wstring diskPath_;
  std::wstring madeFolder_;  // the last item's folder, known to exist
  bool extractMode_ = true;
  ItemInfo item_;
  CodecPtr<COutFileStream> outStream_;
  uint64_t errorCount_ = 0;
};

}  // namespace archive
