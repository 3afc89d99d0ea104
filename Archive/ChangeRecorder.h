// What an extraction is about to change on disk, told before each change so that a caller can
// record it (and undo it later). Called from whichever thread runs the extraction; an
// implementation shared by several extractions at once must lock itself.
#pragma once

#include <string>

namespace archive {

class ChangeRecorder {
 public:
  virtual ~ChangeRecorder() = default;

  // A directory is about to be created where nothing is. False stops the extraction.
  virtual bool directoryCreating(const std::wstring& path) = 0;
  // A file is about to be created where nothing is. False stops the extraction.
  virtual bool fileCreating(const std::wstring& path) = 0;
  // A file exists where an item goes. The recorder takes it out of the way (and keeps it until
  // the caller decides); true when the place is free afterwards. False stops the extraction.
  virtual bool fileReplacing(const std::wstring& path) = 0;
  // Why the last call answered false, for the failure message.
  virtual std::wstring lastFailure() const = 0;
};

}  // namespace archive
