/*
 * Creates window views from QML documents and keeps the registry of view factories and the
 * optional close guard. Create loads a document into the shared engine and picks the newest root
 * object of the requested name. It then builds the view through the factory registered for that
 * name, hides the window, installs the close filter and calls Initialize.
 */
#include "UI/View/BaseWndView.h"

#include <QCloseEvent>
#include <QList>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include "Framework/SearchPaths.h"
#include "Log/Logging.h"

ViewClassMap* ViewClassRegistry = nullptr;
QQmlApplicationEngine* QmlEngine = nullptr;

namespace {

// A function-local static, so the guard exists whenever a filter or the setter first needs it,
// whatever the order of static initialisation.
WindowCloseGuard& CloseGuard() {
  static WindowCloseGuard guard;
  return guard;
}

// Sees a window's close event before the window does; a guard that says no keeps it open.
class CloseFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Other events, and any close while no guard is set, pass on unchanged. A guard returning true
    // lets the close through by not consuming it; false ignores and consumes the event, so the
    // window stays open.
    if (event->type() != QEvent::Close || !CloseGuard()) return QObject::eventFilter(watched, event);
    if (CloseGuard()()) return false;
    event->ignore();
    return true;
  }
};

}  // namespace

void SetWindowCloseGuard(WindowCloseGuard guard) { CloseGuard() = std::move(guard); }

void RegisterViewClass(const std::string& className, ViewFactory factory) {
  // Created on first use because registrations run from other files' static initialisers. emplace
  // keeps the first factory for a name, so a duplicate registration is dropped.
  if (ViewClassRegistry == nullptr) ViewClassRegistry = new ViewClassMap;
  ViewClassRegistry->emplace(className, factory);
}

void BaseWndView::ShowAndActivate() {
  if (window == nullptr) return;
  window->show();
  window->requestActivate();
}

void BaseWndView::Hide() {
  if (window != nullptr) window->hide();
}

void BaseWndView::Close() {
  if (window != nullptr) window->close();
}

void BaseWndView::SetRootText(const char* property, const std::string& text) {
  if (window != nullptr) window->setProperty(property, QVariant(QString::fromStdString(text)));
}

BaseWndView* BaseWndView::Create(const char* name) {
  const std::string fileName = std::string(name) + ".qml";
  if (QmlEngine == nullptr) return nullptr;

  const std::string path = FindFile(fileName);
  // A document that is not found is not loaded, but a root of that name loaded earlier can still
  // be returned.
  if (!path.empty()) QmlEngine->load(QString::fromStdString(path));

  // Later documents first: a reloaded window replaces an earlier one of the same name.
  const QList<QObject*> roots = QmlEngine->rootObjects();
  const QString wanted = QString::fromUtf8(name);
  for (int i = roots.size() - 1; i >= 0; --i) {
    QObject* root = roots.at(i);
    if (root == nullptr || root->objectName() != wanted) continue;
    if (ViewClassRegistry == nullptr) break;
    auto factory = ViewClassRegistry->find(name);
    if (factory == ViewClassRegistry->end()) continue;

    BaseWndView* view = factory->second(qobject_cast<QQuickWindow*>(root));
    if (view->window != nullptr) {
      view->window->hide();
      // The filter is parented to the window, so it is released together with it.
      view->window->installEventFilter(new CloseFilter(view->window));
    }
    view->Initialize();
    return view;
  }

  LogLine(kLogInfo, "UI\\View\\BaseWndView", 92)
      << "BaseWndView::Create can not find QQuickWindow object from qml file. please check "
         "whether 'objectName' was set."
      << name;
  return nullptr;
}
