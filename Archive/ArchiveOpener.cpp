#include "Archive/ArchiveOpener.h"

#include "Archive/ArchiveException.h"
#include "Archive/CInFileStream.h"
#include "Archive/CodecLibrary.h"
#include "Archive/CodecPtr.h"
#include "Archive/OpenCallback.h"
#include "Archive/PropVariant.h"

namespace archive {

ArchiveOpener::ArchiveOpener(const CodecLibrary& library, const ArchiveFormat& format)
    : ArchiveHandler(library), format_(format) {}

IInArchive* ArchiveOpener::openInArchive(const std::wstring& path) const {
  CodecPtr<IInArchive> archive;
  library().createObject(format_.classId(), IID_IInArchive, reinterpret_cast<void**>(archive.out()));

  CodecPtr<CInFileStream> stream = CodecPtr<CInFileStream>::share(new CInFileStream);
  if (!stream->open(path)) throw ArchiveException(L"Cannot open archive file '" + path + L"'");

  CodecPtr<OpenCallback> callback = CodecPtr<OpenCallback>::share(new OpenCallback(*this, path));
  if (archive->Open(stream.get(), nullptr, callback.get()) != S_OK) {
    throw ArchiveException(L"Cannot open archive '" + path + L"'");
  }
  // The library opens a damaged archive as far as it can read it (a cut one loses its last
  // items without any item failing); a package must not install half.
  PropVariant errorFlags;
  if (archive->GetArchiveProperty(kpidErrorFlags, &errorFlags) == S_OK && errorFlags.vt == VT_UI4 &&
      errorFlags.ulVal != 0) {
    throw ArchiveException(L"Cannot open archive '" + path + L"' (damaged)");
  }
  return archive.detach();
}

}  // namespace archive
