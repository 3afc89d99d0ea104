#include "Install/InstallFailure.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "Framework/InstallContract.h"
#include "Platform/Paths.h"

namespace fs = std::filesystem;

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The HRESULT of "... (error code: -2147467259)"; 0 when there is none.
uint32_t ErrorCode(const std::string& message) {
  const std::string marker = "(error code: ";
  const std::string::size_type at = message.rfind(marker);
  if (at == std::string::npos) return 0;
  return static_cast<uint32_t>(std::strtoll(message.c_str() + at + marker.size(), nullptr, 10));
}

// "error 126" of "Cannot load 7-zip library (error 126)"; empty when there is none.
std::string PlainError(const std::string& message) {
  const std::string::size_type at = message.rfind("(error ");
  if (at == std::string::npos || Contains(message, "(error code: ")) return std::string();
  const std::string::size_type end = message.find(')', at);
  return message.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

std::string Hex(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08" PRIX32, code);
  return text;
}

// "<path> (<reason>)", leaving out what is empty.
std::string Detail(const std::string& path, const std::string& reason) {
  if (reason.empty()) return path;
  if (path.empty()) return reason;
  return path + " (" + reason + ")";
}

std::string ItemPath(const FailureContext& context) {
  if (context.currentItem.empty()) return context.installDir;
  // Items name their folders with '/'; the user reads the path in the system's own separators.
  std::string item = context.currentItem;
  std::replace(item.begin(), item.end(), '/', platform::kPathSeparator);
  return context.installDir + platform::kPathSeparator + item;
}

bool Exists(const std::string& utf8) {
  std::error_code error;
  return fs::exists(fs::u8path(utf8), error);
}

// The nearest existing folder at or above `path`.
fs::path ExistingFolder(const std::string& utf8) {
  std::error_code error;
  fs::path folder = fs::u8path(utf8);
  while (!folder.empty() && !fs::is_directory(folder, error)) {
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  return folder;
}

// Whether the folder's mode lets anyone write in it. Read from its attributes, never by writing a
// probe: after a rollback nothing may change, not even a folder's time.
bool WritableFolder(const fs::path& folder) {
  std::error_code error;
  const fs::perms mode = fs::status(folder, error).permissions();
  if (error) return true;
  return (mode & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) !=
         fs::perms::none;
}

bool DiskIsFull(const fs::path& folder) {
  std::error_code error;
  const fs::space_info space = fs::space(folder, error);
  return !error && space.available < 64 * 1024;
}

// Windows error numbers inside an HRESULT of facility WIN32 (0x8007xxxx).
constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kSharingViolation = 32;
constexpr uint32_t kLockViolation = 33;
constexpr uint32_t kHandleDiskFull = 39;
constexpr uint32_t kDiskFull = 112;

const char* KeyOfSystemError(uint32_t code) {
  if ((code & 0xFFFF0000u) != 0x80070000u) return nullptr;
  switch (code & 0xFFFFu) {
    case kAccessDenied: return kNoPermissionKey;
    case kSharingViolation:
    case kLockViolation: return kFileInUseKey;
    case kHandleDiskFull:
    case kDiskFull: return kDiskFullKey;
    default: return nullptr;
  }
}

}  // namespace

FailureReport DescribeFailure(const std::string& message, const FailureContext& context) {
  const uint32_t code = ErrorCode(message);
  const std::string codeText = code != 0 ? Hex(code) : std::string();

  if (StartsWith(message, "Cannot load 7-zip library") ||
      StartsWith(message, "Cannot get CreateObject") ||
      StartsWith(message, "Cannot get class object")) {
    return {kCodecMissingKey, Detail(context.codecLibrary, PlainError(message))};
  }
  if (StartsWith(message, "Cannot open archive file")) {
    return {Exists(context.packagePath) ? kPackageDamagedKey : kPackageMissingKey,
            context.packagePath};
  }
  if (StartsWith(message, "Cannot open archive") || StartsWith(message, "Could not retrieve") ||
      StartsWith(message, "Some index") || StartsWith(message, "Refusing item outside") ||
      StartsWith(message, "Property") || StartsWith(message, "PropVariant")) {
    return {kPackageDamagedKey, context.packagePath};
  }
  if (StartsWith(message, "Cancelled")) return {kCancelledKey, std::string()};
  // Refused before unpacking: "Not enough free space: <needed> needed, <free> free in <folder>".
  if (StartsWith(message, "Not enough free space: ")) {
    const std::string sizes = message.substr(23, message.rfind(" in ") - 23);
    return {kDiskFullKey, Detail(context.installDir, sizes)};
  }
  if (StartsWith(message, "Zaza Zivezuva is running")) return {kRunningKey, std::string()};
  // "Refusing to write through a link: <link> (error code: ...)": a link that was in the folder
  // before lies on an item's path; the detail is the link.
  if (StartsWith(message, "Refusing to write through a link: ")) {
    const std::string::size_type start = 34;
    const std::string::size_type end = message.rfind(" (error code:");
    return {kLinkInFolderKey,
            message.substr(start, end == std::string::npos || end < start ? std::string::npos : end - start)};
  }

  // The installation's own steps, in the journal's and the record's words: the sentence says
  // what happened, the detail names the registry value or the journal.
  const std::string record = "Cannot write the installation record (registry value ";
  if (StartsWith(message, record.c_str())) {
    const std::string name = message.substr(record.size(), message.find(')', record.size()) -
                                                               record.size());
    return {kRecordNotWrittenKey, product::kRecordKeyPath + "\\" + name};
  }
  const std::string pending = "An interrupted installation is still recorded in ";
  if (StartsWith(message, pending.c_str())) {
    return {kInterruptedPendingKey, message.substr(pending.size())};
  }

  // A failure while an item was unpacked.
  const std::string item = ItemPath(context);
  if (StartsWith(message, "Item writes more than it declares")) {
    return {kItemDamagedKey, Detail(item, codeText)};
  }
  if (StartsWith(message, "CRC Failed") || StartsWith(message, "Data Error") ||
      StartsWith(message, "Unsupported Method") || StartsWith(message, "Unknown Error")) {
    const std::string reason = message.substr(0, message.find(" (error code:"));
    return {kItemDamagedKey, Detail(item, codeText.empty() ? reason : reason + ", " + codeText)};
  }
  if (const char* key = KeyOfSystemError(code)) return {key, Detail(item, codeText)};

  // The message does not say why a file could not be made: the folder does.
  const bool makingAFile = Contains(message, "output file") || Contains(message, "Cannot create");
  const fs::path folder = makingAFile ? ExistingFolder(item) : fs::path();
  if (!folder.empty()) {
    if (!WritableFolder(folder)) return {kNoPermissionKey, Detail(folder.u8string(), codeText)};
    if (DiskIsFull(folder)) return {kDiskFullKey, Detail(folder.u8string(), codeText)};
    if (Contains(message, "output file") && Exists(item)) {
      return {kFileInUseKey, Detail(item, codeText)};
    }
  }
  return {kUnknownFailureKey, message};
}
