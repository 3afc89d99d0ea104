#include "Install/InstallTransaction.h"

#include <QDir>
#include <QStandardPaths>
#include <QString>

#include <system_error>

#include "Framework/InstallContract.h"
#include "Install/InstallJournal.h"
#include "Install/InstallSettings.h"
#include "Install/RegistryValues.h"
#include "Uninstall/Removal.h"

namespace fs = std::filesystem;

namespace {

const char* const kProductFolder = product::kProductFolderName;
const char* const kListName = product::kUninstallListName;

fs::path FromUtf8(const std::string& path) { return fs::u8path(path); }

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

fs::path PendingInstallPointer() {
  QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return FromUtf8(data.toStdString()) / kProductFolder / "install-pending";
}

bool RecoverInterruptedInstall(std::vector<std::string>& lines) {
  bool ok = InstallJournal::recoverFromPointer(PendingInstallPointer(), &lines) !=
            InstallJournal::Recovery::Failed;
  std::string recorded;
  ReadRegistryValue(product::kRecordKeyPath, product::kInstallDirValue, recorded);
  for (const std::string& dir : {DefaultInstallDir(), recorded}) {
    if (dir.empty()) continue;
    if (InstallJournal::recover(FromUtf8(dir), &lines) == InstallJournal::Recovery::Failed) {
      ok = false;
    }
  }
  return ok;
}

std::string AbsoluteInstallDir(const std::string& chosen) {
  if (IsBlank(chosen)) return std::string();
  // Relative to the installer's working folder would be a surprise, and the shortcuts would
  // point nowhere: a relative choice is taken from the user's home folder.
  QString path = QString::fromStdString(chosen).trimmed();
  if (QDir::isRelativePath(path)) path = QDir::home().absoluteFilePath(path);
  return QDir::toNativeSeparators(QDir::cleanPath(path)).toStdString();
}

std::string FinalInstallDir(const std::string& chosen) {
  std::string dir = AbsoluteInstallDir(chosen);
  if (dir.empty()) return dir;
  // Each level is checked, so that the result is where the files really go (and the same when
  // it is chosen again); the path's length ends the walk where the file system does.
  std::error_code error;
  for (fs::path native = FromUtf8(dir);
       fs::is_directory(native, error) && !fs::is_empty(native, error) &&
       !IsOurInstallation(native.u8string()) && !InstallJournal::isPending(native);
       native /= kProductFolder) {
    dir = (native / kProductFolder).u8string();
  }
  return dir;
}

bool IsOurInstallation(const std::string& dir) {
  std::error_code error;
  return fs::is_regular_file(FromUtf8(dir) / kListName, error);
}

bool RemovePreviousInstallation(const std::string& previousDir,
                                const std::vector<std::string>& links,
                                std::vector<std::string>& lines) {
  std::error_code error;
  const fs::path dir = FromUtf8(previousDir);
  if (!fs::is_directory(dir, error)) {
    lines.push_back("The previous installation folder " + previousDir + " is gone: forgotten");
    return true;
  }
  if (!IsOurInstallation(previousDir)) {
    lines.push_back("No installation of ours in " + previousDir + ": left as it is");
    return true;
  }
  if (!RemoveListedContent(previousDir)) {
    lines.push_back("The previous installation in " + previousDir + " could not be removed");
    return false;
  }
  fs::remove(dir / kListName, error);
  // The uninstaller's own file, which it has deleted once it ended.
  fs::remove(dir / product::kUninstallerFileName, error);
  fs::remove(dir, error);  // only when nothing else is left in it
  for (const std::string& link : links) {
    fs::path path = FromUtf8(link);
    if (!fs::is_symlink(fs::symlink_status(path, error))) continue;
    fs::path target = fs::read_symlink(path, error);
    auto relative = target.lexically_relative(dir);
    if (!relative.empty() && *relative.begin() != "..") fs::remove(path, error);
  }
  lines.push_back("Removed the previous installation in " + previousDir);
  return true;
}
