// The window base: Create over real QML documents written by the tests, the view event bus and
// the view timer.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

#include "Framework/SearchPaths.h"
#include "Log/Logging.h"
#include "UI/View/BaseWndView.h"
#include "UI/View/Timer.h"
#include "UI/View/ViewEvents.h"
#include "tests/Support/TempDir.h"
#include "tests/UI/UiTestSupport.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// A view class of the tests' own.
class ProbeView : public BaseWndView {
 public:
  // The window is stored directly; Initialize only counts its calls, so a test can check that
  // Create called it exactly once.
  explicit ProbeView(QQuickWindow* w) { window = w; }
  void Initialize() override { ++initialized; }
  int initialized = 0;
};

BaseWndView* CreateProbeView(QQuickWindow* window) { return new ProbeView(window); }

// Runs during static initialisation; the comma operator makes the four registrations, all with the
// same factory, and yields true so the result can be kept in a constant.
[[maybe_unused]] const bool registered = (RegisterViewClass("TwinWndView", CreateProbeView),
                                          RegisterViewClass("NamelessWndView", CreateProbeView),
                                          RegisterViewClass("ItemWndView", CreateProbeView),
                                          RegisterViewClass("AbsentWndView", CreateProbeView), true);

// Builds a small window document; an empty objectName leaves the line out, giving a root without a
// name. For ("TwinWndView", 2) the result is a visible 100 by 80 Window with that objectName and a
// generation property of 2, which tells two same-named roots apart.
std::string WindowDocument(const std::string& objectName, int generation) {
  return "import QtQuick 2.15\nimport QtQuick.Window 2.15\nWindow {\n" +
         (objectName.empty() ? std::string() : "  objectName: \"" + objectName + "\"\n") +
         "  visible: true\n  width: 100; height: 80\n  property int generation: " +
         std::to_string(generation) + "\n}\n";
}

// The expected info record without its ending; each check appends the view name and the log's CR
// LF.
const char* kNoRootRecord =
    "[I] BaseWndView::Create can not find QQuickWindow object from qml file. please check "
    "whether 'objectName' was set.";

class WindowBase : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::EnsureApplication();
    // Each test works in its own temporary folder, where LogContent looks for the Logs folder.
    current = std::make_unique<testsupport::ScopedCurrentDir>(temp.path());
    ClearSearchPaths();
    // The temporary folder with a trailing slash is the only search path, so document names
    // resolve to files written into it.
    AddSearchPath(temp.file("") + "/");
    // A fresh global engine for every test; TearDown deletes it and sets it back to null.
    QmlEngine = new QQmlApplicationEngine;
  }
  void TearDown() override {
    delete QmlEngine;
    QmlEngine = nullptr;
    ClearSearchPaths();
  }

  std::string LogContent() const {
    // Only the first file in Logs is read; an absent or empty Logs folder yields an empty string.
    for (const auto& entry : std::filesystem::directory_iterator(temp.path() / "Logs")) {
      return ReadFile(entry.path());
    }
    return std::string();
  }

  TempDir temp;
  std::unique_ptr<testsupport::ScopedCurrentDir> current;
};

}  // namespace

TEST_F(WindowBase, CreateWithoutEngineGivesNothing) {
  // The document exists, yet with the global engine gone Create must return null.
  delete QmlEngine;
  QmlEngine = nullptr;
  WriteFile(temp.path() / "TwinWndView.qml", WindowDocument("TwinWndView", 1));
  EXPECT_EQ(BaseWndView::Create("TwinWndView"), nullptr);
}

TEST_F(WindowBase, CreateWrapsTheLaterOfTwoRootsWithTheSameName) {
  WriteFile(temp.path() / "older.qml", WindowDocument("TwinWndView", 1));
  WriteFile(temp.path() / "TwinWndView.qml", WindowDocument("TwinWndView", 2));
  // Loading older.qml first leaves a root named TwinWndView with generation 1 in the engine before
  // Create loads its own document.
  QmlEngine->load(QString::fromStdString(temp.file("older.qml")));
  ASSERT_EQ(QmlEngine->rootObjects().size(), 1);

  std::unique_ptr<BaseWndView> view(BaseWndView::Create("TwinWndView"));
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->window, nullptr);
  // Generation 2 shows Create took the root from TwinWndView.qml, the later of the two, not the
  // first name match.
  EXPECT_EQ(view->window->property("generation").toInt(), 2);
  // The document says visible: true, so this shows Create hides the window.
  EXPECT_FALSE(view->window->isVisible()) << "windows start hidden";
  EXPECT_EQ(static_cast<ProbeView*>(view.get())->initialized, 1);
}

