/*
 * Implements the callbacks the codec library makes while it extracts. For each item, GetStream
 * reads the item's properties under the session's property lock, refuses paths that would leave
 * the output folder, makes folders through the ExtractSession, prepares the output file and hands
 * back a size-limited stream; SetOperationResult then sets the time, closes the file and sets its
 * attributes. The single-extraction constructor owns a one-worker session, while a worker shares
 * one session with other workers. Every answer to the library passes through noted, so the session
 * keeps the first failure and its stopped flag makes every other call return E_ABORT.
 */
#include "Archive/ExtractCallback.h"

#include "Archive/ChangeRecorder.h"
#include "Archive/FileSystem.h"
#include "Archive/PropVariant.h"
#include "Platform/Paths.h"

namespace archive {

namespace {

// Only ASCII letters count; a letter followed by ':' is treated as a drive prefix such as "C:".
bool isDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

}  // namespace

namespace {

// "." components name the folder they are in ("./" is the output folder itself); empty ones
// (doubled separators) name nothing.
std::wstring withoutDotComponents(const std::wstring& itemPath) {
  // Splits on the platform separator. The `<=` bound lets the text after the last separator be
  // read too. Example: "./a//b/./c" keeps "a", "b" and "c", joined by single separators, and "./"
  // becomes empty.
  std::wstring normal;
  size_t start = 0;
  while (start <= itemPath.size()) {
    size_t end = itemPath.find(platform::kWidePathSeparator, start);
    if (end == std::wstring::npos) end = itemPath.size();
    std::wstring component = itemPath.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == L".") continue;
    if (!normal.empty()) normal += platform::kWidePathSeparator;
    normal += component;
  }
  return normal;
}

// An empty outDir stays empty, so disk paths are then relative to the current folder.
std::wstring withSeparator(std::wstring outDir) {
  if (!outDir.empty() && !isPathSeparator(outDir.back())) outDir += platform::kWidePathSeparator;
  return outDir;
}

}  // namespace

// session_ is set before outDir_ reads it, because members are initialised in the order the header
// declares them. The owned session has one worker and no summing, so progress goes straight to the
// handler's slot.
ExtractCallback::ExtractCallback(const ArchiveHandler& handler, IInArchive* inArchive,
                                 const std::wstring& inFilePath, const std::wstring& outDir)
    : ownSession_(std::make_unique<ExtractSession>(handler, withSeparator(outDir), 1, false)),
      session_(ownSession_.get()),
      handler_(handler),
      inArchive_(CodecPtr<IInArchive>::share(inArchive)),
      inFilePath_(inFilePath),
      outDir_(session_->outDir()) {}

// ownSession_ stays null here; SetTotal, SetRatioInfo and getStream use that to recognise a
// worker.
ExtractCallback::ExtractCallback(ExtractSession& session, size_t worker, IInArchive* inArchive,
                                 const std::wstring& inFilePath, uint64_t progressBase)
    : session_(&session),
      worker_(worker),
      handler_(session.handler()),
      inArchive_(CodecPtr<IInArchive>::share(inArchive)),
      inFilePath_(inFilePath),
      outDir_(session.outDir()),
      progressBase_(progressBase) {}

ExtractCallback::~ExtractCallback() = default;

// Only IUnknown, ICompressProgressInfo and ICryptoGetTextPassword are answered. IUnknown goes
// through the ICompressProgressInfo base, so it always yields the same pointer.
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

// currentItem_ stays empty until getStream has accepted a path, so an earlier failure names no
// item.
HRESULT ExtractCallback::noted(HRESULT result) {
  // Ignored by the session when another failure came first (this one may be the stop it caused).
  if (FAILED(result)) session_->fail(errorMessage_, result, true, currentItem_);
  return result;
}

// When the open stream wrote past its declared size, that reason replaces whatever message was set
// before.
void ExtractCallback::noteExtractResult(HRESULT result) {
  if (result == S_OK) return;
  if (outStream_.get() != nullptr && outStream_->overLimit()) {
    errorMessage_ = L"Item writes more than it declares: " + itemPath_;
  }
  session_->fail(errorMessage_, result, true, currentItem_);
}

HRESULT ExtractCallback::SetTotal(UINT64 total) {
  // A worker's total is its share only: the parallel extractor reports the whole once.
  if (ownSession_ == nullptr) return S_OK;
  return noted(guarded([&] {
    session_->reportTotal(total);
    return S_OK;
  }));
}

// completedBefore_ keeps the library's count, and getStream starts a worker's write observer from
// it. Example: progressBase_ 1000 and *completeValue 500 report 1500.
HRESULT ExtractCallback::SetCompleted(const UINT64* completeValue) {
  if (session_->stopped()) return noted(stop());
  return noted(guarded([&] {
    if (completeValue != nullptr) {
      completedBefore_ = *completeValue;
      session_->reportProgress(worker_, progressBase_ + *completeValue);
    }
    return S_OK;
  }));
}

