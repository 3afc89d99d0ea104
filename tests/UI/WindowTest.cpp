// Both windows over the product's own QML documents and locale files: texts, progress display,
// and events reaching the right controllers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariant>
#include <QtTest/QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <thread>

#include "Framework/SearchPaths.h"
#include "Install/InstallSettings.h"
#include "Locale/LocaleMapping.h"
#include "UI/View/Timer.h"
#include "UI/View/ViewEvents.h"
#include "UI/Ctrl/QuickInstallWndViewCtrl.h"
#include "UI/Ctrl/CustomInstalWndViewCtrl.h"
#include "tests/Support/Command.h"
#include "tests/Support/Files.h"
#include "tests/Support/TempDir.h"
#include "tests/UI/UiTestSupport.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// The agreement address that GetAgreementUrl must return and that the opener must receive, once
// per open.
const char* kAgreementUrl = "https://www.zazazivezuva.com/p/agreement1";
// "桌面快捷方式" and "自定义界面:创建快捷方式" in GBK
const std::string kQuickDeskLine = "\xD7\xC0\xC3\xE6\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD";
// Byte strings compared with the controllers' standard output; each is followed there by 0 or 1
// for the new shortcut state.
const std::string kCustomDeskLine =
    "\xD7\xD4\xB6\xA8\xD2\xE5\xBD\xE7\xC3\xE6:\xB4\xB4\xBD\xA8\xBF\xEC\xBD\xDD\xB7\xBD\xCA\xBD";

std::vector<std::string> events;
// Keeps every view event except timer ticks, whose number depends on timing.
void RecordEvent(BaseWndView*, std::string name) {
  if (name != "BaseViewTimer") events.push_back(name);
}

// Start hooks of the window components, once per process, in a folder holding the product's
// Resources (the locale mapping is read relative to it).
void StartComponentsOnce() {
  // Start hooks and the RecordEvent registration happen once per process; every later test reuses
  // them.
  static bool started = false;
  if (started) return;
  started = true;
  uitest::EnsureApplication();
  LocaleTablesStartHook();
  QuickInstallWndStartHook();
  CustomInstalWndStartHook();
  RegisterViewEventHandler(RecordEvent);
}

QString Text(QQuickItem* item) { return item->property("text").toString(); }

class Windows : public ::testing::Test {
 protected:
  // The folder member, built before SetUp runs, is already the current folder here, so the locale
  // mapping and the QML search path resolve inside the product's Resources.
  void SetUp() override {
    StartComponentsOnce();
    LoadLocaleMapping();
    // English by default, set before the controllers are built, because their texts are taken when
    // they are created (the zh_TW case below builds a new controller to see another language).
    QLocale::setDefault(QLocale(QString::fromLatin1("en_US")));
    ClearSearchPaths();
    AddSearchPath("Resources/QML/");
    QmlEngine = new QQmlApplicationEngine;
    // Reset on every test because the install settings are global and the desktop-icon test
    // switches this flag.
    GetInstallSettings().createDesktopIcon = true;
    // Cleared before the controllers are built, so only events from this test are kept.
    events.clear();
    quick = new QuickInstallWndViewCtrl;
    custom = new CustomInstalWndViewCtrl;
    ASSERT_NE(quick->mpQuickInstallWndView, nullptr);
    ASSERT_NE(custom->mpCustomInstalWndView, nullptr);
    quickView = quick->mpQuickInstallWndView;
    customView = custom->mpCustomInstalWndView;
  }
  void TearDown() override {
    // The controllers go before the engine that loaded their windows.
    delete custom;
    delete quick;
    delete QmlEngine;
    QmlEngine = nullptr;
  }

  uitest::ProductFolder folder;
  QuickInstallWndViewCtrl* quick = nullptr;
  CustomInstalWndViewCtrl* custom = nullptr;
  QuickInstallWndView* quickView = nullptr;
  CustomInstalWndView* customView = nullptr;
};

}  // namespace

