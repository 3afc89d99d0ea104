// Shared pieces of the window tests: the application object, waiting on the event loop, a
// working folder that holds the product's Resources, and handling modal boxes.
#pragma once

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/Support/TempDir.h"

class QQuickItem;
class QQuickWindow;

namespace uitest {

// One QApplication for the whole test process, created on first use.
void EnsureApplication();

// Runs the event loop until `done` is true or `timeoutMs` passed; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
void ProcessEventsFor(int milliseconds);

// A temporary working folder whose Resources/ is the product's own (with the fonts the build
// makes for it); the process works in it while the object lives.
class ProductFolder {
 public:
  ProductFolder();
  const std::filesystem::path& path() const { return temp.path(); }

 private:
  testsupport::TempDir temp;
  std::unique_ptr<testsupport::ScopedCurrentDir> current;
};

// Calls `action` with the first modal widget that shows up (polling every 20 ms) and then stops.
// The handler object must outlive the modal loop.
class ModalHandler {
 public:
  explicit ModalHandler(std::function<void(QWidget*)> action);
  ~ModalHandler();
  bool handled() const;

 private:
  struct State;
  std::shared_ptr<State> state;
};

// Left click in the middle of `item`.
void ClickItem(QQuickWindow* window, QQuickItem* item);

}  // namespace uitest
