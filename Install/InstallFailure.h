// What the user is told when an installation fails. The archive layer's messages keep their own
// (English) text, which goes to the log; the installer maps each one to a sentence of the
// language table and a detail line: the file concerned, in correct characters, and the code.
#pragma once

#include <string>

// What the installer knows about the failed installation, every path UTF-8.
struct FailureContext {
  std::string packagePath;   // the product package
  std::string installDir;    // the chosen folder
  std::string currentItem;   // the package item being unpacked, relative; empty when none
  std::string codecLibrary;  // where the codec library was looked for
};

struct FailureReport {
  std::string key;     // key of the sentence in the language table, e.g. "error_disk_full"
  std::string detail;  // path and code, no sentence; may be empty
};

// Language-table keys of the failures a user can meet.
constexpr const char* kCodecMissingKey = "error_codec_missing";
constexpr const char* kPackageMissingKey = "error_package_missing";
constexpr const char* kPackageDamagedKey = "error_package_damaged";
constexpr const char* kItemDamagedKey = "error_item_damaged";
constexpr const char* kDiskFullKey = "error_disk_full";
constexpr const char* kNoPermissionKey = "error_no_permission";
constexpr const char* kFileInUseKey = "error_file_in_use";
constexpr const char* kLinkInFolderKey = "error_link_in_folder";
constexpr const char* kRecordNotWrittenKey = "error_record_not_written";
constexpr const char* kInterruptedPendingKey = "error_interrupted_pending";
constexpr const char* kCancelledKey = "error_cancelled";
constexpr const char* kRunningKey = "error_running";
constexpr const char* kUnknownFailureKey = "error_unknown";

// Maps a message of the archive layer (or of the installation journal) to its report. Where the
// message alone cannot tell (an output file that could not be opened), the folder is examined.
FailureReport DescribeFailure(const std::string& message, const FailureContext& context);
