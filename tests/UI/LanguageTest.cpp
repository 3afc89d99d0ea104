// Both windows in each of the thirteen languages: every character covered by the fonts the
// windows name, every text inside its item and clear of its neighbours, right-to-left languages
// mirrored, and every control reachable and usable from the keyboard and by screen readers.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QLocale>
#include <QAbstractButton>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>
#include <QString>
#include <QVariant>
#include <QtTest/QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Framework/SearchPaths.h"
#include "Install/InstallSettings.h"
#include "Locale/LocaleMapping.h"
#include "UI/Ctrl/CustomInstalWndViewCtrl.h"
#include "UI/Ctrl/QuickInstallWndViewCtrl.h"
#include "UI/View/ViewEvents.h"
#include "UI/View/WindowLanguage.h"
#include "tests/Support/Command.h"
#include "tests/Support/Files.h"
#include "tests/Support/TempDir.h"
#include "tests/UI/UiTestSupport.h"

namespace {

// Language code of the table and a system locale that selects it.
const std::vector<std::pair<std::string, const char*>> kLanguages = {
    {"ZH-TW", "zh_TW"}, {"EN-US", "en_US"}, {"ID-ID", "id_ID"},  {"VI-VN", "vi_VN"},
    {"TH-TH", "th_TH"}, {"FIL-PH", "fil_PH"}, {"MS-MY", "ms_MY"}, {"UR-PK", "ur_PK"},
    {"AR-AE", "ar_AE"}, {"PT-BR", "pt_BR"}, {"ES-ES", "es_ES"},  {"HI-IN", "hi_IN"},
    {"TR-TR", "tr_TR"}};

std::vector<std::string> events;
void RecordEvent(BaseWndView*, std::string name) {
  if (name != "BaseViewTimer") events.push_back(name);
}

void StartComponentsOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  uitest::EnsureApplication();
  LocaleTablesStartHook();
  QuickInstallWndStartHook();
  CustomInstalWndStartHook();
  RegisterViewEventHandler(RecordEvent);
}

// The table as text: header codes, then key -> one text per column.
struct Table {
  std::vector<std::string> codes;
  std::map<std::string, std::vector<std::string>> rows;
};

Table ReadTable() {
  Table table;
  std::ifstream file("Resources/Locale/zuvuririzerive.tsv", std::ios::binary);
  std::string line;
  bool header = true;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    if (cells.empty()) continue;
    if (header) {
      table.codes.assign(cells.begin() + 1, cells.end());
      header = false;
    } else {
      table.rows[cells[0]].assign(cells.begin() + 1, cells.end());
    }
  }
  return table;
}

QString PlainText(const QString& text) {
  QString plain = text;
  plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  return plain;
}

// Characters no font has to draw: spaces, line ends and the invisible joining controls.
bool NeedsNoGlyph(uint ucs4) {
  const QChar::Category category = QChar::category(ucs4);
  return QChar::isSpace(ucs4) || category == QChar::Other_Control ||
         category == QChar::Other_Format;
}

// The families of the list that this machine has, each as the real font (not a substitute).
std::vector<QRawFont> InstalledFonts(const QStringList& families) {
  std::vector<QRawFont> fonts;
  const QStringList installed = QFontDatabase().families();
  for (const QString& family : families) {
    if (!installed.contains(family)) continue;
    QFont font(family);
    QRawFont raw = QRawFont::fromFont(font);
    if (raw.isValid() && raw.familyName() == family) fonts.push_back(raw);
  }
  return fonts;
}

// The fonts of Resources/Fonts/ read from their files, by family: what they draw whatever the
// system has.
std::map<QString, QRawFont> ShippedFontFiles() {
  std::map<QString, QRawFont> fonts;
  const QDir folder(QStringLiteral("Resources/Fonts"));
  for (const QString& name : folder.entryList({"*.ttf"}, QDir::Files)) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    QRawFont font(file.readAll(), 16);
    EXPECT_TRUE(font.isValid()) << name.toStdString();
    if (font.isValid()) fonts[font.familyName()] = font;
  }
  return fonts;
}

