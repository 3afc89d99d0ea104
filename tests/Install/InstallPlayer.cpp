// Built together with the installer's own main translation unit, for runs that end in a message
// box: prints each box ("box:<title>|<text>|<details>"), answers it, then closes every window so
// that the run ends as a user would end it.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "Framework/StdoutLine.h"

namespace {

void Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr) return;
  // One write: the installer's worker prints item names at the same time.
  PrintLine("box:" + box->windowTitle().toStdString() + "|" + box->text().toStdString() + "|" +
            box->informativeText().toStdString());
  box->buttons().first()->click();
  // Let the window settle after the box, then leave.
  QTimer::singleShot(300, [] {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      if (window->isVisible()) {
        PrintLine("left open:" + window->objectName().toStdString() + " installing=" +
                  (window->property("installing").toBool() ? "1" : "0"));
      }
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) window->close();
  });
}

void StartPlaying() {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, Poll);
  timer->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartPlaying)
