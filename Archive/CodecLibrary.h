// The 7-Zip codec library, loaded at run time.
#pragma once

#include "Archive/CodecInterfaces.h"

#include <string>

namespace archive {

class CodecLibrary {
 public:
  // A bare name is looked for in the program's folder, then the system's; never in the current
  // directory or along PATH. Raises ArchiveException when the module or its entry is missing.
  explicit CodecLibrary(const std::wstring& path);
  CodecLibrary(const CodecLibrary&) = delete;
  CodecLibrary& operator=(const CodecLibrary&) = delete;
  virtual ~CodecLibrary();

  // Raises "Cannot get class object" unless the library answers S_OK.
  void createObject(const GUID& classId, const GUID& interfaceId, void** object) const;

 private:
  HMODULE module_ = nullptr;
  CreateObjectFunction createObject_ = nullptr;
};

}  // namespace archive