// The characters the window documents spell as escapes ("\u2715"): drawn like the table's texts.
QString DocumentGlyphs() {
  QString glyphs;
  const QRegularExpression escape(QStringLiteral("\\\\u([0-9A-Fa-f]{4})"));
  QDirIterator it(QStringLiteral("Resources/QML"), {"*.qml"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString document = QString::fromUtf8(file.readAll());
    for (auto match = escape.globalMatch(document); match.hasNext();) {
      glyphs += QChar(match.next().captured(1).toUShort(nullptr, 16));
    }
  }
  return glyphs;
}

// The glyphs missing (index 0: drawn as nothing or a box) when Qt lays out `text` with the fonts
// of `families`. Shaping can ask for characters the text does not hold: Thai SARA AM becomes
// NIKHAHIT and SARA AA.
QString MissingGlyphs(const QString& text, const QStringList& families) {
  QFont font;
  font.setFamily(families.first());
  font.setFamilies(families);
  font.setPixelSize(16);
  QTextLayout layout(text, font);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(100000);
  }
  layout.endLayout();
  QString missing;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    if (run.glyphIndexes().contains(0)) missing += " in " + run.rawFont().familyName();
  }
  return missing;
}

// The characters of `text` that none of `fonts` has, as a readable list.
QString Uncovered(const QString& text, const std::vector<QRawFont>& fonts) {
  QString missing;
  for (uint ucs4 : text.toUcs4()) {
    if (NeedsNoGlyph(ucs4)) continue;
    bool covered = false;
    for (const QRawFont& font : fonts) covered = covered || font.supportsCharacter(ucs4);
    if (!covered) missing += QStringLiteral(" U+%1").arg(ucs4, 4, 16, QLatin1Char('0'));
  }
  return missing;
}

bool IsText(const QQuickItem* item) {
  const char* name = item->metaObject()->className();
  return qstrcmp(name, "QQuickText") == 0 || qstrcmp(name, "QQuickTextInput") == 0;
}

// Shown items with a size: texts, controls and the progress bar.
void CollectContent(QQuickItem* item, std::vector<QQuickItem*>& out) {
  if (!item->isVisible() || item->opacity() == 0) return;
  if (item->width() > 0 && item->height() > 0 &&
      (IsText(item) || item->activeFocusOnTab() || item->objectName() == "progress_bar")) {
    out.push_back(item);
  }
  for (QQuickItem* child : item->childItems()) CollectContent(child, out);
}

