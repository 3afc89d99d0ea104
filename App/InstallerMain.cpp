#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSharedMemory>
#include <QString>

#include <spdlog/logger.h>

#include <iostream>

#include "App/InstallerApp.h"
#include "App/StartupWarmup.h"
#include "Framework/ProgramFolder.h"
#include "Framework/SearchPaths.h"
#include "Log/Logging.h"
#include "UI/Ctrl/CustomInstalWndViewCtrl.h"
#include "UI/Ctrl/QuickInstallWndViewCtrl.h"
#include "UI/View/Timer.h"

namespace {

constexpr const char* kIconPath = "Resources/QML/images/vuze.ico";
constexpr const char* kInstanceKey = "ZazaZivezuva";
constexpr const char* kAlertTitle = "ZazaZivezuva";

void ReleaseInstaller(QuickInstallWndViewCtrl* quick, CustomInstalWndViewCtrl* custom) {
  delete custom;
  delete quick;
  delete QmlEngine;
  QmlEngine = nullptr;
  ClearSearchPaths();
}

// Names the window documents that could not be turned into windows; empty when both exist.
std::string MissingWindows(const QuickInstallWndViewCtrl* quick,
                           const CustomInstalWndViewCtrl* custom) {
  std::string missing;
  if (quick->mpQuickInstallWndView == nullptr) missing += " QuickInstallWndView.qml";
  if (custom->mpCustomInstalWndView == nullptr) missing += " CustomInstalWndView.qml";
  return missing;
}

}  // namespace

int InstallerMain(int argc, char** argv) {
  QApplication application(argc, argv);
  // Fonts and image plugins load beside the icon, the log and the windows; joined before the
  // application object goes.
  StartupWarmup warmup;
  // Resources sit beside the program, whatever folder it was started in.
  const std::string root = ResourceRoot();
  QApplication::setWindowIcon(QIcon(QString::fromStdString(root + kIconPath)));

  AddSearchPath(root + "Resources/QML/");
  AddSearchPath(root + "Logs/");

  const std::string logBase = InitLoggingBeside(root);
  if (auto logger = ProcessLogger()) logger->set_level(spdlog::level::debug);
  LogLine(kLogInfo, "App\\InstallerMain", __LINE__)
      << "Installer started: program folder '" << ProgramFolder() << "', resources in '"
      << ResourceFolderForMessages() << "', log '" << logBase << "'";

  QmlEngine = new QQmlApplicationEngine;

  if (ViewTimer != nullptr) {
    ViewTimer->timerId = ViewTimer->startTimer(kViewTimerIntervalMs, Qt::CoarseTimer);
  }

  auto* quick = new QuickInstallWndViewCtrl;
  auto* custom = new CustomInstalWndViewCtrl;

  // Without its windows the installer has nothing to show: stop before anything uses them.
  const std::string missing = MissingWindows(quick, custom);
  if (!missing.empty()) {
    const std::string message = "The installer cannot start: window document missing or broken:" +
                                missing + " (looked in " + ResourceFolderForMessages() +
                                "Resources/QML/)";
    std::cout << message << std::endl;
    LogLine(kLogError, "App\\InstallerMain", __LINE__) << message;
    QMessageBox::critical(nullptr, QString::fromLatin1(kAlertTitle),
                          QString::fromStdString(message + "\nPlease download the installer again."));
    ReleaseInstaller(quick, custom);
    return kMissingWindowStatus;
  }

  // Another process holding the key means the product is running; the installer never creates
  // the segment itself.
  QSharedMemory instance;
  instance.setKey(QString::fromLatin1(kInstanceKey));
  if (instance.attach(QSharedMemory::ReadWrite)) {
    LogLine(kLogWarning, "App\\InstallerMain", __LINE__)
        << "Zaza Zivezuva is running: the installer stops without a window";
    custom->ShowAlertMessage();
    ReleaseInstaller(quick, custom);
    return kRunningInstanceStatus;
  }

  QQuickWindow* window = quick->mpQuickInstallWndView->window;
  if (window != nullptr) {
    window->show();
    window->requestActivate();
  }
  QApplication::exec();
  LogLine(kLogInfo, "App\\InstallerMain", __LINE__) << "Installer windows closed";

  ReleaseInstaller(quick, custom);
  return 0;
}
