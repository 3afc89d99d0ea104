/*
 * Opens an archive, checks any requested indices, then runs one library Extract call through an
 * ExtractCallback. The callback's session collects failures, and an exception carries its text
 * when the library or the session reports a failure. The session is finished only on success.
 */
#include "Archive/ArchiveExtractor.h"

#include "Archive/ArchiveException.h"
#include "Archive/CodecPtr.h"
#include "Archive/ExtractCallback.h"

namespace archive {

ArchiveExtractor::ArchiveExtractor(const CodecLibrary& library, const ArchiveFormat& format)
    : ArchiveOpener(library, format) {}

void ArchiveExtractor::extract(const std::wstring& archivePath, const std::wstring& outDir) const {
  extractItems(archivePath, outDir, {});
}

void ArchiveExtractor::extractItems(const std::wstring& archivePath, const std::wstring& outDir,
                                    const std::vector<uint32_t>& indices) const {
  CodecPtr<IInArchive> archive(openInArchive(archivePath));
  UINT32 count = 0;
  archive->GetNumberOfItems(&count);
  for (uint32_t index : indices) {
    // Checked before extracting, so a bad index raises without any file being written.
    if (index >= count) throw ArchiveException("Some index is not valid");
  }
  // Released before the archive, also when raising.
  CodecPtr<ExtractCallback> callback =
      CodecPtr<ExtractCallback>::share(new ExtractCallback(*this, archive.get(), archivePath, outDir));
  const bool all = indices.empty();
  // A null list with a count of 0xFFFFFFFF asks the library for every item; test mode 0 means a
  // real extraction.
  HRESULT result = archive->Extract(all ? nullptr : indices.data(),
                                    all ? 0xFFFFFFFFu : static_cast<UINT32>(indices.size()), 0,
                                    callback.get());
  // Given to the callback before the check, because the raised message is built from the
  // callback's session.
  callback->noteExtractResult(result);
  if (result != S_OK || callback->session().failed()) throw ArchiveException(callback->session().failureText());
  callback->session().finish();
}

}  // namespace archive