QRectF SceneRect(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QString Describe(const QQuickItem* item) {
  QString name = item->objectName();
  if (name.isEmpty()) name = QString::fromLatin1(item->metaObject()->className());
  const QString text = item->property("text").toString();
  return name + (text.isEmpty() ? QString() : " \"" + PlainText(text).left(40) + "\"");
}

bool IsAncestor(const QQuickItem* ancestor, const QQuickItem* item) {
  for (const QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
    if (up == ancestor) return true;
  }
  return false;
}

// Every text fits its item, every item lies inside its parent and the window, and no two items
// that are not nested overlap. Returns the faults found, one per line.
std::string GeometryFaults(QQuickWindow* window) {
  std::ostringstream faults;
  std::vector<QQuickItem*> items;
  CollectContent(window->contentItem(), items);
  const QRectF windowRect(0, 0, window->width(), window->height());
  constexpr double kSlack = 0.5;
  for (QQuickItem* item : items) {
    const QRectF rect = SceneRect(item);
    if (!windowRect.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(rect)) {
      faults << "outside the window: " << Describe(item).toStdString() << "\n";
    }
    if (QQuickItem* parent = item->parentItem()) {
      if (!SceneRect(parent).adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(rect)) {
        faults << "outside its parent: " << Describe(item).toStdString() << "\n";
      }
    }
    // A text input scrolls its text; every other text must fit.
    if (qstrcmp(item->metaObject()->className(), "QQuickText") == 0) {
      const double contentWidth = item->property("contentWidth").toDouble();
      const double contentHeight = item->property("contentHeight").toDouble();
      if (contentWidth > item->width() + kSlack || contentHeight > item->height() + kSlack) {
        faults << "text larger than its item (" << contentWidth << "x" << contentHeight << " in "
               << item->width() << "x" << item->height() << "): " << Describe(item).toStdString()
               << "\n";
      }
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      if (IsAncestor(items[i], items[j]) || IsAncestor(items[j], items[i])) continue;
      const QRectF overlap = SceneRect(items[i]).intersected(SceneRect(items[j]));
      if (overlap.width() > kSlack && overlap.height() > kSlack) {
        faults << "overlap: " << Describe(items[i]).toStdString() << " and "
               << Describe(items[j]).toStdString() << "\n";
      }
    }
  }
  return faults.str();
}

// The faults once a change has been laid out: that happens when the next frame is drawn, which a
// loaded machine may do late. A fault that stays is reported after the wait.
std::string SettledFaults(QQuickWindow* window) {
  uitest::WaitUntil([window] { return GeometryFaults(window).empty(); }, 15000);
  return GeometryFaults(window);
}

class Languages : public ::testing::Test {
 protected:
  void SetUp() override {
    StartComponentsOnce();
    LoadLocaleMapping();
    ClearSearchPaths();
    AddSearchPath("Resources/QML/");
    GetInstallSettings().createDesktopIcon = true;
    events.clear();
  }
  void TearDown() override { Close(); }

  void Open(const char* locale) {
    Close();
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    QmlEngine = new QQmlApplicationEngine;
    quick = new QuickInstallWndViewCtrl;
    custom = new CustomInstalWndViewCtrl;
    ASSERT_NE(quick->mpQuickInstallWndView, nullptr);
    ASSERT_NE(custom->mpCustomInstalWndView, nullptr);
    quickWindow = quick->mpQuickInstallWndView->window;
    customWindow = custom->mpCustomInstalWndView->window;
    custom->mpCustomInstalWndView->SetInstallDir(DefaultInstallDir());
  }
  void Close() {
    delete custom;
    delete quick;
    custom = nullptr;
    quick = nullptr;
    delete QmlEngine;
    QmlEngine = nullptr;
  }

  // Shows the window, makes it the active one and lets it lay out.
  static void ShowActive(QQuickWindow* window) {
    window->show();
    window->requestActivate();
    ASSERT_TRUE(uitest::WaitUntil([window] { return window->isExposed() && window->isActive(); }));
    uitest::ProcessEventsFor(50);
  }

  // Starts an installation into `target` from the custom window with Return, presses Escape
  // while it runs and answers the box with the button of `role` (any other box, a failure, is
  // closed so that the test ends). The box's text.
  QString EscapeWhileInstalling(const std::filesystem::path& target,
                                QMessageBox::ButtonRole role) {
    Open("en_US");
    custom->mpCustomInstalWndView->SetInstallDir(target.string());
    ShowActive(customWindow);
    EXPECT_EQ(Focused(customWindow), "btn_install");
    QString question;
    uitest::ModalHandler answer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      question = box->text();
      QAbstractButton* chosen = box->buttons().last();
      for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role) chosen = button;
      }
      chosen->click();
    });
    testing::internal::CaptureStdout();
    QTest::keyClick(customWindow, Qt::Key_Return);
    EXPECT_TRUE(customWindow->property("installing").toBool());
    QTest::keyClick(customWindow, Qt::Key_Escape);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(answer.handled());
    return question;
  }

  static QQuickItem* Item(QQuickWindow* window, const char* name) {
    return window->findChild<QQuickItem*>(QString::fromLatin1(name));
  }

  static QString Focused(QQuickWindow* window) {
    return window->activeFocusItem() != nullptr ? window->activeFocusItem()->objectName()
                                                : QString();
  }

  uitest::ProductFolder folder;
  QuickInstallWndViewCtrl* quick = nullptr;
  CustomInstalWndViewCtrl* custom = nullptr;
  QQuickWindow* quickWindow = nullptr;
  QQuickWindow* customWindow = nullptr;
};

}  // namespace