HRESULT ExtractCallback::SetRatioInfo(const UINT64* inSize, const UINT64* outSize) {
  // Asked often inside a large item: where the other workers learn to stop, and (for a worker)
  // where progress moves between items.
  if (session_->stopped()) return noted(stop());
  return noted(guarded([&] {
    // A worker reports outSize offset by progressBase_. A single extraction forwards both sizes to
    // the ratio slot, but only when the slot is set and both sizes are given.
    if (ownSession_ == nullptr) {
      if (outSize != nullptr) session_->reportProgress(worker_, progressBase_ + *outSize);
    } else if (handler_.ratioHandler() && inSize != nullptr && outSize != nullptr) {
      handler_.ratioHandler()(*inSize, *outSize);
    }
    return S_OK;
  }));
}

HRESULT ExtractCallback::PrepareOperation(INT32 askExtractMode) {
  // Any other mode clears extractMode_, which stops setOperationResult from setting file
  // attributes.
  extractMode_ = askExtractMode == kExtract;
  return S_OK;
}

HRESULT ExtractCallback::CryptoGetTextPassword(BSTR* password) {
  return providePassword(handler_, password, E_FAIL);
}

HRESULT ExtractCallback::refuse(const std::wstring& failure) {
  // The count makes setOperationResult answer E_FAIL, and noted hands the message to the session.
  ++errorCount_;
  errorMessage_ = failure;
  return E_ABORT;
}

HRESULT ExtractCallback::stop() {
  // Another worker's failure is the one told; a cancel is told as such.
  if (handler_.cancelled()) errorMessage_ = L"Cancelled";
  return E_ABORT;
}

bool ExtractCallback::isContainedItemPath(const std::wstring& itemPath) {
  // The checks reject an embedded NUL, a leading separator and a drive prefix. After that, each
  // component must not be exactly "..": "a/../b" is refused, while "a/..b" and "..." pass. The
  // loop runs to size() so that the last component is checked too.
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
  // The out pointer is nulled first, so a failure never leaves a stale stream for the library.
  if (outStream != nullptr) *outStream = nullptr;
  if (session_->stopped()) return noted(stop());
  return noted(guarded([&] { return getStream(index, outStream, askExtractMode); }));
}

HRESULT ExtractCallback::readItemPath(UINT32 index) {
  PropVariant path;
  HRESULT result = inArchive_->GetProperty(index, kpidPath, &path);
  if (result != S_OK) return result;
  if (path.isEmpty()) {
    // A nameless item (a single-stream archive) is named after the archive file.
    if (inFilePath_.empty()) {
      itemPath_ = L"[Content]";
    } else {
      // Example: "dir\file.tar.gz" gives "file.tar". A name without a dot is kept whole.
      itemPath_ = lastComponent(inFilePath_);
      size_t dot = itemPath_.rfind(L'.');
      if (dot != std::wstring::npos) itemPath_.resize(dot);
    }
  } else if (path.vt != VT_BSTR) {
    return E_FAIL;
  } else {
    itemPath_ = path.asString();
  }
  return S_OK;
}

HRESULT ExtractCallback::readItemAttributes(UINT32 index) {
  PropVariant attributes;
  HRESULT result = inArchive_->GetProperty(index, kpidAttrib, &attributes);
  if (result != S_OK) return result;
  if (attributes.isEmpty()) {
    // An absent attribute is marked undefined, so setOperationResult never applies it.
    item_.attributes = 0;
    item_.attributesDefined = false;
  } else if (attributes.vt == VT_UI4) {
    item_.attributes = attributes.ulVal;
    item_.attributesDefined = true;
  } else {
    return E_FAIL;
  }
  return S_OK;
}

HRESULT ExtractCallback::readItemIsDirectory(UINT32 index) {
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
  return S_OK;
}

HRESULT ExtractCallback::readItemSize(UINT32 index) {
  PropVariant size;
  HRESULT result = inArchive_->GetProperty(index, kpidSize, &size);
  if (result != S_OK) return result;
  // When the size is empty, sizeDefined stays false and getStream sets no write limit.
  item_.sizeDefined = !size.isEmpty();
  item_.size = item_.sizeDefined ? size.asUInt64() : 0;
  return S_OK;
}

HRESULT ExtractCallback::readItemModificationTime(UINT32 index) {
  PropVariant modified;
  HRESULT result = inArchive_->GetProperty(index, kpidMTime, &modified);
  if (result != S_OK) return result;
  // The flag is cleared first so the previous item's time never carries over.
  item_.modificationTimeDefined = false;
  if (!modified.isEmpty()) {
    if (modified.vt != VT_FILETIME) return E_FAIL;
    item_.modificationTime = modified.filetime;
    item_.modificationTimeDefined = true;
  }
  return S_OK;
}

