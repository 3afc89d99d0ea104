// The install sequence of the custom-install controller: from the user's choice to the running
// product.
#include <QPushButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSharedMemory>
#include <QString>
#include <QVariant>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include "Framework/ProgramFolder.h"
#include "Install/InstallFailure.h"
#include "Install/InstallJournal.h"
#include "Install/InstallSettings.h"
#include "Install/InstallTransaction.h"
#include "Install/RegistryValues.h"
#include "Install/TextConvert.h"
#include "Install/ZlibHelper.h"
#include "Log/Logging.h"
#include "Platform/Windows.h"
#include "UI/Ctrl/CustomInstalWndViewCtrl.h"

namespace {

const char kRecordKey[] = "HKEY_CURRENT_USER\\Software\\Zaza Zivezuva";
const wchar_t kRecordSubKey[] = L"Software\\Zaza Zivezuva";
const char kPackagePath[] = "Resources/Zaza Zivezuva.zip";

// The package's whole path, for the user and the log.
std::string PackagePathForMessages() {
  std::error_code error;
  const std::filesystem::path path =
      std::filesystem::absolute(std::filesystem::u8path(ResourcePath(kPackagePath)), error);
  return error ? ResourcePath(kPackagePath) : path.lexically_normal().u8string();
}

// A running product holds its instance key; an installation then would replace files under it.
bool ProductIsRunning() {
  QSharedMemory instance;
  instance.setKey(QStringLiteral("ZazaZivezuva"));
  return instance.attach(QSharedMemory::ReadOnly);
}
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

void Log(const std::string& line) {
  std::cout << line << std::endl;
  LogLine(kLogInfo, "Install\\InstallSequence", __LINE__) << line;
}

// A step of the installation, for the log only (standard output keeps its own lines).
void LogStep(const std::string& line) { LogLine(kLogInfo, "Install\\InstallSequence", __LINE__) << line; }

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

  // Absolute, and never mixed into a folder of the user's own files.
  std::string dir = FinalInstallDir(view->GetInstallDir());
  if (dir.empty()) {
    ReportInstallFailure(texts ? texts->Get("install_folder_blank") : std::string(), false);
    return;
  }
  if (dir != view->GetInstallDir()) view->SetInstallDir(dir);
  if (ProductIsRunning()) {
    ReportInstallFailure("Zaza Zivezuva is running");
    return;
  }
  if (!DirectoryExists(dir)) Say(kFolderMissingLine);
  GetInstallSettings().installDir = dir;
  LogStep("Installation started into " + dir + " (desktop shortcut: " +
          (GetInstallSettings().createDesktopIcon ? "yes" : "no") + ")");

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

  // The installation recorded before, removed once this one completes in another folder.
  previousDir.clear();
  previousLinks.clear();
  std::string recorded;
  if (ReadRegistryValue(kRecordKey, "InstallDir", recorded) && recorded != dir) {
    previousDir = recorded;
    std::string link;
    if (ReadRegistryValue(kRecordKey, "DesktopLink", link)) previousLinks.push_back(link);
    if (ReadRegistryValue(kRecordKey, "StartMenuLink", link)) previousLinks.push_back(link);
  }

  // The journal is written before the first change: the target's missing levels are its first
  // entries.
  journal = std::make_unique<InstallJournal>();
  if (InstallJournal::enabled()) {
    if (!journal->begin(std::filesystem::u8path(dir), PendingInstallPointer())) {
      const std::string failure = journal->failure();
      journal.reset();
      Say("exception:" + failure);
      ReportInstallFailure(failure);
      return;
    }
    helper->changeRecorder = journal.get();
  } else {
    MakeDirectory(dir);
  }
  helper->progressListener =
      std::bind(&CustomInstalWndViewCtrl::OnInstallProgress, this, std::placeholders::_1);
  unpacker = std::move(helper);
  reachedEnd = false;
  installRunning = true;
  worker = std::thread(&CustomInstalWndViewCtrl::RunUnpacker, this, unpacker.get());
}