TEST_F(Languages, EveryTextOfTheTableIsCoveredByTheWindowFonts) {
  // What the installer has at start-up: the system's fonts and the ones it ships.
  const QStringList shipped = RegisterShippedFonts();
  for (const QString& family : ShippedFontFamilies()) {
    EXPECT_TRUE(shipped.contains(family)) << family.toStdString() << " is not shipped";
  }
  const Table table = ReadTable();
  ASSERT_EQ(table.codes.size(), kLanguages.size());
  for (size_t column = 0; column < table.codes.size(); ++column) {
    const std::string& code = table.codes[column];
    const std::vector<QRawFont> fonts = InstalledFonts(WindowFontFamilies(code));
    ASSERT_FALSE(fonts.empty()) << code << ": none of the window fonts is installed";
    for (const auto& [key, texts] : table.rows) {
      ASSERT_GT(texts.size(), column) << key << " has no " << code << " text";
      const QString text = QString::fromStdString(texts[column]);
      EXPECT_FALSE(text.trimmed().isEmpty()) << key << " is empty in " << code;
      EXPECT_EQ(Uncovered(text, fonts), QString()) << code << " " << key;
    }
  }
}

// A system with none of the families the lists name first (a Windows without Nirmala UI or
// Leelawadee UI, a bare Wine prefix) draws with the shipped fonts alone: they end every language's
// list, cover each text of the table and the documents' glyphs, and each script of a text falls
// to one font as Qt picks them (a word split over two fonts loses its joins and shaping).
TEST_F(Languages, ShippedFontsAloneCoverEveryTextOfTheTable) {
  const std::map<QString, QRawFont> files = ShippedFontFiles();
  const QStringList shipped = ShippedFontFamilies();
  RegisterShippedFonts();  // for the layout with them alone
  for (const QString& family : shipped) {
    EXPECT_EQ(files.count(family), 1u) << "no file of " << family.toStdString();
  }
  const Table table = ReadTable();
  ASSERT_EQ(table.codes.size(), kLanguages.size());
  const QString glyphs = DocumentGlyphs();
  EXPECT_TRUE(glyphs.contains(QChar(0x2715))) << "the title bar's close glyph is drawn from a font";
  for (size_t column = 0; column < table.codes.size(); ++column) {
    const std::string& code = table.codes[column];
    const QStringList families = WindowFontFamilies(code);
    const QStringList tail = families.mid(families.size() - shipped.size());
    ASSERT_EQ(QSet<QString>(tail.begin(), tail.end()), QSet<QString>(shipped.begin(), shipped.end()))
        << code << ": the list does not end with the shipped families";
    std::vector<QRawFont> fonts;
    for (const QString& family : tail) {
      if (files.count(family) != 0) fonts.push_back(files.at(family));
    }
    std::vector<std::pair<std::string, QString>> texts = {{"window glyphs", glyphs}};
    for (const auto& [key, row] : table.rows) {
      ASSERT_GT(row.size(), column) << key << " has no " << code << " text";
      texts.emplace_back(key, QString::fromStdString(row[column]));
    }
    for (const auto& [key, text] : texts) {
      EXPECT_EQ(Uncovered(text, fonts), QString()) << code << " " << key;
      EXPECT_EQ(MissingGlyphs(text, tail).toStdString(), "") << code << " " << key;
      std::map<QChar::Script, QString> fontOfScript;
      for (uint ucs4 : text.toUcs4()) {
        const QChar::Script script = QChar::script(ucs4);
        if (NeedsNoGlyph(ucs4) || script <= QChar::Script_Common) continue;
        for (const QRawFont& font : fonts) {
          if (!font.supportsCharacter(ucs4)) continue;
          const auto known = fontOfScript.emplace(script, font.familyName()).first;
          EXPECT_EQ(known->second, font.familyName())
              << code << " " << key << ": U+" << std::hex << ucs4 << " falls to another font";
          break;
        }
      }
    }
  }
}

