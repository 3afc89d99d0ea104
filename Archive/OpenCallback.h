// Called by the codec library while it opens an archive: describes the archive file, opens
// sibling volumes and supplies the password.
#pragma once

#include "Archive/CMyUnknownImp.h"
#include "Archive/Callback.h"
#include "Archive/CodecInterfaces.h"
#include "Archive/FileSystem.h"

#include <string>

namespace archive {

class OpenCallback : public IArchiveOpenCallback,
                     public IArchiveOpenVolumeCallback,
                     public IArchiveOpenSetSubArchiveName,
                     public ICryptoGetTextPassword,
                     public CMyUnknownImp,
                     public Callback {
 public:
  // Raises ArchiveException "Invalid path '<path>'!" when the archive file is not there.
  OpenCallback(const ArchiveHandler& handler, const std::wstring& archivePath);

  HRESULT STDMETHODCALLTYPE QueryInterface(const GUID& iid, void** object) override;
  ARCHIVE_UNKNOWN_IMP

  HRESULT STDMETHODCALLTYPE SetTotal(const UINT64* files, const UINT64* bytes) override;
  HRESULT STDMETHODCALLTYPE SetCompleted(const UINT64* files, const UINT64* bytes) override;
  ~OpenCallback() override;

  HRESULT STDMETHODCALLTYPE GetProperty(PROPID propID, PROPVARIANT* value) override;
  HRESULT STDMETHODCALLTYPE GetStream(const wchar_t* name, IInStream** inStream) override;

  HRESULT STDMETHODCALLTYPE SetSubArchiveName(const wchar_t* name) override;

  HRESULT STDMETHODCALLTYPE CryptoGetTextPassword(BSTR* password) override;

 private:
  const ArchiveHandler& handler_;
  bool subArchiveMode_ = false;
  std::wstring subArchiveName_;
  ArchiveFileEntry archiveFile_;
};

}  // namespace archive
