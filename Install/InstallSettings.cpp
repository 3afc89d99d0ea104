/*
 * Keeps one process-wide settings record, seeded with the default folder (the product folder under
 * the platform's program folder), plus thin UTF-8 wrappers over Qt directory checks.
 */
#include "Install/InstallSettings.h"

#include <QDir>
#include <QString>

#include "Framework/InstallContract.h"
#include "Platform/Paths.h"

std::string DefaultInstallDir() {
  return platform::ProgramFilesDirectory() + platform::kPathSeparator + product::kProductFolderName;
}

InstallSettings& GetInstallSettings() {
  // The lambda runs once, on first call, with thread-safe static initialisation; the record is
  // never deleted.
  static InstallSettings* settings = [] {
    auto* created = new InstallSettings;
    created->installDir = DefaultInstallDir();
    return created;
  }();
  return *settings;
}

bool DirectoryExists(const std::string& path) {
  return QDir(QString()).exists(QString::fromStdString(path));
}

bool MakeDirectory(const std::string& path) {
  return QDir(QString()).mkdir(QString::fromStdString(path));
}