TEST_F(Languages, EveryShownTextUsesTheFontListAndIsCovered) {
  for (const auto& [code, locale] : kLanguages) {
    Open(locale);
    const QStringList families = WindowFontFamilies(code);
    const std::vector<QRawFont> fonts = InstalledFonts(families);
    for (QQuickWindow* window : {quickWindow, customWindow}) {
      window->setProperty("installing", true);
      std::vector<QQuickItem*> items;
      CollectContent(window->contentItem(), items);
      window->setProperty("installing", false);
      for (QQuickItem* item : items) {
        if (!IsText(item)) continue;
        EXPECT_EQ(item->property("font").value<QFont>().families(), families)
            << code << " " << Describe(item).toStdString();
        EXPECT_EQ(Uncovered(PlainText(item->property("text").toString()), fonts), QString())
            << code << " " << Describe(item).toStdString();
      }
    }
  }
}

TEST_F(Languages, EveryTextFitsItsPlaceInBothWindows) {
  // A folder of the user's own with a long path, which the window shortens.
  testsupport::TempDir temp;
  const std::filesystem::path mine =
      temp.path() / "Documents of the user with a rather long name" / "Projects and more";
  testsupport::MakeFile(mine / "notes.txt", "the user's own");
  for (const auto& [code, locale] : kLanguages) {
    Open(locale);
    ShowActive(quickWindow);
    EXPECT_EQ(GeometryFaults(quickWindow), "") << code << " quick-install window";
    quickWindow->hide();

    ShowActive(customWindow);
    EXPECT_EQ(GeometryFaults(customWindow), "") << code << " custom-install window";
    // A folder of the user's own: the sentence and the final folder show under the field.
    custom->mpCustomInstalWndView->SetInstallDir(mine.string());
    ASSERT_TRUE(Item(customWindow, "install_target_line")->isVisible()) << code;
    EXPECT_EQ(SettledFaults(customWindow), "") << code << " custom-install window, own folder";
    custom->mpCustomInstalWndView->SetInstallDir(DefaultInstallDir());
    // Installing: the progress bar shows and the button carries the percentage.
    customWindow->setProperty("btn_be_enabled", false);
    customWindow->setProperty("installing", true);
    emit custom->mpCustomInstalWndView->sigInstallProcess(1.0);
    EXPECT_EQ(SettledFaults(customWindow), "") << code << " custom-install window, installing";
    customWindow->hide();
  }
}

