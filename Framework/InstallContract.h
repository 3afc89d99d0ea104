// What the installer leaves on the machine and the uninstaller, the package build, the tests and
// the benchmarks find again: the registry record, the shortcut names and the files every package
// carries. Installed machines hold these exact texts: never change one of them.
#pragma once

#include <string>

namespace product {

// The installation record: a key under HKEY_CURRENT_USER whose values are REG_SZ strings.
inline constexpr char kRecordHive[] = "HKEY_CURRENT_USER";
inline constexpr char kRecordKey[] = "Software\\Zaza Zivezuva";
// Hive first, as the installer's registry helpers take a key path.
inline const std::string kRecordKeyPath = std::string(kRecordHive) + "\\" + kRecordKey;
inline constexpr char kInstallDirValue[] = "InstallDir";
inline constexpr char kDesktopLinkValue[] = "DesktopLink";
inline constexpr char kStartMenuLinkValue[] = "StartMenuLink";

// Shortcuts: the product's on the desktop and in the start-menu folder, the uninstaller's
// beside it there.
inline constexpr char kProductLinkName[] = "ZazaZivezuva.lnk";
inline constexpr char kUninstallLinkName[] = "Uninstall.lnk";
inline constexpr char kStartMenuFolderName[] = "Zaza Zivezuva";

// In every package, at the top of the installation folder.
inline constexpr char kProgramFileName[] = "ZazaZivezuva.exe";
inline constexpr char kUninstallerFileName[] = "Uninstall.exe";
inline constexpr char kUninstallListName[] = "Uninstall.xml";

// The default installation folder's last level, below the platform's program folder.
inline constexpr char kProductFolderName[] = "Zaza Zivezuva";
// The package, relative to the installer's resource folder (Framework/ProgramFolder.h).
inline constexpr char kPackagePath[] = "Resources/Zaza Zivezuva.zip";

}  // namespace product