TEST_F(Windows, TextsComeFromTheTableInTheSystemLanguage) {
  EXPECT_FALSE(quickView->window->isVisible());
  EXPECT_FALSE(customView->window->isVisible());

  EXPECT_EQ(Text(quickView->quickSetupText), "Install now");
  EXPECT_EQ(Text(quickView->customInstallText), "Custom install");
  EXPECT_EQ(Text(quickView->desktopIconsText), "Create desktop shortcut");
  EXPECT_EQ(Text(quickView->readAgreementText), "I have read and agree to the");
  const QString link = QString::fromLatin1(
      "<html></style><font color=\"#00b4ff\"><a href=\"https://www.zazazivezuva.com/p/"
      "agreement1\">Zaza Zivezuva User Agreement</a></font></html>");
  EXPECT_EQ(Text(quickView->agreementLink), link);
  EXPECT_EQ(Text(customView->agreementLink), link);
  EXPECT_EQ(quickView->GetAgreementUrl(), kAgreementUrl);

  // The progress text carries the install button's caption until the first progress report.
  EXPECT_EQ(Text(customView->progressText), "Install");
  EXPECT_EQ(Text(customView->pathLabel), "Install location");
  EXPECT_EQ(custom->alertText, "Zaza Zivezuva is running. Please close it and try again.");
  EXPECT_EQ(custom->alertYesText, "OK");
  EXPECT_EQ(custom->alertNoText, "Cancel");

  QLocale::setDefault(QLocale(QString::fromLatin1("zh_TW")));
  QuickInstallWndViewCtrl chinese;
  EXPECT_EQ(Text(chinese.mpQuickInstallWndView->quickSetupText).toStdString(),
            "\xE7\xAB\x8B\xE5\x8D\xB3\xE5\xAE\x89\xE8\xA3\x9D");  // 立即安裝
}

TEST_F(Windows, ProgressShowsTheTruncatedPercentageAndGreysTheButton) {
  QQuickItem* button = customView->installButton;
  EXPECT_NE(button->property("color").toString(), "#c8c8c8");

  const struct {
    double ratio;
    const char* text;
  } cases[] = {{0.0, "0%"}, {0.257, "25%"}, {0.29, "28%"}, {0.999, "99%"}, {1.0, "100%"}};
  for (const auto& c : cases) {
    emit customView->sigInstallProcess(c.ratio);
    EXPECT_EQ(Text(customView->progressText), c.text) << c.ratio;
    EXPECT_DOUBLE_EQ(customView->progressBar->property("value").toDouble(), c.ratio);
    // The button is grey from the first report on, including a report of zero.
    EXPECT_EQ(button->property("color").toString(), "#c8c8c8");
  }

  // A ratio without a meaningful percentage (package of zero size) leaves the display as it was.
  emit customView->sigInstallProcess(0.5);
  // NaN, infinity and 1e300, whose percentage lies far outside any integer, all leave the text and
  // the bar as they were.
  for (double odd : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
    emit customView->sigInstallProcess(odd);
    EXPECT_EQ(Text(customView->progressText), "50%") << odd;
    EXPECT_DOUBLE_EQ(customView->progressBar->property("value").toDouble(), 0.5);
  }

  // From the install worker the report is queued to the GUI thread.
  std::thread worker([this] { emit customView->sigInstallProcess(0.75); });
  worker.join();
  // Right after join the text is unchanged: the queued report has not been delivered yet, and
  // WaitUntil pumps the events that deliver it.
  EXPECT_EQ(Text(customView->progressText), "50%");
  EXPECT_TRUE(uitest::WaitUntil([this] { return Text(customView->progressText) == "75%"; }));
}

TEST_F(Windows, DeskIconTogglesReachTheirOwnControllers) {
  quickView->window->show();
  ASSERT_TRUE(uitest::WaitUntil([this] { return quickView->window->isExposed(); }));

  // The controllers print to standard output, captured here around each click.
  testing::internal::CaptureStdout();
  uitest::ClickItem(quickView->window, quickView->desktopIconsText);
  const std::string quickOut = testing::internal::GetCapturedStdout();
  // The flag started true (from SetUp), so one click makes both the window property and the global
  // setting false.
  EXPECT_FALSE(quickView->window->property("createshortcuts").toBool());
  EXPECT_FALSE(GetInstallSettings().createDesktopIcon);
  EXPECT_EQ(quickOut, kQuickDeskLine + "0\n");
  // One click gives exactly one recorded event.
  EXPECT_EQ(events, std::vector<std::string>{"sigBtnQuickCreateDeskIconClicked"});

  customView->window->show();
  ASSERT_TRUE(uitest::WaitUntil([this] { return customView->window->isExposed(); }));
  testing::internal::CaptureStdout();
  uitest::ClickItem(customView->window, customView->desktopIconsText);  // true -> false
  uitest::ClickItem(customView->window, customView->desktopIconsText);  // false -> true
  const std::string customOut = testing::internal::GetCapturedStdout();
  // Two lines from the custom-install controller, with 0 then 1, and no line from the
  // quick-install one.
  EXPECT_EQ(customOut, kCustomDeskLine + "0\n" + kCustomDeskLine + "1\n")
      << "the quick-install controller leaves this event alone";
  EXPECT_TRUE(GetInstallSettings().createDesktopIcon);
}

