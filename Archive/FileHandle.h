// An open file as the two stream classes hold it.
#pragma once

#include "Platform/Windows.h"

#include <string>

namespace archive {

class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }

  // Each closes a handle left open first; a failing close fails the open.
  bool openForReading(const std::wstring& path);
  bool openForWriting(const std::wstring& path, DWORD creationDisposition);
  bool close();
  bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

  // The codec library's Seek: origin 0 begin, 1 current, 2 end.
  HRESULT seek(INT64 offset, UINT32 origin, UINT64* newPosition);

 private:
  bool open(const std::wstring& path, DWORD access, DWORD creationDisposition);
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace archive