void CustomInstalWndViewCtrl::RunUnpacker(void* pointer) {
  auto* helper = static_cast<ZlibHelper*>(pointer);
  if (helper == nullptr) return;
  std::string failure;
  LogStep("Unpacking " + helper->archivePath + " into " + helper->outputDir + ": " +
          std::to_string(helper->itemCount()) + " items, " + std::to_string(helper->total()) +
          " bytes");
  try {
    helper->unzip();
    LogStep("Unpacked " + std::to_string(helper->filesUnpacked()) + " files, " +
            std::to_string(helper->total()) + " bytes");
  } catch (const std::exception& error) {
    failure = error.what();
    Say("exception:" + failure);
  } catch (...) {
    failure = "unknown error";
    Say("exception:" + failure);
  }
  // The post-install step runs once every item is written and checked, never for a package
  // whose last item fails after its bytes were counted.
  // A close question still open holds the post-install step until the user answers it.
  while (failure.empty() && askingToStop && !helper->cancelRequested) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (failure.empty() && helper->cancelRequested) failure = "Cancelled";
  if (failure.empty() && !reachedEnd) {
    failure = "The package was not unpacked completely";
    Say("exception:" + failure);
  }
  if (failure.empty() && !installCompleted) {
    installCompleted = true;
    failure = CompleteInstall();
    if (failure.empty()) return;
    installCompleted = false;
  }
  if (failure.empty()) {
    installRunning = false;
    return;
  }

  if (journal != nullptr && journal->active()) {
    Log("Rolling back the installation: " + failure);
    Log(journal->rollBack() ? "Rolled back: nothing was changed"
                            : "Rollback incomplete: " + journal->failure());
  }
  installRunning = false;
  // A cancel ends the program; the GUI thread is waiting for this thread.
  if (helper->cancelRequested) return;
  if (mpCustomInstalWndView != nullptr) {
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
    // The post-install step follows when the unpacker has checked the last item.
    reachedEnd = true;
  }
}

std::string CustomInstalWndViewCtrl::CompleteInstall() {
  const InstallSettings& settings = GetInstallSettings();
  const std::string installDir = settings.installDir;
  const std::string exe = InDir(installDir, kProductName);
  std::string desktopLink;
  std::string startLink;
  std::string uninstallLink;
  InstallJournal* record = journal != nullptr && journal->active() ? journal.get() : nullptr;
  // Each link and value is journalled before it is written, so that a failure or a crash
  // takes it back too.
  auto link = [record](const std::string& path) {
    return record == nullptr || record->linkCreating(std::filesystem::u8path(path));
  };
  auto value = [record](const char* name, const std::string& text) -> std::string {
    if (record != nullptr && !record->registryValueWriting(kRecordSubKey,
                                                           ToWideString(name, CP_UTF8))) {
      return record->failure();
    }
    if (!WriteRegistryValue(kRecordKey, name, text)) {
      return std::string("Cannot write the installation record (registry value ") + name + ")";
    }
    LogStep(std::string("Registry value ") + kRecordKey + "\\" + name + " = " + text);
    return std::string();
  };
  std::string failure;

  if (settings.createDesktopIcon) {
    Say(kShortcutNeededLine);
    if (!link(DesktopShortcutPath())) return record->failure();
    CreateDesktopShortcut(exe, desktopLink);
    failure = value("DesktopLink", desktopLink);
    if (!failure.empty()) return failure;
  } else {
    Say(kNoShortcutLine);
  }
  const std::string uninstaller = InDir(installDir, kUninstallerName);
  if (!link(StartMenuShortcutPath("ZazaZivezuva.lnk"))) return record->failure();
  CreateStartMenuShortcut(exe, "ZazaZivezuva.lnk", startLink);
  if (!link(StartMenuShortcutPath("Uninstall.lnk"))) return record->failure();
  CreateStartMenuShortcut(uninstaller, "Uninstall.lnk", uninstallLink);
  if (!desktopLink.empty()) LogStep("Shortcut " + desktopLink + " -> " + exe);
  LogStep("Shortcut " + startLink + " -> " + exe);
  LogStep("Shortcut " + uninstallLink + " -> " + uninstaller);
  Say(std::string(kCreatedShortcutLine) + "Desktop:" + desktopLink);
  Say(std::string(kCreatedShortcutLine) + "start:" + startLink);
  Say(std::string(kCreatedShortcutLine) + "uninstall:" + uninstallLink);
  failure = value("InstallDir", installDir);
  if (!failure.empty()) return failure;
  failure = value("StartMenuLink", startLink);
  if (!failure.empty()) return failure;
  // A window closed at the very end still stops the installation.
  if (unpacker != nullptr && unpacker->cancelRequested) return "Cancelled";

  // Complete: the kept files and the journal go.
  if (record != nullptr) record->commit();
  installRunning = false;
  if (!previousDir.empty()) {
    std::vector<std::string> lines;
    RemovePreviousInstallation(previousDir, previousLinks, lines);
    for (const std::string& line : lines) Log(line);
  }
  LogStep("Installation complete; starting " + exe);
  if (!LaunchProduct(exe, installDir)) LogStep("The product could not be started: " + exe);
  if (mpCustomInstalWndView != nullptr) emit mpCustomInstalWndView->sigInstallEnd();
  return std::string();
}

