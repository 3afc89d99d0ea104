// Renders the installer's windows into PNG files for the documentation: the quick-install window,
// the custom-install window as a user first sees it, and the same window while installing. With
// a fourth argument, "failure", it renders instead the box of a failed installation: the
// installer started in a folder whose package is missing ("missing") or damaged ("damaged").
// Usage: ui_window_shots <folder holding Resources/> <output folder> <name suffix> [failure kind]
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <fstream>

#include <iostream>

#include "Framework/SearchPaths.h"
#include "Locale/LocaleMapping.h"
#include "UI/View/Timer.h"
#include "UI/Ctrl/QuickInstallWndViewCtrl.h"
#include "UI/Ctrl/CustomInstalWndViewCtrl.h"
#include "Install/InstallSettings.h"

namespace {

void Settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Shoot(QQuickWindow* window, const QString& file) {
  Settle(400);
  const QImage image = window->grabWindow();
  if (image.isNull() || !image.save(file)) {
    std::cerr << "could not save " << file.toStdString() << std::endl;
    return false;
  }
  std::cout << file.toStdString() << std::endl;
  return true;
}

// Starts an installation from the custom-install window and saves the failure box it shows.
bool ShootFailure(CustomInstalWndViewCtrl* custom, const QString& file) {
  bool saved = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    poll.stop();
    Settle(400);
    saved = box->grab().save(file);
    std::cout << file.toStdString() << std::endl;
    box->accept();
  });
  poll.start(50);
  CustomInstalWndView* view = custom->mpCustomInstalWndView;
  view->SetInstallDir(DefaultInstallDir());
  view->window->show();
  Settle(300);
  QMetaObject::invokeMethod(view->window, "sigBtnInstallClicked");
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: ui_window_shots <stage folder> <output folder> <suffix>" << std::endl;
    return 2;
  }
  const QString output = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
  const QString suffix = QString::fromLocal8Bit(argv[3]);
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) return 2;

  RunHooks(StartHookTable);
  QApplication application(argc, argv);
  AddSearchPath("Resources/QML/");
  QmlEngine = new QQmlApplicationEngine;

  auto* quick = new QuickInstallWndViewCtrl;
  auto* custom = new CustomInstalWndViewCtrl;
  if (quick->mpQuickInstallWndView == nullptr || custom->mpCustomInstalWndView == nullptr) return 1;

  // Keep the pointer off the windows: no hover look in the pictures.
  QCursor::setPos(1270, 790);
  bool ok = true;
  if (argc > 4) {
    const std::string kind = argv[4];
    // The package this folder offers: none, or a few bytes that are no zip.
    QDir().remove(QStringLiteral("Resources/Zaza Zivezuva.zip"));
    if (kind == "damaged") std::ofstream("Resources/Zaza Zivezuva.zip") << "PK\x03\x04 damaged";
    ok = ShootFailure(custom, output + "/failure-" + QString::fromStdString(kind) + suffix + ".png");
    delete custom;
    delete quick;
    delete QmlEngine;
    QmlEngine = nullptr;
    return ok ? 0 : 1;
  }
  QQuickWindow* quickWindow = quick->mpQuickInstallWndView->window;
  quickWindow->show();
  ok &= Shoot(quickWindow, output + "/quick-install" + suffix + ".png");
  quickWindow->hide();

  CustomInstalWndView* view = custom->mpCustomInstalWndView;
  view->SetInstallDir(DefaultInstallDir());
  view->window->show();
  ok &= Shoot(view->window, output + "/custom-install" + suffix + ".png");

  view->window->setProperty("btn_be_enabled", false);
  view->window->setProperty("installing", true);
  emit view->sigInstallProcess(0.42);
  ok &= Shoot(view->window, output + "/installing" + suffix + ".png");

  delete custom;
  delete quick;
  delete QmlEngine;
  QmlEngine = nullptr;
  return ok ? 0 : 1;
}