HRESULT ExtractCallback::getStream(UINT32 index, ISequentialOutStream** outStream, INT32 askExtractMode) {
  *outStream = nullptr;
  // State from the previous item is dropped before anything can fail, so SetOperationResult and
  // noted never act on an old stream, path or item.
  outStream_.reset();
  diskPath_.clear();
  currentItem_.clear();
  // The codec library turns a zip item's time into a FILETIME with localtime() and mktime(),
  // which share one buffer in the C library: workers read item properties one at a time.
  std::unique_lock<std::mutex> properties(session_->propertyMutex());

  HRESULT result = readItemPath(index);
  if (result != S_OK) return result;

  // For a non-extract mode only the path is read, and S_OK is returned with a null stream.
  if (askExtractMode != kExtract) return S_OK;

  // The check runs before dot components are dropped, so ".." is still there to be seen.
  if (!isContainedItemPath(itemPath_)) {
    ++errorCount_;
    errorMessage_ = L"Refusing item outside the output directory: " + itemPath_;
    return E_ABORT;
  }
  // Example: "./docs/./a.txt" becomes "docs", a separator, then "a.txt".
  itemPath_ = withoutDotComponents(itemPath_);
  currentItem_ = itemPath_;

  result = readItemAttributes(index);
  if (result == S_OK) result = readItemIsDirectory(index);
  if (result == S_OK) result = readItemSize(index);
  if (result == S_OK) result = readItemModificationTime(index);
  if (result != S_OK) return result;

  // All properties are read by now. Folder and file work runs without the lock, so other workers
  // can read their properties meanwhile.
  properties.unlock();

  // Item paths come with the platform's separator (the codec library converts them). The
  // output folder itself is made too when missing, not only as the parent of nested items.
  size_t separator = itemPath_.rfind(platform::kWidePathSeparator);
  std::wstring failure;
  if (item_.isDirectory) {
    diskPath_ = outDir_ + itemPath_;
    // A false result without a message, where something in the way is not a folder, is not refused
    // here. The folder's times and attributes are queued and set in finish.
    if (!session_->makeFolder(itemPath_, failure) && !failure.empty()) return refuse(failure);
    session_->keepFolderAttributes(diskPath_, item_.attributes, item_.attributesDefined, item_.modificationTime,
                                   item_.modificationTimeDefined);
    return S_OK;
  }
  // A file item whose path held only "." components is now empty and would name the output folder
  // itself.
  if (itemPath_.empty()) {
    ++errorCount_;
    errorMessage_ = L"Refusing item outside the output directory: " + itemPath_;
    return E_ABORT;
  }
  if (!session_->makeFolder(separator == std::wstring::npos ? std::wstring() : itemPath_.substr(0, separator),
                            failure) &&
      !failure.empty()) {
    return refuse(failure);
  }
  diskPath_ = outDir_ + itemPath_;

  session_->announceFile(lastComponent(diskPath_));

  FileFindInfo existing;
  // find tells prepareFile whether something already exists at the path. prepareFile then deletes
  // it, or has the recorder take it aside.
  if (!session_->prepareFile(diskPath_, existing.find(diskPath_), failure)) return refuse(failure);

  CodecPtr<COutFileStream> stream = CodecPtr<COutFileStream>::share(new COutFileStream);
  stream->resetProcessedSize();
  // CREATE_ALWAYS truncates an existing file or creates a new one.
  if (!stream->open(diskPath_, CREATE_ALWAYS)) {
    errorMessage_ = L"Cannot open output file " + diskPath_;
    return E_ABORT;
  }
  // With a limit, the stream reports overLimit when the item writes more than its declared size;
  // the result handlers turn that into their own message.
  if (item_.sizeDefined) stream->setSizeLimit(item_.size);
  stream->setStopFlag(session_->stopFlag());
  if (ownSession_ == nullptr) {
    // A worker's progress moves with each write: the codec library itself tells it seldom
    // inside an item (every 4 MiB when an item is stored).
    const uint64_t before = progressBase_ + completedBefore_;
    stream->setWriteObserver([this, before](UINT64 written) { session_->reportProgress(worker_, before + written); });
  }
  *outStream = CodecPtr<ISequentialOutStream>::share(stream.get()).detach();
  outStream_ = std::move(stream);
  return S_OK;
}

HRESULT ExtractCallback::SetOperationResult(INT32 opRes) {
  return noted(guarded([&] { return setOperationResult(opRes); }));
}

HRESULT ExtractCallback::setOperationResult(INT32 opRes) {
  // An overrun gets its own message before the result code's. errorCount_ is never reset, so once
  // any item has failed, every later answer here is E_FAIL.
  if (opRes != kOK && outStream_.get() != nullptr && outStream_->overLimit()) {
    ++errorCount_;
    errorMessage_ = L"Item writes more than it declares: " + itemPath_;
  } else if (opRes != kOK) {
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
    // If close fails, that result is returned at once, and the stream stays held until the next
    // getStream resets it.
    HRESULT closed = outStream_->close();
    if (closed != S_OK) return closed;
  }
  outStream_.reset();
  // Folders get theirs when all is done, and only those the extraction made.
  if (extractMode_ && item_.attributesDefined && !item_.isDirectory && !diskPath_.empty()) {
    SetFileAttributesW(diskPath_.c_str(), item_.attributes);
  }
  return errorCount_ > 0 ? E_FAIL : S_OK;
}

}  // namespace archive