bool CustomInstalWndViewCtrl::AllowWindowClose() {
  if (!installRunning) return true;
  if (askingToStop) return false;
  askingToStop = true;
  QMessageBox box;
  box.setWindowTitle(QStringLiteral("ZazaZivezuva"));
  box.setText(QString::fromStdString(cancelQuestionText));
  QPushButton* yes =
      box.addButton(QString::fromStdString(alertYesText), QMessageBox::YesRole);
  box.addButton(QString::fromStdString(alertNoText), QMessageBox::NoRole);
  box.exec();
  const bool stop = box.clickedButton() == yes;
  // The cancel is set before the held worker goes on.
  if (stop && installRunning && unpacker != nullptr) {
    Log("The user stopped the installation");
    unpacker->cancelRequested = true;
  }
  askingToStop = false;
  if (!stop) {
    // Completed while the question was open: the windows it would have closed go now.
    if (!installRunning && installCompleted) QCoreApplication::quit();
    return !installRunning && installCompleted;
  }
  // The worker stops at the codec library's next call and rolls back before it ends.
  if (worker.joinable()) worker.join();
  QCoreApplication::quit();
  return true;
}

std::string CustomInstalWndViewCtrl::TakePendingFailure() {
  std::lock_guard<std::mutex> lock(failureMutex);
  std::string failure;
  failure.swap(pendingFailure);
  return failure;
}

void CustomInstalWndViewCtrl::ReportInstallFailure(const std::string& message, bool failed) {
  CustomInstalWndView* view = mpCustomInstalWndView;
  if (view == nullptr) return;
  // The worker, if any, is done: it reported through a queued signal after its last step.
  if (worker.joinable()) worker.join();
  FailureContext failureContext;
  failureContext.packagePath = PackagePathForMessages();
  failureContext.installDir = GetInstallSettings().installDir;
  failureContext.codecLibrary = ProgramFolder() + "7z.dll";
  if (unpacker != nullptr) failureContext.currentItem = unpacker->currentItem();
  unpacker.reset();
  journal.reset();
  installRunning = false;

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

  // The sentence in the user's language first, what failed second (the file in correct
  // characters and the code), and that nothing changed.
  const FailureReport report = DescribeFailure(message, failureContext);
  std::string sentence = texts ? texts->Get(report.key) : std::string();
  if (sentence.empty() && texts) sentence = texts->Get("install_failed");
  if (sentence.empty()) sentence = "Zaza Zivezuva could not be installed.";
  std::string detail = report.detail;
  if (failed) {
    std::string nothing = texts ? texts->Get("install_nothing_changed") : std::string();
    detail += "\n\n" + (nothing.empty() ? "Nothing on your computer was changed." : nothing);
  } else {
    sentence = message;
    detail.clear();
  }
  LogLine(kLogError, "Install\\InstallSequence", __LINE__)
      << "Installation failed: " << message << " | told the user: " << sentence << " | "
      << report.detail;
  QMessageBox box(failed ? QMessageBox::Critical : QMessageBox::Warning,
                  QStringLiteral("ZazaZivezuva"), QString::fromStdString(sentence));
  box.setInformativeText(QString::fromStdString(detail));
  box.exec();
}