TEST_F(WindowBase, RootWithoutMatchingNameGivesNothingAndAnInfoRecord) {
  InitLogging();
  WriteFile(temp.path() / "NamelessWndView.qml", WindowDocument("", 1));
  WriteFile(temp.path() / "UnregisteredWndView.qml", WindowDocument("UnregisteredWndView", 1));

  // Three routes to the same null result, each of which must leave its own info record naming the
  // view.
  EXPECT_EQ(BaseWndView::Create("NamelessWndView"), nullptr);
  EXPECT_EQ(BaseWndView::Create("AbsentWndView"), nullptr);        // no document at all
  EXPECT_EQ(BaseWndView::Create("UnregisteredWndView"), nullptr);  // no view class

  const std::string log = LogContent();
  for (const char* name : {"NamelessWndView", "AbsentWndView", "UnregisteredWndView"}) {
    EXPECT_NE(log.find(std::string(kNoRootRecord) + name + "\r\n"), std::string::npos) << name;
  }
  // The info records must not carry the source-location prefix that this string would match.
  EXPECT_EQ(log.find("BaseWndView:92"), std::string::npos) << "info records carry no prefix";
}

TEST_F(WindowBase, RootThatIsNoWindowGivesAViewWithoutWindow) {
  WriteFile(temp.path() / "ItemWndView.qml",
            "import QtQuick 2.15\nItem { objectName: \"ItemWndView\" }\n");
  std::unique_ptr<BaseWndView> view(BaseWndView::Create("ItemWndView"));
  ASSERT_NE(view, nullptr);
  // An Item root still yields a view object, but its window stays null.
  EXPECT_EQ(view->window, nullptr);
}

TEST_F(WindowBase, BrokenDocumentGivesNothing) {
  WriteFile(temp.path() / "TwinWndView.qml", "import QtQuick 2.15\nWindow { objectName: \n");
  EXPECT_EQ(BaseWndView::Create("TwinWndView"), nullptr);
}

namespace {
std::vector<std::string> seenByFirst;
std::vector<std::string> seenByLate;
void LateHandler(BaseWndView*, std::string name) { seenByLate.push_back(name); }
void RegisteringHandler(BaseWndView*, std::string name) {
  // Registers a second handler in the middle of dispatching the first event; the test below
  // expects it to see only later events.
  if (name == "first") RegisterViewEventHandler(LateHandler);
  seenByFirst.push_back(name);
}
}  // namespace

// The vectors and the registrations are process-wide and are not reset, so this test's
// expectations hold only on its first run in a process.
TEST(ViewEventBus, HandlerRegisteredDuringADispatchWaitsForTheNextEvent) {
  RegisterViewEventHandler(RegisteringHandler);
  DispatchViewEvent("first", nullptr);
  EXPECT_EQ(seenByFirst, std::vector<std::string>{"first"});
  EXPECT_TRUE(seenByLate.empty());

  DispatchViewEvent("second", nullptr);
  EXPECT_EQ(seenByFirst, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(seenByLate, std::vector<std::string>{"second"});
}

namespace {
std::vector<BaseWndView*> timerSenders;
void TimerHandler(BaseWndView* sender, std::string name) {
  if (name == "BaseViewTimer") timerSenders.push_back(sender);
}
}  // namespace

TEST(ViewTimer, DispatchesBaseViewTimerWithNullSender) {
  uitest::EnsureApplication();
  ViewTimerStartHook();
  RegisterViewEventHandler(TimerHandler);
  // startTimer returns 0 when it cannot start a timer, hence the check below.
  ViewTimer->timerId = ViewTimer->startTimer(kViewTimerIntervalMs, Qt::CoarseTimer);
  ASSERT_NE(ViewTimer->timerId, 0);

  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(uitest::WaitUntil([] { return timerSenders.size() >= 3; }, 10000));
  // Three periods at the least: the timer does not fire faster than its interval.
  EXPECT_GE(clock.elapsed(), 3 * kViewTimerIntervalMs - 30);
  // Timer events are dispatched with no sender view.
  for (BaseWndView* sender : timerSenders) EXPECT_EQ(sender, nullptr);

  // Deleting it stops it.
  delete ViewTimer;
  ViewTimer = nullptr;
  const size_t seen = timerSenders.size();
  // Three more periods pass with no new timer event once the timer has been deleted.
  uitest::ProcessEventsFor(3 * kViewTimerIntervalMs);
  EXPECT_EQ(timerSenders.size(), seen);
}