TEST_F(Windows, AgreementFromEitherWindowOpensThePageOnce) {
  TempDir bin;
  const fs::path calls = bin.path() / "calls";
  // A script named xdg-open appends each argument it gets to the calls file; putting its folder
  // first on PATH makes it the one that runs.
  testsupport::WriteFile(bin.path() / "xdg-open",
                         "#!/bin/sh\necho \"$1\" >> '" + calls.string() + "'\n");
  fs::permissions(bin.path() / "xdg-open", fs::perms::owner_all);
  const std::string savedPath = std::getenv("PATH");
  testsupport::SetEnvironment("PATH", (bin.path().string() + ":" + savedPath).c_str());

  quickView->window->show();
  ASSERT_TRUE(uitest::WaitUntil([this] { return quickView->window->isExposed(); }));
  testing::internal::CaptureStdout();
  uitest::ClickItem(quickView->window, quickView->agreementLink);  // the link itself
  // The custom window's signal is invoked directly instead of clicking its link.
  QMetaObject::invokeMethod(customView->window, "sigOpenAgreementPage");
  const std::string out = testing::internal::GetCapturedStdout();
  // Each open prints 24 dots followed by the address, so two opens print this twice.
  const std::string expected = std::string("........................") + kAgreementUrl + "\n";
  EXPECT_EQ(out, expected + expected);
  EXPECT_EQ(events, (std::vector<std::string>{"sigOpenAgreementPage", "sigOpenAgreementPage"}));

  const std::string twice = std::string(kAgreementUrl) + "\n" + kAgreementUrl + "\n";
  // The script runs on its own, so the test waits until both addresses have been written.
  EXPECT_TRUE(uitest::WaitUntil([&] { return ReadFile(calls) == twice; }))
      << ReadFile(calls);
  testsupport::SetEnvironment("PATH", savedPath.c_str());
}

TEST_F(Windows, InstallEndFromTheWorkerClosesBothWindows) {
  quickView->window->show();
  customView->window->show();
  // The end of installation is signalled from another thread; both windows must become hidden once
  // the queued event is handled.
  std::thread worker([this] { emit customView->sigInstallEnd(); });
  worker.join();
  EXPECT_TRUE(uitest::WaitUntil([this] {
    return !quickView->window->isVisible() && !customView->window->isVisible();
  }));
}