TEST_F(Languages, ArabicAndUrduWindowsAreMirrored) {
  for (const auto& [code, locale] : kLanguages) {
    Open(locale);
    const bool rightToLeft = code == "AR-AE" || code == "UR-PK";
    EXPECT_EQ(QGuiApplication::layoutDirection() == Qt::RightToLeft, rightToLeft) << code;
    ShowActive(quickWindow);
    ShowActive(customWindow);
    auto centreX = [](QQuickItem* item) { return SceneRect(item).center().x(); };
    const double quickMiddle = quickWindow->width() / 2.0;
    const double customMiddle = customWindow->width() / 2.0;

    // The agreement starts the bottom line, custom install ends it.
    EXPECT_EQ(centreX(Item(quickWindow, "check_agreement")) > quickMiddle, rightToLeft) << code;
    EXPECT_EQ(centreX(Item(quickWindow, "btn_custom_install")) < quickMiddle, rightToLeft) << code;
    // The close button sits at the end of the title bar's reading direction.
    EXPECT_EQ(centreX(Item(quickWindow, "btn_close")) < quickMiddle, rightToLeft) << code;
    EXPECT_EQ(centreX(Item(customWindow, "btn_install")) < customMiddle, rightToLeft) << code;
    EXPECT_EQ(centreX(Item(customWindow, "btn_browse")) < customMiddle, rightToLeft) << code;
    // Captions start at the reading direction's start.
    EXPECT_EQ(Item(customWindow, "install_path")->property("effectiveHorizontalAlignment").toInt(),
              rightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        << code;

    // The agreement sentence in reading order: its first part comes first in the direction read.
    for (QQuickWindow* window : {quickWindow, customWindow}) {
      const QRectF first = SceneRect(Item(window, "text_has_read"));
      const QRectF link = SceneRect(Item(window, "user_protoco"));
      const QRectF check = SceneRect(Item(window, "check_agreement"));
      if (qAbs(first.top() - link.top()) < 1) {
        EXPECT_EQ(link.right() <= first.left() + 0.5, rightToLeft) << code;
        EXPECT_EQ(link.left() >= first.right() - 0.5, !rightToLeft) << code;
      } else {
        EXPECT_GT(link.top(), first.top()) << code << ": the link follows on a later line";
      }
      EXPECT_EQ(check.left() >= first.right() - 0.5, rightToLeft) << code;
    }
    quickWindow->hide();
    customWindow->hide();
  }
}

TEST_F(Languages, TabAndShiftTabVisitEveryControlInReadingOrderWithAVisibleFocus) {
  Open("en_US");
  const struct {
    QQuickWindow* window;
    std::vector<QString> order;  // from the control that has the focus when the window opens
  } cases[] = {
      {quickWindow,
       {"btn_quick_install", "toggle_desktop_icon", "check_agreement", "link_agreement",
        "btn_custom_install", "btn_minimize", "btn_close"}},
      {customWindow,
       {"btn_install", "btn_minimize", "btn_close", "field_install_dir", "btn_browse",
        "toggle_desktop_icon", "check_agreement", "link_agreement"}},
  };
  for (const auto& c : cases) {
    ShowActive(c.window);
    for (size_t i = 0; i <= c.order.size(); ++i) {
      const QString expected = c.order[i % c.order.size()];
      ASSERT_EQ(Focused(c.window), expected) << "Tab " << i;
      QQuickItem* focused = c.window->activeFocusItem();
      if (QQuickItem* ring = focused->findChild<QQuickItem*>(QStringLiteral("focus_ring"))) {
        EXPECT_TRUE(ring->isVisible()) << expected.toStdString();
      } else {
        // The text field shows its focus in its frame's border.
        EXPECT_EQ(expected, "field_install_dir");
        EXPECT_EQ(focused->parentItem()->property("border").value<QObject*>()->property("width"),
                  2);
      }
      QTest::keyClick(c.window, Qt::Key_Tab);
    }
    for (size_t i = c.order.size() + 1; i-- > 0;) {
      QTest::keyClick(c.window, Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_EQ(Focused(c.window), c.order[i % c.order.size()]) << "Shift+Tab " << i;
    }
    c.window->hide();
  }
}

TEST_F(Languages, EnterAndSpaceActivateTheFocusedControl) {
  Open("en_US");
  ShowActive(quickWindow);
  // Space on the desktop-icon toggle, Enter on the agreement link.
  QTest::keyClick(quickWindow, Qt::Key_Tab);
  ASSERT_EQ(Focused(quickWindow), "toggle_desktop_icon");
  testing::internal::CaptureStdout();
  QTest::keyClick(quickWindow, Qt::Key_Space);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(quickWindow->property("createshortcuts").toBool());
  EXPECT_FALSE(GetInstallSettings().createDesktopIcon);
  QTest::keyClick(quickWindow, Qt::Key_Tab);
  QTest::keyClick(quickWindow, Qt::Key_Space);
  EXPECT_FALSE(quickWindow->property("agreed").toBool()) << "Space unticks the agreement";
  QTest::keyClick(quickWindow, Qt::Key_Space);
  EXPECT_TRUE(quickWindow->property("agreed").toBool());
  EXPECT_EQ(events, (std::vector<std::string>{"sigBtnQuickCreateDeskIconClicked"}));
  quickWindow->hide();

  // Enter on the install button starts an installation; without a package here the user is told.
  events.clear();
  ShowActive(customWindow);
  ASSERT_EQ(Focused(customWindow), "btn_install");
  {
    uitest::ModalHandler dismiss([](QWidget* modal) {
      ASSERT_NE(qobject_cast<QMessageBox*>(modal), nullptr);
      static_cast<QDialog*>(modal)->accept();
    });
    QTest::keyClick(customWindow, Qt::Key_Return);
    EXPECT_TRUE(dismiss.handled());
  }
  EXPECT_EQ(events, (std::vector<std::string>{"sigBtnInstallClicked"}));
}

TEST_F(Languages, EscapeClosesAnIdleWindow) {
  Open("en_US");
  for (QQuickWindow* window : {quickWindow, customWindow}) {
    ShowActive(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(uitest::WaitUntil([window] { return !window->isVisible(); }))
        << window->objectName().toStdString();
  }
}

TEST_F(Languages, EveryControlHasAnAccessibleNameAndRole) {
  for (const char* locale : {"en_US", "ar_AE"}) {
    Open(locale);
    for (QQuickWindow* window : {quickWindow, customWindow}) {
      ShowActive(window);
      std::vector<QQuickItem*> items;
      CollectContent(window->contentItem(), items);
      int controls = 0;
      for (QQuickItem* item : items) {
        if (!item->activeFocusOnTab()) continue;
        ++controls;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        ASSERT_NE(accessible, nullptr) << Describe(item).toStdString();
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
            << locale << " " << Describe(item).toStdString();
        const QAccessible::Role role = accessible->role();
        EXPECT_TRUE(role == QAccessible::Button || role == QAccessible::CheckBox ||
                    role == QAccessible::Link || role == QAccessible::EditableText)
            << locale << " " << Describe(item).toStdString() << " role " << role;
      }
      EXPECT_GE(controls, 7) << window->objectName().toStdString();
      window->hide();
    }
  }
}

// Without anything that opens web pages the user still gets the address, in a box, as text that
// can be selected and copied.
TEST_F(Languages, AgreementPageThatNothingOpensShowsItsAddress) {
  uitest::ProcessEventsFor(1);
  const std::string savedPath = std::getenv("PATH");
  testsupport::TempDir empty;
  const struct {
    const char* locale;
    const char* sentence;
  } cases[] = {
      {"en_US", "No program could open the user agreement. Copy this address into your web "
                "browser:"},
      {"th_TH", "\xE0\xB9\x84\xE0\xB8\xA1\xE0\xB9\x88\xE0\xB8\xA1\xE0\xB8\xB5"},  // starts "ไม่มี"
  };
  for (const auto& c : cases) {
    Open(c.locale);
    testsupport::SetEnvironment("PATH", empty.path().string().c_str());
    QString text, detail;
    bool selectable = false;
    {
      uitest::ModalHandler read([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        detail = box->informativeText();
        selectable = box->textInteractionFlags() & Qt::TextSelectableByMouse;
        box->accept();
      });
      testing::internal::CaptureStdout();
      QMetaObject::invokeMethod(customWindow, "sigOpenAgreementPage");
      testing::internal::GetCapturedStdout();
      EXPECT_TRUE(read.handled()) << c.locale;
    }
    testsupport::SetEnvironment("PATH", savedPath.c_str());
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.sentence))) << text.toStdString();
    EXPECT_EQ(detail, "https://www.zazazivezuva.com/p/agreement1");
    EXPECT_TRUE(selectable);
  }
}

