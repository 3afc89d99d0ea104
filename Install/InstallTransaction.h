// What makes an installation all or nothing around the unpacking: where an interrupted one is
// found again, which folder the files finally go to, and the removal of the previous copy when
// the installation moves.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The per-user pointer file that names the target of a running installation.
std::filesystem::path PendingInstallPointer();

// Rolls back an installation a killed or crashed run left behind (through the pointer, the
// default folder and the recorded "InstallDir"). One line per step for the log; false when a
// rollback could not be finished.
bool RecoverInterruptedInstall(std::vector<std::string>& lines);

// The chosen folder made absolute (a relative one is taken from the home folder) and cleaned,
// in native separators (UTF-8). Empty for a blank choice.
std::string AbsoluteInstallDir(const std::string& chosen);

// The chosen folder as the installation uses it (UTF-8): made absolute, and a folder that exists,
// is not empty and holds no installation of ours gets a "Zaza Zivezuva" folder inside it, so
// that the user's own files never mix with the product's (again, should that folder also be one
// of the user's own). Empty for a blank choice.
std::string FinalInstallDir(const std::string& chosen);

// True when `dir` holds an installation of ours ("Uninstall.xml").
bool IsOurInstallation(const std::string& dir);

// Removes the installation in `previousDir` as the uninstaller would: what its "Uninstall.xml"
// lists, the list itself, the folder when empty, and the given links when they point into it.
// A folder that no longer exists is simply forgotten. Lines for the log go to `lines`.
bool RemovePreviousInstallation(const std::string& previousDir,
                                const std::vector<std::string>& links,
                                std::vector<std::string>& lines);
