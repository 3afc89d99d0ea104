// Base of every installer window: a QML document whose root object is a QQuickWindow, wrapped in
// a view object of the class the document is named after.
#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <string>

class QQuickWindow;
class QQmlApplicationEngine;

class BaseWndView : public QObject {
 public:
  ~BaseWndView() override = default;

  // Loads "<name>.qml" through the search paths and wraps the most recently loaded root object
  // whose objectName is `name` in a new view of the class registered under `name`; the window
  // starts hidden. Null without an engine, or when no root matches (an info record is written).
  static BaseWndView* Create(const char* name);

  // Connects the window's signals to the view's slots and finds the items the view needs.
  virtual void Initialize() = 0;

  // Each does nothing without a window.
  void ShowAndActivate();
  void Hide();
  void Close();
  // Sets a text property of the window's root (UTF-8), e.g. the caption buttons' accessible
  // names.
  void SetRootText(const char* property, const std::string& text);

  QQuickWindow* window = nullptr;  // owned by the QML engine
};

// Asked on the GUI thread whenever an installer window is about to close (title-bar close, Alt+F4,
// the window manager, Escape): false keeps every window open. None set: windows close as usual.
using WindowCloseGuard = std::function<bool()>;
void SetWindowCloseGuard(WindowCloseGuard guard);

// Creates a view (no parent) over `window`, which may be null.
using ViewFactory = BaseWndView* (*)(QQuickWindow* window);
using ViewClassMap = std::map<std::string, ViewFactory>;

// Filled during static initialisation; released by the view timer component's exit hook.
extern ViewClassMap* ViewClassRegistry;

void RegisterViewClass(const std::string& className, ViewFactory factory);

// The engine window documents are loaded into; set by the installer's main function.
extern QQmlApplicationEngine* QmlEngine;
