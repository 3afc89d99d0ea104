/*
 * Stores the codec library reference and the password that the open and extract callbacks later
 * read.
 */
#include "Archive/ArchiveHandler.h"

namespace archive {

ArchiveHandler::ArchiveHandler(const CodecLibrary& library) : library_(library) {}

ArchiveHandler::~ArchiveHandler() = default;

void ArchiveHandler::setPassword(const std::wstring& password) { password_ = password; }

}  // namespace archive
