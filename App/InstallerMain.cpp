#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QIcon>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSharedMemory>
#include <QString>

#include <spdlog/logger.h>

#include <cstdio>
#include <cstdlib>


#include "App/InstallerApp.h"
#include "App/StartupWarmup.h"
#include "Framework/ProgramFolder.h"
#include "Framework/StdoutLine.h"
#include "Framework/SearchPaths.h"
#include "Install/InstallSequence.h"
#include "Install/InstallTransaction.h"
#include "Locale/LanguageChoice.h"
#include "Log/Logging.h"
#include "Platform/Paths.h"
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

// One installer per user at a time. The first holds a lock file and listens; a later one asks it
// to bring its window to the front and ends.
class SingleInstaller {
 public:
  SingleInstaller() {
    const QByteArray user =
        QCryptographicHash::hash(QDir::homePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    name = QStringLiteral("ZazaZivezuvaInstall-") + QString::fromLatin1(user.left(16));
    lock = std::make_unique<QLockFile>(QDir::temp().absoluteFilePath(name + ".lock"));
    lock->setStaleLockTime(0);  // a killed installer's lock is taken over
  }

  // Stops listening and gives the lock back (also done when the object goes).
  void release() {
    server.close();
    lock->unlock();
  }

  // True for the first installer; a later one has told the first when this returns false.
  bool claim() {
    if (lock->tryLock(0)) {
      QLocalServer::removeServer(name);
      server.listen(name);
      QObject::connect(&server, &QLocalServer::newConnection, [this] {
        while (QLocalSocket* peer = server.nextPendingConnection()) {
          QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
          BringToFront();
        }
      });
      return true;
    }
    // The first may still be starting: try for a few seconds.
    for (int attempt = 0; attempt < 30; ++attempt) {
      QLocalSocket socket;
      socket.connectToServer(name);
      if (socket.waitForConnected(100)) {
        socket.write("front\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
        return false;
      }
      if (lock->tryLock(100)) return claimAfterAll();
    }
    return false;
  }

 private:
  bool claimAfterAll() {
    lock->unlock();
    return claim();
  }

  static void BringToFront() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (!window->isVisible()) continue;
      window->showNormal();
      window->raise();
      window->requestActivate();
    }
  }

  QString name;
  std::unique_ptr<QLockFile> lock;
  QLocalServer server;
};

}  // namespace

int InstallerMain(int argc, char** argv) {
  QApplication application(argc, argv);
  // Before anything else: a second installer must not touch the first one's installation.
  SingleInstaller single;
  if (!single.claim()) {
    PrintLine("Another installer is running: brought it to the front");
    return 0;
  }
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
  LogLine(kLogInfo, "App\\InstallerMain", __LINE__)
      << "Language: " << ChooseLanguageCode() << " (system locale " << GetSystemLanguage() << ")";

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
                                "Resources" + platform::kPathSeparator + "QML" +
                                platform::kPathSeparator + ")";
    PrintLine(message);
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

  // An installation that a crash or a kill interrupted is rolled back before anything is shown.
  std::vector<std::string> recovery;
  const bool recovered = RecoverInterruptedInstall(recovery);
  for (const std::string& line : recovery) {
    PrintLine(line);
    LogLine(recovered ? kLogInfo : kLogError, "App\\InstallerMain", __LINE__) << line;
  }

  QQuickWindow* window = quick->mpQuickInstallWndView->window;
  if (window != nullptr) {
    window->show();
    window->requestActivate();
  }
  QApplication::exec();
  LogLine(kLogInfo, "App\\InstallerMain", __LINE__) << "Installer windows closed";
  if (InstallSequence::Completed()) {
    // Installed: the files, the record and the links are written, the journal is gone, the
    // product runs and every log record is flushed. Taking the windows and Qt apart would only
    // keep the user (and whoever waits for the installer) waiting.
    custom->JoinWorker();
    single.release();
    std::fflush(nullptr);
    std::_Exit(0);
  }

  ReleaseInstaller(quick, custom);
  return 0;
}
