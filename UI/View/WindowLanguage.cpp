#include "UI/View/WindowLanguage.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <utility>
#include <vector>

#include "Framework/ProgramFolder.h"
#include "Log/Logging.h"

namespace {

// Windows first, then Debian's families for the same script.
const QStringList kLatin = {"Segoe UI", "Noto Sans"};
const QStringList kSymbols = {"Segoe UI Symbol", "DejaVu Sans"};
// The shipped families of the same kinds (cmake/ZazaFonts.cmake names them).
const QStringList kShippedLatin = {"Zaza Sans"};
const QStringList kShippedSymbols = {"Zaza Symbols"};

struct ScriptFonts {
  const char* languagePrefix;  // language part of the code
  QStringList families;
  QString shipped;  // the shipped family for the script
};

// Only one font per script may cover a run of it: Qt shapes each font's characters on their own,
// so an Arabic word split over two fonts loses its joins. Hence no font with partial Arabic
// (DejaVu Sans) before the Arabic ones.
const std::vector<ScriptFonts>& Scripts() {
  static const std::vector<ScriptFonts> scripts = {
      {"UR", {"Noto Nastaliq Urdu", "Noto Sans Arabic", "Noto Naskh Arabic"}, "Zaza Nastaliq Urdu"},
      {"AR", {"Noto Sans Arabic", "Noto Naskh Arabic"}, "Zaza Sans Arabic"},
      {"HI", {"Nirmala UI", "Mangal", "Noto Sans Devanagari"}, "Zaza Sans Devanagari"},
      {"TH", {"Leelawadee UI", "Tahoma", "Noto Sans Thai"}, "Zaza Sans Thai"},
      {"ZH",
       {"Microsoft JhengHei UI", "Microsoft JhengHei", "Noto Sans CJK TC", "Droid Sans Fallback"},
       "Zaza Sans TC"},
  };
  return scripts;
}

std::string LanguagePart(const std::string& code) { return code.substr(0, code.find('-')); }

// Latin, the language's own script, every other script, symbols: the order of both parts of the
// list, the system's families and the shipped ones.
QStringList InScriptOrder(const std::string& language, const QStringList& latin,
                          QStringList (*familiesOf)(const ScriptFonts&), const QStringList& symbols) {
  QStringList families = latin;
  for (const ScriptFonts& script : Scripts()) {
    if (language == script.languagePrefix) families += familiesOf(script);
  }
  for (const ScriptFonts& script : Scripts()) {
    for (const QString& family : familiesOf(script)) {
      if (!families.contains(family)) families += family;
    }
  }
  families += symbols;
  return families;
}

QStringList SystemFamilies(const ScriptFonts& script) { return script.families; }
QStringList ShippedFamily(const ScriptFonts& script) { return {script.shipped}; }

}  // namespace

QStringList WindowFontFamilies(const std::string& languageCode) {
  const std::string language = LanguagePart(languageCode);
  return InScriptOrder(language, kLatin, SystemFamilies, kSymbols) +
         InScriptOrder(language, kShippedLatin, ShippedFamily, kShippedSymbols);
}

QStringList ShippedFontFamilies() {
  return InScriptOrder("", kShippedLatin, ShippedFamily, kShippedSymbols);
}

QStringList RegisterShippedFonts() {
  static QStringList registered;
  static bool done = false;
  if (done) return registered;
  done = true;
  const QString folder = QString::fromStdString(ResourcePath("Resources/Fonts/"));
  const QStringList files = QDir(folder).entryList({"*.ttf"}, QDir::Files, QDir::Name);
  if (files.isEmpty()) LogPrintf(kLogWarning, "No fonts in %s", qUtf8Printable(folder));
  for (const QString& name : files) {
    // From memory: the database keeps what it needs, whatever happens to the file later.
    QFile file(folder + name);
    const int id = file.open(QIODevice::ReadOnly)
                       ? QFontDatabase::addApplicationFontFromData(file.readAll())
                       : -1;
    if (id < 0) {
      LogPrintf(kLogWarning, "Font %s could not be registered", qUtf8Printable(folder + name));
      continue;
    }
    registered += QFontDatabase::applicationFontFamilies(id);
  }
  return registered;
}

bool IsRightToLeft(const std::string& languageCode) {
  const std::string language = LanguagePart(languageCode);
  return language == "AR" || language == "UR";
}

void ApplyWindowLanguage(const std::string& languageCode) {
  RegisterShippedFonts();
  QFont font = QGuiApplication::font();
  const QStringList families = WindowFontFamilies(languageCode);
  font.setFamily(families.first());
  font.setFamilies(families);
  QGuiApplication::setFont(font);
  QGuiApplication::setLayoutDirection(IsRightToLeft(languageCode) ? Qt::RightToLeft
                                                                  : Qt::LeftToRight);
}
