#include "Archive/ExtractCallback.h"

#include "Archive/ChangeRecorder.h"
#include "Archive/FileSystem.h"
#include "Archive/PropVariant.h"
#include "Platform/Paths.h"

namespace archive {

namespace {

bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

ExtractCallback::ExtractCallback(const ArchiveHandler& handler, IInArchive* inArchive,
                                 const std::wstring& inFilePath, const std::wstring& outDir)
    : handler_(handler),
      inArchive_(CodecPtr<IInArchive>::share(inArchive)),
      inFilePath_(inFilePath),
      outDir_(outDir) {
  if (!outDir_.empty() && !isPathSeparator(outDir_.back())) {
    outDir_ += platform::kWidePathSeparator;
  }
}

ExtractCallback::~ExtractCallback() = default;

HRESULT ExtractCallback::QueryInterface(const GUID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (sameGuid(iid, IID_IUnknown) || sameGuid(iid, IID_ICompressProgressInfo)) {
    return answer(static_cast<ICompressProgressInfo*>(this), object);
  }
  if (sameGuid(iid, IID_ICryptoGetTextPassword)) {
    return answer(static_cast<ICryptoGetTextPassword*>(this), object);
  }
  return E_NOINTERFACE;
}

HRESULT ExtractCallback::SetTotal(UINT64 total) {
  return guarded([&] {
    if (handler_.totalHandler()) handler_.totalHandler()(total);
    return S_OK;
  });
}

HRESULT ExtractCallback::SetCompleted(const UINT64* completeValue) {
  return guarded([&] {
    if (handler_.cancelled()) return cancel();
    if (handler_.progressHandler() && completeValue != nullptr) handler_.progressHandler()(*completeValue);
    return S_OK;
  });
}

HRESULT ExtractCallback::SetRatioInfo(const UINT64* inSize, const UINT64* outSize) {
  return guarded([&] {
    if (handler_.ratioHandler() && inSize != nullptr && outSize != nullptr) {
      handler_.ratioHandler()(*inSize, *outSize);
    }
    return S_OK;
  });
}

HRESULT ExtractCallback::PrepareOperation(INT32 askExtractMode) {
  extractMode_ = askExtractMode == kExtract;
  return S_OK;
}

HRESULT ExtractCallback::CryptoGetTextPassword(BSTR* password) {
  return providePassword(handler_, password, E_FAIL);
}

bool ExtractCallback::isContainedItemPath(const std::wstring& itemPath) {
  if (itemPath.find(L'\0') != std::wstring::npos) return false;
  // Both separators count here, so a name that is harmless on one system is refused on both.
  auto separator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
  if (!itemPath.empty() && separator(itemPath[0])) return false;
  if (itemPath.size() >= 2 && isDriveLetter(itemPath[0]) && itemPath[1] == L':') return false;
  size_t start = 0;
  for (size_t i = 0; i <= itemPath.size(); ++i) {
    if (i == itemPath.size() || separator(itemPath[i])) {
      if (itemPath.compare(start, i - start, L"..") == 0) return false;
      start = i + 1;
    }
  }
  return true;
}

HRESULT ExtractCallback::GetStream(UINT32 index, ISequentialOutStream** outStream, INT32 askExtractMode) {
  return guarded([&] { return getStream(index, outStream, askExtractMode); });
}

HRESULT ExtractCallback::cancel() {
  errorMessage_ = L"Cancelled";
  return E_ABORT;
}

HRESULT ExtractCallback::refusedByRecorder(ChangeRecorder& recorder) {
  errorMessage_ = recorder.lastFailure();
  if (errorMessage_.empty()) errorMessage_ = L"Cannot create output " + diskPath_;
  return E_ABORT;
}

HRESULT ExtractCallback::getStream(UINT32 index, ISequentialOutStream** outStream, INT32 askExtractMode) {
  *outStream = nullptr;
  outStream_.reset();
  if (handler_.cancelled()) return cancel();

  {
    PropVariant path;
    HRESULT result = inArchive_->GetProperty(index, kpidPath, &path);
    if (result != S_OK) return result;
    if (path.isEmpty()) {
      if (inFilePath_.empty()) {
        itemPath_ = L"[Content]";
      } else {
        itemPath_ = lastComponent(inFilePath_);
        size_t dot = itemPath_.rfind(L'.');
        if (dot != std::wstring::npos) itemPath_.resize(dot);
      }
    } else if (path.vt != VT_BSTR) {
      return E_FAIL;
    } else {
      itemPath_ = path.asString();
    }
  }

  if (askExtractMode != kExtract) return S_OK;

  if (!isContainedItemPath(itemPath_)) {
    ++errorCount_;
    errorMessage_ = L"Refusing item outside the output directory: " + itemPath_;
    return E_ABORT;
  }

  {
    PropVariant attributes;
    HRESULT result = inArchive_->GetProperty(index, kpidAttrib, &attributes);
    if (result != S_OK) return result;
    if (attributes.isEmpty()) {
      item_.attributes = 0;
      item_.attributesDefined = false;
    } else if (attributes.vt == VT_UI4) {
      item_.attributes = attributes.ulVal;
      item_.attributesDefined = true;
    } else {
      return E_FAIL;
    }
  }
  {
    PropVariant isDirectory;
    HRESULT result = inArchive_->GetProperty(index, kpidIsDir, &isDirectory);
    if (result != S_OK) return result;
    if (isDirectory.isEmpty()) {
      item_.isDirectory = false;
    } else if (isDirectory.vt == VT_BOOL) {
      item_.isDirectory = isDirectory.asBool();
    } else {
      return E_FAIL;
    }
  }
  {
    PropVariant modified;
    HRESULT result = inArchive_->GetProperty(index, kpidMTime, &modified);
    if (result != S_OK) return result;
    item_.modificationTimeDefined = false;
    if (!modified.isEmpty()) {
      if (modified.vt != VT_FILETIME) return E_FAIL;
      item_.modificationTime = modified.filetime;
      item_.modificationTimeDefined = true;
    }
  }

  // Item paths come with the platform's separator (the codec library converts them). The
  // output folder itself is made too when missing, not only as the parent of nested items.
  size_t separator = itemPath_.rfind(platform::kWidePathSeparator);
  std::wstring parent = separator == std::wstring::npos ? outDir_ : outDir_ + itemPath_.substr(0, separator);
  diskPath_ = outDir_ + itemPath_;
  ChangeRecorder* recorder = handler_.changeRecorder();
  // Items of one folder come together: its parent is made once, not asked for per item.
  if (!parent.empty() && parent != madeFolder_) {
    if (createDirectoryTree(parent, recorder)) {
      madeFolder_ = parent;
    } else if (recorder != nullptr) {
      return refusedByRecorder(*recorder);
    }
  }

  if (item_.isDirectory) {
    if (!createDirectoryTree(diskPath_, recorder) && recorder != nullptr) {
      return refusedByRecorder(*recorder);
    }
    return S_OK;
  }

  if (handler_.fileHandler()) handler_.fileHandler()(lastComponent(diskPath_));

  FileFindInfo existing;
  if (existing.find(diskPath_)) {
    // A recorder keeps the replaced file until the installation is decided.
    if (recorder != nullptr) {
      if (!recorder->fileReplacing(diskPath_)) return refusedByRecorder(*recorder);
    } else if (!deleteFileForce(diskPath_)) {
      errorMessage_ = L"Cannot delete output file " + diskPath_;
      return E_ABORT;
    }
  } else if (recorder != nullptr && !recorder->fileCreating(diskPath_)) {
    return refusedByRecorder(*recorder);
  }

  CodecPtr<COutFileStream> stream = CodecPtr<COutFileStream>::share(new COutFileStream);
  stream->resetProcessedSize();
  if (!stream->open(diskPath_, CREATE_ALWAYS)) {
    errorMessage_ = L"Cannot open output file " + diskPath_;
    return E_ABORT;
  }
  *outStream = CodecPtr<ISequentialOutStream>::share(stream.get()).detach();
  outStream_ = std::move(stream);
  return S_OK;
}

HRESULT ExtractCallback::SetOperationResult(INT32 opRes) {
  return guarded([&] { return setOperationResult(opRes); });
}

HRESULT ExtractCallback::setOperationResult(INT32 opRes) {
  if (opRes != kOK) {
    ++errorCount_;
    switch (opRes) {
      case kUnsupportedMethod: errorMessage_ = L"Unsupported Method"; break;
      case kDataError: errorMessage_ = L"Data Error"; break;
      case kCRCError: errorMessage_ = L"CRC Failed"; break;
      default: errorMessage_ = L"Unknown Error"; break;
    }
  }
  if (outStream_.get() != nullptr) {
    if (item_.modificationTimeDefined) outStream_->setModificationTime(item_.modificationTime);
    HRESULT closed = outStream_->close();
    if (closed != S_OK) return closed;
  }
  outStream_.reset();
  if (extractMode_ && item_.attributesDefined) SetFileAttributesW(diskPath_.c_str(), item_.attributes);
  return errorCount_ > 0 ? E_FAIL : S_OK;
}

}  // namespace archive
