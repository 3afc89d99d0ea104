// The user's install choices, shared by both windows, the install sequence and the post-install
// step.
#pragma once

#include <atomic>
#include <string>

struct InstallSettings {
  // Written by the desk-icon toggles on the GUI thread, read by the install worker: atomic.
  std::atomic<bool> createDesktopIcon{true};
  // UTF-8. Written on the GUI thread before the worker starts, only read afterwards.
  std::string installDir;
};

// The product folder under the platform's program folder: "c:\Program Files (x86)\Zaza Zivezuva"
// on Windows, "<home>/Zaza Zivezuva" elsewhere.
std::string DefaultInstallDir();

// The one record; created on first use with the defaults, never released.
InstallSettings& GetInstallSettings();

// Both take UTF-8 paths. MakeDirectory creates the last level only.
bool DirectoryExists(const std::string& path);
bool MakeDirectory(const std::string& path);
