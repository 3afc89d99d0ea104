// Built together with the installer's own main translation unit: watches a run from inside and
// plays the user. Prints every window that is shown ("shown:<name>"), answers an alert box with
// its first button ("alert:<title>|<text>|<buttons>"), and closes the quick-install window once
// it is up ("visible:<names of visible windows>"). First of all it names the start hooks in the
// order they ran ("hooks:...").
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QAbstractButton>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <string>
#include <utility>

#include "App/InstallerApp.h"
#include "Framework/SearchPaths.h"
#include "Framework/StdoutLine.h"
#include "Locale/LocaleMapping.h"
#include "UI/Ctrl/CustomInstalWndViewCtrl.h"
#include "UI/Ctrl/QuickInstallWndViewCtrl.h"
#include "UI/View/Timer.h"

namespace {

std::string WindowName(const QObject* object) {
  return object->objectName().isEmpty() ? object->metaObject()->className()
                                        : object->objectName().toStdString();
}

class ShowWatcher : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWindowType()) {
      PrintLine("shown:" + WindowName(watched));
    }
    return false;
  }
};

void Poll() {
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
    // Each line in one write: the installer may print from other threads meanwhile.
    std::string line = "alert:" + box->windowTitle().toStdString() + "|" + box->text().toStdString();
    for (QAbstractButton* button : box->buttons()) line += "|" + button->text().toStdString();
    PrintLine(line);
    box->buttons().first()->click();
    return;
  }
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->objectName() != "QuickInstallWndView" || !window->isExposed()) continue;
    std::string line = "visible:";
    for (QWindow* other : QGuiApplication::topLevelWindows()) {
      if (other->isVisible()) line += WindowName(other) + " ";
    }
    PrintLine(line);
    window->close();
  }
}

void PrintStartHooks() {
  const std::pair<HookFunction, const char*> known[] = {
      {SearchPathsStartHook, "SearchPaths"},       {LocaleTablesStartHook, "LocaleTables"},
      {ViewTimerStartHook, "ViewTimer"},           {QuickInstallWndStartHook, "QuickInstallWnd"},
      {CustomInstalWndStartHook, "CustomInstalWnd"}, {InstallerAppStartHook, "InstallerApp"}};
  std::string line = "hooks:";
  for (int32_t i = 0; i < StartHookTable.count; ++i) {
    const char* name = "?";
    for (const auto& [hook, hookName] : known) {
      if (StartHookTable.entries[i] == hook) name = hookName;
    }
    line += std::string(name) + " ";
  }
  PrintLine(line);
}

void StartWatching() {
  PrintStartHooks();
  QCoreApplication* application = QCoreApplication::instance();
  application->installEventFilter(new ShowWatcher(application));
  auto* poll = new QTimer(application);
  QObject::connect(poll, &QTimer::timeout, Poll);
  poll->start(50);
  // A run that hangs must not hang the test.
  QTimer::singleShot(30000, [] {
    PrintLine("probe:timeout");
    std::_Exit(3);
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartWatching)
