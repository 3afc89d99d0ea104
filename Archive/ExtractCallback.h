// Called by the codec library while it extracts: decides where each item goes, creates its
// directories and output file, and reports progress to the handler's slots.
#pragma once

#include "Archive/COutFileStream.h"
#include "Archive/CMyUnknownImp.h"
#include "Archive/Callback.h"
#include "Archive/CodecInterfaces.h"
#include "Archive/CodecPtr.h"
#include "Archive/ExtractSession.h"

#include <memory>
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
  // One worker of an extraction whose callbacks share `session` (which outlives this object).
  // `progressBase`: the bytes the worker completed in its earlier runs, added to what the codec
  // library counts in this one.
  ExtractCallback(ExtractSession& session, size_t worker, IInArchive* inArchive, const std::wstring& inFilePath,
                  uint64_t progressBase = 0);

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

  // After the codec library's Extract returned `result`: a failure is handed to the session with
  // this callback's message (the first failure of all workers is the one reported).
  void noteExtractResult(HRESULT result);
  ExtractSession& session() const { return *session_; }

 private:
  struct ItemInfo {
    FILETIME modificationTime = {};
    uint64_t size = 0;
    bool sizeDefined = false;
    uint32_t attributes = 0;
    bool isDirectory = false;
    bool attributesDefined = false;
    bool modificationTimeDefined = false;
  };

  HRESULT getStream(UINT32 index, ISequentialOutStream** outStream, INT32 askExtractMode);
  // The item's properties, read by getStream in this order. Each fails with E_FAIL on a property
  // of an unexpected kind and passes the codec library's own failure on.
  HRESULT readItemPath(UINT32 index);
  HRESULT readItemAttributes(UINT32 index);
  HRESULT readItemIsDirectory(UINT32 index);
  HRESULT readItemSize(UINT32 index);
  HRESULT readItemModificationTime(UINT32 index);
  HRESULT setOperationResult(INT32 opRes);
  // A failed answer to the codec library goes to the session as the worker's failure.
  HRESULT noted(HRESULT result);
  // `failure` as the item's message, E_ABORT.
  HRESULT refuse(const std::wstring& failure);
  // E_ABORT: another worker failed, or "Cancelled" when the caller cancelled.
  HRESULT stop();

  std::unique_ptr<ExtractSession> ownSession_;  // when not one of several workers
  ExtractSession* session_;
  size_t worker_ = 0;
  const ArchiveHandler& handler_;
  CodecPtr<IInArchive> inArchive_;
  std::wstring inFilePath_;
  std::wstring outDir_;
  std::wstring itemPath_;
  std::wstring currentItem_;  // the item being unpacked, once its path is known to stay inside
  std::wstring diskPath_;
  bool extractMode_ = true;
  ItemInfo item_;
  CodecPtr<COutFileStream> outStream_;
  uint64_t errorCount_ = 0;
  uint64_t completedBefore_ = 0;  // the codec library's last completed count
  uint64_t progressBase_ = 0;
};

}  // namespace archive