// Escape during an installation is a close like any other: the user is asked whether to stop,
// and yes stops and rolls back.
// A working folder with the real package beside the window documents, the process inside it.
// The product's instance key lives in its temporary folder: one of this test's own, so that a
// test holding the key elsewhere does not look like a running product here.
class StagedProduct {
 public:
  StagedProduct() {
    const std::filesystem::path source = std::getenv("ZAZA_SOURCE_DIR");
    const std::filesystem::path stage = std::getenv("ZAZA_STAGE_DIR");
    std::filesystem::create_directories(folder.path() / "Resources");
    for (const char* entry : {"QML", "Locale"}) {
      std::filesystem::create_directory_symlink(source / "Resources" / entry,
                                                folder.path() / "Resources" / entry);
    }
    packaged = std::filesystem::exists(stage / "Resources/Zaza Zivezuva.zip");
    std::filesystem::create_symlink(stage / "Resources/Zaza Zivezuva.zip",
                                    folder.path() / "Resources/Zaza Zivezuva.zip");
    inside = std::make_unique<testsupport::ScopedCurrentDir>(folder.path());
    testsupport::SetEnvironment("TMPDIR", folder.path().string().c_str());
  }
  std::filesystem::path target() const { return folder.path() / "target"; }
  bool packaged = false;  // the staged package is there

