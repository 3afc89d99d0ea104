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
#include "Framework/SearchPaths.h"
#include "Log/Logging.h"
#include "UI/Ctrl/CustomInstalWndViewCtrl.h"
#include "UI/Ctrl/QuickInstallWndViewCtrl.h"
#include "UI/View/Timer.h"

namespace {

constexpr const char* kIconPath = "./Resources/QML/images/vuze.ico";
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
  QApplication::setWindowIcon(QIcon(QString::fromLatin1(kIconPath)));

  AddSearchPath("Resources/QML/");
  AddSearchPath("Logs/");

  InitLogging();
  if (auto logger = ProcessLogger()) logger->set_level(spdlog::level::debug);

  QmlEngine = new QQmlApplicationEngine;

  if (ViewTimer != nullptr) {
    ViewTimer->timerId = ViewTimer->startTimer(kViewTimerIntervalMs, Qt::CoarseTimer);
  }

  auto* quick = new QuickInstallWndViewCtrl;
  auto* custom = new CustomInstalWndViewCtrl;

  // Without its windows the installer has nothing to show: stop before anything uses them.
  const std::string missing = MissingWindows(quick, custom);
  if (!missing.empty()) {
    const std::string message =
        "The installer cannot start: window document missing or broken:" + missing;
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

  ReleaseInstaller(quick, custom);
  return 0;
}
