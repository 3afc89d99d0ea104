/*
 * Implements the codec library's stream interfaces over a FileHandle. The input stream reads,
 * seeks and reports size and file properties. The output stream writes in chunks, gives up at once
 * when the shared stop flag is set, refuses to pass its byte limit, and tells an observer the
 * running total after each write that moved bytes. QueryInterface clears the out pointer, then
 * hands out only the interfaces it names, through answer.
 */
#include "Archive/CInFileStream.h"
#include "Archive/COutFileStream.h"
#include "Archive/FileSystem.h"

#include <algorithm>

namespace archive {

namespace {
// The most one ReadFile or WriteFile call moves.
constexpr UINT32 kChunkSize = 4u << 20;
}  // namespace

HRESULT CInFileStream::QueryInterface(const GUID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (sameGuid(iid, IID_IUnknown) || sameGuid(iid, IID_IInStream)) {
    return answer(static_cast<IInStream*>(this), object);
  }
  if (sameGuid(iid, IID_IStreamGetSize)) return answer(static_cast<IStreamGetSize*>(this), object);
  if (sameGuid(iid, IID_IStreamGetProps)) return answer(static_cast<IStreamGetProps*>(this), object);
  if (sameGuid(iid, IID_IStreamGetProps2)) return answer(static_cast<IStreamGetProps2*>(this), object);
  return E_NOINTERFACE;
}

HRESULT CInFileStream::Read(void* data, UINT32 size, UINT32* processedSize) {
  DWORD read = 0;
  // A request above kChunkSize gets a short read, with the true count in processedSize, which is
  // set even when ReadFile fails.
  BOOL ok = ReadFile(file_.get(), data, std::min(size, kChunkSize), &read, nullptr);
  if (processedSize != nullptr) *processedSize = read;
  return ok ? S_OK : hresultFromLastError();
}

HRESULT CInFileStream::Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) {
  return file_.seek(offset, seekOrigin, newPosition);
}

HRESULT CInFileStream::GetSize(UINT64* size) {
  DWORD high = 0;
  DWORD low = GetFileSize(file_.get(), &high);
  // INVALID_FILE_SIZE is also a valid low word of a large file, so only a set last error means
  // failure.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return hresultFromLastError();
  *size = (static_cast<UINT64>(high) << 32) | low;
  return S_OK;
}

HRESULT CInFileStream::GetProps(UINT64* size, FILETIME* cTime, FILETIME* aTime, FILETIME* mTime,
                                UINT32* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  // As an HRESULT: a bare platform number would read as success to the library.
  if (!GetFileInformationByHandle(file_.get(), &info)) return hresultFromLastError();
  if (size != nullptr) *size = (static_cast<UINT64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (cTime != nullptr) *cTime = info.ftCreationTime;
  if (aTime != nullptr) *aTime = info.ftLastAccessTime;
  if (mTime != nullptr) *mTime = info.ftLastWriteTime;
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return S_OK;
}

HRESULT CInFileStream::GetProps2(CStreamFileProps* props) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file_.get(), &info)) return hresultFromLastError();
  props->Size = (static_cast<UINT64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  props->VolID = info.dwVolumeSerialNumber;
  // The 64-bit file index fits in FileID_Low; FileID_High stays 0.
  props->FileID_Low = (static_cast<UINT64>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  props->FileID_High = 0;
  // Without supportHardLinks_ every file reports one link.
  props->NumLinks = supportHardLinks_ ? info.nNumberOfLinks : 1;
  props->Attrib = info.dwFileAttributes;
  props->CTime = info.ftCreationTime;
  props->ATime = info.ftLastAccessTime;
  props->MTime = info.ftLastWriteTime;
  return S_OK;
}

HRESULT COutFileStream::QueryInterface(const GUID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (sameGuid(iid, IID_IUnknown) || sameGuid(iid, IID_IOutStream)) {
    return answer(static_cast<IOutStream*>(this), object);
  }
  return E_NOINTERFACE;
}

HRESULT COutFileStream::Write(const void* data, UINT32 size, UINT32* processedSize) {
  if (processedSize != nullptr) *processedSize = 0;
  // A set stop flag ends the write with E_ABORT before any byte moves.
  if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) return E_ABORT;
  // The room left is sizeLimit_ minus processedSize_, floored at 0 so it cannot wrap; e.g. limit
  // 100, 90 written, 20 asked gives room 10, so the call fails with overLimit_ set and nothing
  // written.
  if (size > sizeLimit_ - std::min(processedSize_, sizeLimit_)) {
    overLimit_ = true;
    return E_FAIL;
  }
  auto bytes = static_cast<const char*>(data);
  UINT32 written = 0;
  HRESULT result = S_OK;
  // Loops until all bytes are out, WriteFile fails, or a call moves nothing.
  while (written < size) {
    DWORD done = 0;
    BOOL ok = WriteFile(file_.get(), bytes + written, std::min(size - written, kChunkSize), &done, nullptr);
    written += done;
    if (!ok) {
      result = hresultFromLastError();
      break;
    }
    // A successful write of zero bytes ends the loop so it cannot spin; the call then returns S_OK
    // with a short count.
    if (done == 0) break;
  }
  // Bytes written before a failure still count toward the total and the limit.
  processedSize_ += written;
  if (processedSize != nullptr) *processedSize = written;
  // The observer gets the cumulative total, not this call's count.
  if (observer_ && written != 0) observer_(processedSize_);
  return result;
}

HRESULT COutFileStream::Seek(INT64 offset, UINT32 seekOrigin, UINT64* newPosition) {
  return file_.seek(offset, seekOrigin, newPosition);
}

// Truncates or extends at newSize, then returns to the position the stream had; any failing step
// gives E_FAIL.
HRESULT COutFileStream::SetSize(UINT64 newSize) {
  UINT64 position = 0;
  if (file_.seek(0, FILE_CURRENT, &position) != S_OK) return E_FAIL;
  if (file_.seek(static_cast<INT64>(newSize), FILE_BEGIN, nullptr) != S_OK) return E_FAIL;
  if (!SetEndOfFile(file_.get())) return E_FAIL;
  if (file_.seek(static_cast<INT64>(position), FILE_BEGIN, nullptr) != S_OK) return E_FAIL;
  return S_OK;
}

HRESULT COutFileStream::close() { return file_.close() ? S_OK : hresultFromLastError(); }

bool COutFileStream::setModificationTime(const FILETIME& time) {
  // The null pointers leave the creation and access times as they are.
  return SetFileTime(file_.get(), nullptr, nullptr, &time) != FALSE;
}

}  // namespace archive