 private:
  testsupport::TempDir folder;
  std::unique_ptr<testsupport::ScopedCurrentDir> inside;
};

TEST_F(Languages, EscapeWhileInstallingAsksWhetherToStop) {
  StagedProduct product;
  ASSERT_TRUE(product.packaged);
  const std::filesystem::path target = product.target();
  const QString question = EscapeWhileInstalling(target, QMessageBox::YesRole);
  EXPECT_TRUE(question.startsWith("Stop the installation?")) << question.toStdString();
  EXPECT_FALSE(std::filesystem::exists(target / "ZazaZivezuva.exe")) << "rolled back";
}

// Escape while installing, answered no: the installation goes on to its end as if nothing had
// been asked (the windows close, the product starts, no journal is left).
TEST_F(Languages, EscapeAnsweredNoLetsTheInstallationFinish) {
  StagedProduct product;
  ASSERT_TRUE(product.packaged);
  const std::filesystem::path target = product.target();
  const std::filesystem::path launches =
      std::filesystem::path(std::getenv("HOME")) / ".local/share/Zaza Zivezuva/launches.log";

  // The start record of this run's product is then the only one (the home folder is shared by
  // this program's cases).
  std::filesystem::remove(launches);

  const QString question = EscapeWhileInstalling(target, QMessageBox::NoRole);
  // The installation's end closes the window.
  EXPECT_TRUE(uitest::WaitUntil([&] { return !customWindow->isVisible(); }, 180000));
  EXPECT_TRUE(question.startsWith("Stop the installation?")) << question.toStdString();
  EXPECT_TRUE(std::filesystem::exists(target / "ZazaZivezuva.exe"));
  EXPECT_TRUE(std::filesystem::exists(target / "Uninstall.xml"));
  EXPECT_FALSE(std::filesystem::exists(target / ".zaza-install-journal"));

  // The product it started ends again (its start record names it).
  ASSERT_TRUE(uitest::WaitUntil(
      [&] { return testsupport::ReadFile(launches).find('\n') != std::string::npos; }, 60000));
  std::istringstream record(testsupport::ReadFile(launches));
  std::string time, pid;
  std::getline(record, time, '\t');
  std::getline(record, pid, '\t');
  ASSERT_FALSE(pid.empty());
  std::system(("kill " + std::to_string(std::stol(pid))).c_str());
}

// A window that waits draws nothing: the opening pulse ends, and during an installation a
// progress report that changes neither the percentage nor the bar's pixels draws no frame.
using IdleWindows = Languages;

TEST_F(IdleWindows, DrawOnlyWhatChanges) {
  Open("en_US");
  int frames = 0;
  QObject::connect(quickWindow, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
  QObject::connect(customWindow, &QQuickWindow::frameSwapped, [&frames] { ++frames; });

  ShowActive(quickWindow);
  // The pulse lasts under three seconds; after it the window is still.
  uitest::ProcessEventsFor(3000);
  frames = 0;
  uitest::ProcessEventsFor(1000);
  EXPECT_EQ(frames, 0) << "the quick-install window keeps drawing while idle";
  quickWindow->hide();

  ShowActive(customWindow);
  customWindow->setProperty("btn_be_enabled", false);
  customWindow->setProperty("installing", true);
  CustomInstalWndView* view = custom->mpCustomInstalWndView;
  emit view->sigInstallProcess(0.5);
  uitest::ProcessEventsFor(1000);
  frames = 0;
  uitest::ProcessEventsFor(300);
  EXPECT_EQ(frames, 0) << "settled";
  for (int step = 1; step <= 100; ++step) emit view->sigInstallProcess(0.5 + step * 1e-6);
  uitest::ProcessEventsFor(300);
  EXPECT_EQ(frames, 0) << "reports that change nothing visible drew frames";
  emit view->sigInstallProcess(0.51);
  EXPECT_TRUE(uitest::WaitUntil([&frames] { return frames > 0; }, 2000))
      << "a new percentage is drawn";
}
