/*
 * Wraps one platform file handle: each open first releases any handle still held, then creates the
 * file with other openers allowed only to read, and seek passes the codec library's origin numbers
 * straight to SetFilePointer.
 */
#include "Archive/FileHandle.h"

#include "Archive/FileSystem.h"

namespace archive {

bool FileHandle::open(const std::wstring& path, DWORD access, DWORD creationDisposition) {
  // A handle that will not close stays held and the path is never opened.
  if (!close()) return false;
  handle_ = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, creationDisposition,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  return isOpen();
}

bool FileHandle::openForReading(const std::wstring& path) {
  return open(path, GENERIC_READ, OPEN_EXISTING);
}

bool FileHandle::openForWriting(const std::wstring& path, DWORD creationDisposition) {
  return open(path, GENERIC_WRITE, creationDisposition);
}

bool FileHandle::close() {
  if (!isOpen()) return true;
  if (!CloseHandle(handle_)) return false;
  // Resetting to INVALID_HANDLE_VALUE makes isOpen false, so the destructor's close does nothing.
  handle_ = INVALID_HANDLE_VALUE;
  return true;
}

HRESULT FileHandle::seek(INT64 offset, UINT32 origin, UINT64* newPosition) {
  if (origin > 2) return STG_E_INVALIDFUNCTION;
  // The offset is split into 32-bit halves, e.g. 0x100000010 gives high 1 and low 0x10.
  LONG high = static_cast<LONG>(static_cast<UINT64>(offset) >> 32);
  DWORD low = SetFilePointer(handle_, static_cast<LONG>(static_cast<DWORD>(offset)), &high, origin);
  // A low half equal to INVALID_SET_FILE_POINTER can be a real position, so only a set last error
  // counts as failure.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return hresultFromLastError();
  if (newPosition != nullptr) {
    *newPosition = (static_cast<UINT64>(static_cast<DWORD>(high)) << 32) | low;
  }
  return S_OK;
}

}  // namespace archive
