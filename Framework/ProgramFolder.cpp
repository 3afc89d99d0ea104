/*
 * Finds the running program's folder from its module path and decides from it where resources are
 * read. ResourceRoot uses that folder only when it holds a Resources folder and otherwise gives
 * the empty prefix; ResourcePath and ResourceFolderForMessages are built on it.
 */
#include "Framework/ProgramFolder.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "Platform/Paths.h"
#include "Platform/TextConvert.h"
#include "Platform/Windows.h"

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& utf8) {
  std::error_code error;
  // The error_code overload does not throw; an error reads as "not a folder".
  return fs::is_directory(fs::u8path(utf8), error);
}

}  // namespace

std::string ProgramFolder() {
  // Long enough for the longest path either platform hands out.
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A length equal to the buffer size means the path was cut off, so it is treated as unknown.
  if (length == 0 || length >= buffer.size()) return std::string();
  std::wstring path(buffer.data(), length);
  const std::wstring::size_type slash = path.find_last_of(L"/\\");
  if (slash == std::wstring::npos) return std::string();
  // slash + 1 keeps the trailing separator.
  return platform::ToNarrow(path.substr(0, slash + 1));
}

std::string ResourceRoot() {
  const std::string folder = ProgramFolder();
  if (!folder.empty() && IsFolder(folder + "Resources")) return folder;
  return std::string();
}

std::string ResourcePath(const std::string& relative) { return ResourceRoot() + relative; }

std::string ResourceFolderForMessages() {
  const std::string root = ResourceRoot();
  if (!root.empty()) return root;
  std::error_code error;
  const fs::path current = fs::current_path(error);
  // When the working folder cannot be read, "." stands for it.
  return error ? std::string(".") : current.u8string() + platform::kPathSeparator;
}
