// The install sequence: from the user's choice to the running product.
#include "Install/InstallSequence.h"

#include <exception>
#include <utility>

#include "Framework/InstallContract.h"
#include "Framework/StdoutLine.h"
#include "Install/InstallSettings.h"
#include "Install/RegistryValues.h"
#include "Platform/Windows.h"

namespace {

// Standard-output lines, GBK.
// "之前安装过:" (installed before:)
const char kInstalledBeforeLine[] = "\xD6\xAE\xC7\xB0\xB0\xB2\xD7\xB0\xB9\xFD:";
// "文件夹不存在" (folder does not exist)
const char kFolderMissingLine[] = "\xCE\xC4\xBC\xFE\xBC\xD0\xB2\xBB\xB4\xE6\xD4\xDA";
// "创建快捷方式" (create shortcuts)
const char kCreateShortcutsLine[] = "\xB4\xB4\xBD\xA8\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD";
// "需要创建快捷方式:" (shortcut needed:)
const char kShortcutNeededLine[] = "\xD0\xE8\xD2\xAA\xB4\xB4\xBD\xA8\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD:";
// "不需要创建快捷方式:" (no shortcut needed:)
const char kNoShortcutLine[] =
    "\xB2\xBB\xD0\xE8\xD2\xAA\xB4\xB4\xBD\xA8\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD:";
// "创建的快捷方式:" (created shortcut:)
const char kCreatedShortcutLine[] = "\xB4\xB4\xBD\xA8\xB5\xC4\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD:";

// Set by the first ratio of exactly 1.0: the post-install step runs once per process.
bool installCompleted = false;

std::string InDir(const std::string& dir, const char* name) {
  return dir + platform::kPathSeparator + name;
}

}  // namespace

void InstallSequence::Prepare() {
  InstallSettings& settings = GetInstallSettings();
  std::string previous;
  if (ReadRegistryValue(product::kRecordKeyPath, product::kInstallDirValue, previous)) {
    PrintLine(kInstalledBeforeLine + previous);
    settings.installDir = previous;
  }
}

ZlibHelper* InstallSequence::Start(const std::string& dir, std::function<void(double)> progress,
                                   std::string& failure) {
  failure.clear();
  if (!DirectoryExists(dir)) {
    PrintLine(kFolderMissingLine);
    MakeDirectory(dir);
  }
  GetInstallSettings().installDir = dir;

  std::unique_ptr<ZlibHelper> helper;
  try {
    helper = std::make_unique<ZlibHelper>(product::kPackagePath, dir);
  } catch (const std::exception& error) {
    PrintLine(std::string("exception:") + error.what());
    failure = error.what();
    return nullptr;
  }
  helper->progressListener = std::move(progress);
  unpacker = std::move(helper);
  return unpacker.get();
}

std::string InstallSequence::Unpack(ZlibHelper& helper) {
  std::string failure;
  try {
    helper.unzip();
  } catch (const std::exception& error) {
    failure = error.what();
    PrintLine("exception:" + failure);
  } catch (...) {
    failure = "unknown error";
    PrintLine("exception:" + failure);
  }
  return failure;
}

bool InstallSequence::ReachedEnd(double ratio) {
  if (ratio != 1.0) return false;
  PrintLine(kCreateShortcutsLine);
  if (installCompleted) return false;
  installCompleted = true;
  return true;
}

void InstallSequence::Complete() {
  const InstallSettings& settings = GetInstallSettings();
  const std::string installDir = settings.installDir;
  const std::string exe = InDir(installDir, product::kProgramFileName);
  const std::string& key = product::kRecordKeyPath;
  std::string desktopLink;
  std::string startLink;
  std::string uninstallLink;

  if (settings.createDesktopIcon) {
    PrintLine(kShortcutNeededLine);
    CreateDesktopShortcut(exe, desktopLink);
    WriteRegistryValue(key, product::kDesktopLinkValue, desktopLink);
  } else {
    PrintLine(kNoShortcutLine);
  }
  const std::string uninstaller = InDir(installDir, product::kUninstallerFileName);
  CreateStartMenuShortcut(exe, product::kProductLinkName, startLink);
  CreateStartMenuShortcut(uninstaller, product::kUninstallLinkName, uninstallLink);
  PrintLine(std::string(kCreatedShortcutLine) + "Desktop:" + desktopLink);
  PrintLine(std::string(kCreatedShortcutLine) + "start:" + startLink);
  PrintLine(std::string(kCreatedShortcutLine) + "uninstall:" + uninstallLink);
  WriteRegistryValue(key, product::kInstallDirValue, installDir);
  WriteRegistryValue(key, product::kStartMenuLinkValue, startLink);
  LaunchProduct(exe, installDir);
}
