/*
 * Answers the codec library's questions while it opens an archive. GetProperty describes the
 * archive file held in archiveFile_, GetStream opens that file or a file beside it as an input
 * stream, and the password request goes to providePassword with the handler. SetSubArchiveName
 * switches to sub-archive mode, and nothing shown switches it back: from then on GetStream answers
 * S_FALSE and GetProperty gives only kpidName. Progress calls are accepted and ignored.
 */
#include "Archive/OpenCallback.h"

#include "Archive/CInFileStream.h"
#include "Archive/CodecPtr.h"
#include "Archive/PropVariant.h"
#include "Platform/Paths.h"

namespace archive {

OpenCallback::OpenCallback(const ArchiveHandler& handler, const std::wstring& archivePath)
    : handler_(handler), archiveFile_(archivePath) {}

OpenCallback::~OpenCallback() = default;

HRESULT OpenCallback::QueryInterface(const GUID& iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // IUnknown is answered through the volume-callback base, so each request for IUnknown yields the
  // same pointer.
  if (sameGuid(iid, IID_IUnknown) || sameGuid(iid, IID_IArchiveOpenVolumeCallback)) {
    return answer(static_cast<IArchiveOpenVolumeCallback*>(this), object);
  }
  if (sameGuid(iid, IID_IArchiveOpenSetSubArchiveName)) {
    return answer(static_cast<IArchiveOpenSetSubArchiveName*>(this), object);
  }
  if (sameGuid(iid, IID_ICryptoGetTextPassword)) {
    return answer(static_cast<ICryptoGetTextPassword*>(this), object);
  }
  return E_NOINTERFACE;
}

HRESULT OpenCallback::SetTotal(const UINT64*, const UINT64*) { return S_OK; }

HRESULT OpenCallback::SetCompleted(const UINT64*, const UINT64*) { return S_OK; }

HRESULT OpenCallback::GetProperty(PROPID propID, PROPVARIANT* value) {
  return guarded([&] {
    PropVariant property;
    // In sub-archive mode every property except the name comes back empty (VT_EMPTY), as an
    // unlisted property does in the other mode.
    if (subArchiveMode_) {
      if (propID == kpidName) property = subArchiveName_;
    } else {
      switch (propID) {
        case kpidName: property = archiveFile_.name(); break;
        case kpidIsDir: property = archiveFile_.isDirectory(); break;
        case kpidSize: property = archiveFile_.size(); break;
        case kpidAttrib: property = archiveFile_.attributes(); break;
        case kpidCTime: property = archiveFile_.creationTime(); break;
        case kpidATime: property = archiveFile_.lastAccessTime(); break;
        case kpidMTime: property = archiveFile_.lastWriteTime(); break;
        default: break;
      }
    }
    // detach frees any BSTR the caller's variant held before moving the value in, so the caller
    // gets an empty variant when no case matched.
    property.detach(value);
    return S_OK;
  });
}

HRESULT OpenCallback::GetStream(const wchar_t* name, IInStream** inStream) {
  return guarded([&]() -> HRESULT {
    *inStream = nullptr;
    // S_FALSE reports that no stream is available without being an error code.
    if (subArchiveMode_ || archiveFile_.isDirectory()) return S_FALSE;
    std::wstring streamPath = archiveFile_.path();
    // A null name asks for the archive itself; otherwise the name is taken as a file in the
    // archive's folder, joined to that folder with the platform separator, e.g. folder part "d"
    // and name "x.002" give "d", separator, "x.002".
    if (name != nullptr) {
      size_t separator = findLastSeparator(streamPath);
      // Beside an archive given without a folder means the current folder, not the root.
      streamPath = separator == std::wstring::npos
                       ? std::wstring(name)
                       : streamPath.substr(0, separator) + platform::kWidePathSeparator + name;
      DWORD attributes = GetFileAttributesW(streamPath.c_str());
      // A missing sibling, or one that is a folder, is reported as absent rather than as an error.
      if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return S_FALSE;
    }
    CodecPtr<CInFileStream> stream = CodecPtr<CInFileStream>::share(new CInFileStream);
    // A failure must read as one: a bare platform number would pass for success.
    if (!stream->open(streamPath)) return hresultFromLastError();
    *inStream = stream.detach();
    return S_OK;
  });
}

HRESULT OpenCallback::SetSubArchiveName(const wchar_t* name) {
  return guarded([&] {
    subArchiveMode_ = true;
    // A null name is stored as empty, so kpidName still yields a string.
    subArchiveName_ = name != nullptr ? name : L"";
    return S_OK;
  });
}

HRESULT OpenCallback::CryptoGetTextPassword(BSTR* password) {
  return providePassword(handler_, password, E_ABORT);
}

}  // namespace archive
