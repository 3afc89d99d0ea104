// The install sequence of the custom-install controller: from the user's choice to the running
// product.
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <iostream>

#include "Framework/ProgramFolder.h"
#include "Install/InstallSettings.h"
#include "Install/RegistryValues.h"
#include "Install/ZlibHelper.h"
#include "Platform/Windows.h"
#include "UI/Ctrl/CustomInstalWndViewCtrl.h"

namespace {

const char kRecordKey[] = "HKEY_CURRENT_USER\\Software\\Zaza Zivezuva";
const char kPackagePath[] = "Resources/Zaza Zivezuva.zip";
const char kProductName[] = "ZazaZivezuva.exe";
const char kUninstallerName[] = "Uninstall.exe";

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

void Say(const std::string& line) { std::cout << line << std::endl; }

std::string InDir(const std::string& dir, const char* name) {
  return dir + platform::kPathSeparator + name;
}

// Both ways in prepare and show the custom-install window; false (with the line) without a view.
bool PrepareAndShow(CustomInstalWndViewCtrl& controller, const char* missingViewLine) {
  if (controller.mpCustomInstalWndView == nullptr) {
    Say(missingViewLine);
    return false;
  }
  controller.PrepareInstall();
  if (QQuickWindow* window = controller.mpCustomInstalWndView->window) {
    window->show();
    window->requestActivate();
  }
  return true;
}

}  // namespace

void CustomInstalWndViewCtrl::OnQuickInstall() {
  if (PrepareAndShow(*this, "Quick Install->mpCustomInstalWndView is nullptr")) StartInstall();
}

void CustomInstalWndViewCtrl::OnCustomInstall() {
  PrepareAndShow(*this, "Cumstom Install->mpCustomInstalWndView is nullptr");
}

void CustomInstalWndViewCtrl::PrepareInstall() {
  if (mpCustomInstalWndView == nullptr) return;
  InstallSettings& settings = GetInstallSettings();
  std::string previous;
  if (ReadRegistryValue(kRecordKey, "InstallDir", previous)) {
    Say(kInstalledBeforeLine + previous);
    settings.installDir = previous;
  }
  if (QQuickWindow* window = mpCustomInstalWndView->window) {
    window->setProperty("createshortcuts", QVariant(settings.createDesktopIcon.load()));
  }
  mpCustomInstalWndView->SetInstallDir(settings.installDir);
}

void CustomInstalWndViewCtrl::StartInstall() {
  CustomInstalWndView* view = mpCustomInstalWndView;
  if (view == nullptr) return;
  // One installation at a time; a failed one (its unpacker released) may be retried.
  if (unpacker != nullptr) return;

  if (QQuickWindow* window = view->window) {
    window->setProperty("btn_be_enabled", QVariant(false));
    window->setProperty("installing", QVariant(true));
  }
  if (view->installButton != nullptr && !idleButtonColor.isValid()) {
    idleButtonColor = view->installButton->property("color");
  }
  emit view->sigInstallProcess(0.0);

  std::string dir = view->GetInstallDir();
  if (!DirectoryExists(dir)) {
    Say(kFolderMissingLine);
    MakeDirectory(dir);
  }
  GetInstallSettings().installDir = dir;

  // The package is opened here, on the GUI thread: a missing codec library or a missing or
  // damaged package is told to the user at once.
  std::unique_ptr<ZlibHelper> helper;
  try {
    helper = std::make_unique<ZlibHelper>(ResourcePath(kPackagePath), dir);
  } catch (const std::exception& error) {
    Say(std::string("exception:") + error.what());
    ReportInstallFailure(error.what());
    return;
  }
  helper->progressListener =
      std::bind(&CustomInstalWndViewCtrl::OnInstallProgress, this, std::placeholders::_1);
  unpacker = std::move(helper);
  worker = std::thread(&CustomInstalWndViewCtrl::RunUnpacker, this, unpacker.get());
}

void CustomInstalWndViewCtrl::RunUnpacker(void* pointer) {
  auto* helper = static_cast<ZlibHelper*>(pointer);
  if (helper == nullptr) return;
  std::string failure;
  try {
    helper->unzip();
  } catch (const std::exception& error) {
    failure = error.what();
    Say("exception:" + failure);
  } catch (...) {
    failure = "unknown error";
    Say("exception:" + failure);
  }
  if (!failure.empty() && mpCustomInstalWndView != nullptr) {
    {
      std::lock_guard<std::mutex> lock(failureMutex);
      pendingFailure = failure;
    }
    emit mpCustomInstalWndView->sigInstallError();
  }
}

void CustomInstalWndViewCtrl::OnInstallProgress(double ratio) {
  if (mpCustomInstalWndView == nullptr) return;
  emit mpCustomInstalWndView->sigInstallProcess(ratio);
  if (ratio == 1.0) {
    Say(kCreateShortcutsLine);
    if (installCompleted) return;
    installCompleted = true;
    CompleteInstall();
  }
}

void CustomInstalWndViewCtrl::CompleteInstall() {
  const InstallSettings& settings = GetInstallSettings();
  const std::string installDir = settings.installDir;
  const std::string exe = InDir(installDir, kProductName);
  std::string desktopLink;
  std::string startLink;
  std::string uninstallLink;

  if (settings.createDesktopIcon) {
    Say(kShortcutNeededLine);
    CreateDesktopShortcut(exe, desktopLink);
    WriteRegistryValue(kRecordKey, "DesktopLink", desktopLink);
  } else {
    Say(kNoShortcutLine);
  }
  const std::string uninstaller = InDir(installDir, kUninstallerName);
  CreateStartMenuShortcut(exe, "ZazaZivezuva.lnk", startLink);
  CreateStartMenuShortcut(uninstaller, "Uninstall.lnk", uninstallLink);
  Say(std::string(kCreatedShortcutLine) + "Desktop:" + desktopLink);
  Say(std::string(kCreatedShortcutLine) + "start:" + startLink);
  Say(std::string(kCreatedShortcutLine) + "uninstall:" + uninstallLink);
  WriteRegistryValue(kRecordKey, "InstallDir", installDir);
  WriteRegistryValue(kRecordKey, "StartMenuLink", startLink);
  LaunchProduct(exe, installDir);
  if (mpCustomInstalWndView != nullptr) emit mpCustomInstalWndView->sigInstallEnd();
}

std::string CustomInstalWndViewCtrl::TakePendingFailure() {
  std::lock_guard<std::mutex> lock(failureMutex);
  std::string failure;
  failure.swap(pendingFailure);
  return failure;
}

void CustomInstalWndViewCtrl::ReportInstallFailure(const std::string& message) {
  CustomInstalWndView* view = mpCustomInstalWndView;
  if (view == nullptr) return;
  // The worker, if any, is done: it reported through a queued signal after its last step.
  if (worker.joinable()) worker.join();
  unpacker.reset();

  if (QQuickWindow* window = view->window) {
    window->setProperty("installing", QVariant(false));
    window->setProperty("btn_be_enabled", QVariant(true));
  }
  if (view->progressBar != nullptr) view->progressBar->setProperty("value", QVariant(0.0));
  if (view->progressText != nullptr && texts) {
    view->progressText->setProperty("text",
                                    QString::fromStdString(texts->Get("home_install_bt")));
  }
  if (view->installButton != nullptr && idleButtonColor.isValid()) {
    view->installButton->setProperty("color", idleButtonColor);
  }

  QMessageBox box(QMessageBox::Critical, QStringLiteral("ZazaZivezuva"),
                  QStringLiteral("Zaza Zivezuva could not be installed."));
  box.setInformativeText(QString::fromStdString(message));
  box.exec();
}
