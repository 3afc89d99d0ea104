/*
 * Implements the window-test helpers: one QApplication for the process, waits that keep pumping
 * the event loop, a temporary product folder made current, and a timer-driven responder to modal
 * dialogs. WaitUntil is the one loop behind ProcessEventsFor and behind every test that waits on a
 * change arriving through queued events. ModalHandler needs an event loop to be running while the
 * dialog is open; the dialog's own modal loop provides it, so its timer still fires while the call
 * that opened the dialog is blocked.
 */
#include "tests/UI/UiTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdlib>

namespace fs = std::filesystem;

namespace uitest {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "ui_tests";
  // The counter and argument array are static because QApplication keeps referring to argc and
  // argv for as long as it lives.
  static char* argv[] = {name, nullptr};
  // Reachable for the whole run; Qt's own teardown at exit is not ours to test.
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so a condition that already holds returns true at
  // once; false comes back only once the timeout has passed with the condition still false.
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qSleep(5);
  }
  return true;
}

void ProcessEventsFor(int milliseconds) {
  // The condition never holds, so this just pumps events for the given time; the false result is
  // discarded.
  WaitUntil([] { return false; }, milliseconds);
}

ProductFolder::ProductFolder() {
  const char* source = std::getenv("ZAZA_SOURCE_DIR");
  // A copy: Windows programs make no links.
  fs::copy(fs::path(source != nullptr ? source : ".") / "Resources", temp.path() / "Resources",
           fs::copy_options::recursive);
  // The fonts the build cut for Resources/Fonts/ (cmake/ZazaFonts.cmake), as stage/ has them.
  const char* binary = std::getenv("ZAZA_BINARY_DIR");
  // The fonts are copied in after the Resources copy, into its Fonts folder.
  fs::copy(fs::path(binary != nullptr ? binary : ".") / "shipped-fonts",
           temp.path() / "Resources" / "Fonts", fs::copy_options::recursive);
  // Made current only once the folder is complete; being declared after temp, current is destroyed
  // first, so the old working folder is back before the temporary one is removed.
  current = std::make_unique<testsupport::ScopedCurrentDir>(temp.path());
}

struct ModalHandler::State {
  std::function<void(QWidget*)> action;
  QTimer timer;
  bool handled = false;
};

ModalHandler::ModalHandler(std::function<void(QWidget*)> action) : state(new State) {
  state->action = std::move(action);
  State* s = state.get();
  // Capturing the raw State pointer works because the timer is a member of State: destroying State
  // destroys the timer and its connection with it.
  QObject::connect(&s->timer, &QTimer::timeout, [s] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || s->handled) return;
    // Marked and stopped before the action runs, so a timeout delivered while the action is
    // running returns early and the action runs once.
    s->handled = true;
    s->timer.stop();
    s->action(modal);
  });
  s->timer.start(20);
}

ModalHandler::~ModalHandler() = default;

bool ModalHandler::handled() const { return state->handled; }

void ClickItem(QQuickWindow* window, QQuickItem* item) {
  const QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, center.toPoint());
}

}  // namespace uitest