TEST_F(Windows, InstallButtonIsInactiveWhileBtnBeEnabledIsFalse) {
  customView->SetInstallDir("/opt/Zaza Zivezuva");
  customView->window->show();
  ASSERT_TRUE(uitest::WaitUntil([this] { return customView->window->isExposed(); }));

  {
    // The click starts an installation; with no package in the test folder the user is told so.
    uitest::ModalHandler dismiss([](QWidget* modal) {
      ASSERT_NE(qobject_cast<QMessageBox*>(modal), nullptr);
      static_cast<QDialog*>(modal)->accept();
    });
    uitest::ClickItem(customView->window, customView->installButton);
    EXPECT_TRUE(dismiss.handled());
  }
  EXPECT_EQ(events, std::vector<std::string>{"sigBtnInstallClicked"});
  // After the message the window is back out of the installing state, with the button enabled.
  EXPECT_TRUE(customView->window->property("btn_be_enabled").toBool()) << "left the installing state";

  customView->window->setProperty("btn_be_enabled", false);
  // With btn_be_enabled false the click must not raise a second event, so the count stays at one.
  uitest::ClickItem(customView->window, customView->installButton);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(Windows, FolderBrowserSetsTheChosenFolderAndCancelKeepsTheOld) {
  customView->SetInstallDir("/opt/Zaza Zivezuva");
  {
    // Rejecting the folder dialog must leave the field as it was.
    uitest::ModalHandler cancel([](QWidget* modal) {
      ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
      static_cast<QDialog*>(modal)->reject();
    });
    QMetaObject::invokeMethod(customView->window, "sigBtnSelectInstallDir");
    EXPECT_TRUE(cancel.handled());
  }
  EXPECT_EQ(customView->GetInstallDir(), "/opt/Zaza Zivezuva");

  TempDir target;
  const fs::path chosen = target.path() / "Zaza Zivezuva";
  fs::create_directory(chosen);
  {
    uitest::ModalHandler accept([&chosen](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      // Setting the dialog's folder and accepting makes that folder the choice.
      dialog->setDirectory(QString::fromStdString(chosen.string()));
      static_cast<QDialog*>(dialog)->accept();
    });
    QMetaObject::invokeMethod(customView->window, "sigBtnSelectInstallDir");
    EXPECT_TRUE(accept.handled());
  }
  // The chosen folder itself, no product folder appended.
  EXPECT_EQ(customView->GetInstallDir(), chosen.string());
  EXPECT_EQ(events, (std::vector<std::string>{"sigBtnSelectInstallDir", "sigBtnSelectInstallDir"}));
}

// The folder browser opens where the field points: the folder itself, or the deepest level of it
// that exists (a new folder is chosen through its parent); a relative field counts from home.
TEST_F(Windows, FolderBrowserOpensAtTheFieldsFolder) {
  // Each field value maps to the folder the dialog opens in: trailing separators and surrounding
  // spaces are dropped, a path that does not exist yet opens at its deepest existing level, and a
  // relative path counts from home, so "not there yet" opens at home itself.
  TempDir temp;
  const fs::path programs = temp.path() / "Programs";
  fs::create_directories(programs);
  const fs::path home = QDir::homePath().toStdString();
  const struct {
    std::string field;
    fs::path opens;
  } cases[] = {
      {programs.string(), programs},
      {programs.string() + "/", programs},
      {(programs / "Zaza Zivezuva").string(), programs},
      {(programs / "new" / "deeper" / "Zaza Zivezuva").string(), programs},
      {"  " + programs.string() + "  ", programs},
      {"not there yet", home},
  };
  for (const auto& c : cases) {
    customView->SetInstallDir(c.field);
    QString opened;
    {
      uitest::ModalHandler look([&opened](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        opened = dialog->directory().absolutePath();
        dialog->reject();
      });
      QMetaObject::invokeMethod(customView->window, "sigBtnSelectInstallDir");
      EXPECT_TRUE(look.handled()) << c.field;
    }
    EXPECT_EQ(opened.toStdString(), c.opens.string()) << "field \"" << c.field << "\"";
    // Every case is rejected, so the field keeps exactly what was set, spaces included.
    EXPECT_EQ(customView->GetInstallDir(), c.field) << "cancelled: the field stays";
  }
}

// Where the installation goes shows as the field changes, before the install button is pressed:
// a folder of the user's own gets a folder of the product inside it, and the window says so.
TEST_F(Windows, FinalFolderShowsAsTheFieldChanges) {
  TempDir temp;
  const fs::path empty = temp.path() / "empty";
  fs::create_directories(empty);
  const fs::path mine = temp.path() / "My Files";
  testsupport::MakeFile(mine / "notes.txt", "the user's own");
  const fs::path ours = temp.path() / "earlier";
  // An uninstall list naming the program file marks the folder as an earlier install of the
  // product, which gets no extra folder.
  testsupport::MakeFile(ours / "Uninstall.xml", "<f>ZazaZivezuva.exe</f>\n");
  testsupport::MakeFile(ours / "ZazaZivezuva.exe", "product");
  // The user's own folder that happens to carry the product's name gets one inside it too.
  const fs::path named = temp.path() / "named";
  // The product-named folder already holds a file of its own besides the subfolder, so it counts
  // as the user's folder and gets a new one inside.
  testsupport::MakeFile(named / "a.txt", "a");
  testsupport::MakeFile(named / "Zaza Zivezuva" / "b.txt", "b");
  // Paths as the installer shows them: in the platform's separators.
  auto native = [](const fs::path& path) {
    return QDir::toNativeSeparators(QString::fromStdString(path.string())).toStdString();
  };
  const std::string inside =
      "This folder is not empty, so Zaza Zivezuva will be installed in a new folder inside it:";
  const std::string plain = "Zaza Zivezuva will be installed in:";
  const struct {
    std::string field;
    std::string shown;  // empty: nothing beside the field
    std::string caption;
  } cases[] = {
      {native(empty), "", ""},
      {native(temp.path() / "missing"), "", ""},
      {native(ours), "", ""},
      {native(mine), native(mine / "Zaza Zivezuva"), inside},
      {native(named), native(named / "Zaza Zivezuva" / "Zaza Zivezuva"), inside},
      {"relative",
       QDir::toNativeSeparators(QDir::home().absoluteFilePath(QStringLiteral("relative")))
           .toStdString(),
       plain},
  };
  // The target line, its caption and the path text are found by their objectName in the QML
  // document.
  QQuickItem* line = customView->window->findChild<QQuickItem*>("install_target_line");
  QQuickItem* caption = customView->window->findChild<QQuickItem*>("text_install_target_caption");
  QQuickItem* path = customView->window->findChild<QQuickItem*>("text_install_target");
  ASSERT_NE(line, nullptr);
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(path, nullptr);
  for (const auto& c : cases) {
    customView->SetInstallDir(c.field);
    // The line shows only for the cases that expect a path; the others are checked no further.
    EXPECT_EQ(line->isVisible(), !c.shown.empty()) << c.field;
    if (c.shown.empty()) continue;
    EXPECT_EQ(Text(path).toStdString(), c.shown) << c.field;
    EXPECT_EQ(Text(caption).toStdString(), c.caption) << c.field;
  }

  // Typed by the user into the field: the line follows each change.
  customView->SetInstallDir(native(temp.path()) + static_cast<char>(QDir::separator().unicode()));
  customView->window->show();
  customView->window->requestActivate();
  // Key clicks only reach a window once it is active; the long timeout allows for slow window
  // managers.
  ASSERT_TRUE(uitest::WaitUntil([this] { return customView->window->isActive(); }, 30000));
  QQuickItem* field = customView->window->findChild<QQuickItem*>("field_install_dir");
  ASSERT_NE(field, nullptr);
  field->forceActiveFocus();
  // One past the folder's length puts the cursor after the trailing separator.
  field->setProperty("cursorPosition", static_cast<int>(native(temp.path()).size() + 1));
  for (const char character : std::string("My Files")) {
    QTest::keyClick(customView->window, character);
  }
  // Waits for the typed text to reach the controller through the event loop.
  ASSERT_TRUE(uitest::WaitUntil([&] { return customView->GetInstallDir() == native(mine); },
                                30000))
      << customView->GetInstallDir();
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(Text(path).toStdString(), native(mine / "Zaza Zivezuva"));
  // Backspace removes the final "s", leaving "My File", a folder that does not exist, so no line
  // is shown.
  QTest::keyClick(customView->window, Qt::Key_Backspace);
  const std::string shorter = native(temp.path() / "My File");
  ASSERT_TRUE(uitest::WaitUntil([&] { return customView->GetInstallDir() == shorter; }, 30000));
  EXPECT_FALSE(line->isVisible()) << "\"My File\" does not exist: used as it stands";
}

TEST_F(Windows, InstallErrorShowsTheLocalisedAlert) {
  QString title, text;
  QStringList buttons;
  // Set up before the signal, because the message box opens, and runs its modal loop, while the
  // signal is emitted.
  uitest::ModalHandler answer([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    for (QAbstractButton* button : box->buttons()) {
      buttons << button->text() + ":" + QString::number(box->buttonRole(button));
    }
    // The last button closes the box, ending the modal loop so the emit returns.
    box->buttons().last()->click();
  });
  emit customView->sigInstallError();
  ASSERT_TRUE(answer.handled());
  EXPECT_EQ(title, "ZazaZivezuva");
  EXPECT_EQ(text, "Zaza Zivezuva is running. Please close it and try again.");
  buttons.sort();
  // Sorted so the order of the buttons does not matter; 5 and 6 are QMessageBox's YesRole and
  // NoRole.
  EXPECT_EQ(buttons, (QStringList{"Cancel:6", "OK:5"}));
}

TEST(WindowsWithoutDocuments, ControllersStandWithoutViews) {
  StartComponentsOnce();
  TempDir empty;
  // An empty current folder with no Resources, so neither controller finds a window document.
  testsupport::ScopedCurrentDir inside(empty.path());
  ClearSearchPaths();
  AddSearchPath("Resources/QML/");
  QmlEngine = new QQmlApplicationEngine;
  {
    QuickInstallWndViewCtrl quick;
    CustomInstalWndViewCtrl custom;
    EXPECT_EQ(quick.mpQuickInstallWndView, nullptr);
    EXPECT_EQ(custom.mpCustomInstalWndView, nullptr);
    // Each view event is dispatched to controllers without views; the test passes when none of
    // them fails.
    for (const char* name : {"sigBtnQuickCreateDeskIconClicked", "sigOpenAgreementPage",
                             "sigInstallEnd", "sigBtnSelectInstallDir",
                             "sigBtnCustomCreateDeskIconClicked", "sigBtnInstallClicked"}) {
      DispatchViewEvent(name, nullptr);
    }
  }
  // The engine is deleted only after the block, once both controllers are gone.
  delete QmlEngine;
  QmlEngine = nullptr;
}
