// Renders the installer's windows into PNG files for the documentation: the quick-install window,
// the custom-install window as a user first sees it, and the same window while installing.
// Usage: ui_window_shots <folder holding Resources/> <output folder> <name suffix>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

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
