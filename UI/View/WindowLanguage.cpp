#include "UI/View/WindowLanguage.h"

#include <QFont>
#include <QGuiApplication>
#include <QString>

#include <utility>
#include <vector>

namespace {

// Windows first, then Debian's families for the same script.
const QStringList kLatin = {"Segoe UI", "Noto Sans"};
const QStringList kSymbols = {"Segoe UI Symbol", "DejaVu Sans"};

struct ScriptFonts {
  const char* languagePrefix;  // language part of the code
  QStringList families;
};

// Only one font per script may cover a run of it: Qt shapes each font's characters on their own,
// so an Arabic word split over two fonts loses its joins. Hence no font with partial Arabic
// (DejaVu Sans) before the Arabic ones.
const std::vector<ScriptFonts>& Scripts() {
  static const std::vector<ScriptFonts> scripts = {
      {"UR", {"Noto Nastaliq Urdu", "Noto Sans Arabic", "Noto Naskh Arabic"}},
      {"AR", {"Noto Sans Arabic", "Noto Naskh Arabic"}},
      {"HI", {"Nirmala UI", "Mangal", "Noto Sans Devanagari"}},
      {"TH", {"Leelawadee UI", "Tahoma", "Noto Sans Thai"}},
      {"ZH", {"Microsoft JhengHei UI", "Microsoft JhengHei", "Noto Sans CJK TC",
              "Droid Sans Fallback"}},
  };
  return scripts;
}

std::string LanguagePart(const std::string& code) { return code.substr(0, code.find('-')); }

}  // namespace

QStringList WindowFontFamilies(const std::string& languageCode) {
  const std::string language = LanguagePart(languageCode);
  QStringList families = kLatin;
  for (const ScriptFonts& script : Scripts()) {
    if (language == script.languagePrefix) families += script.families;
  }
  for (const ScriptFonts& script : Scripts()) {
    for (const QString& family : script.families) {
      if (!families.contains(family)) families += family;
    }
  }
  families += kSymbols;
  return families;
}

bool IsRightToLeft(const std::string& languageCode) {
  const std::string language = LanguagePart(languageCode);
  return language == "AR" || language == "UR";
}

void ApplyWindowLanguage(const std::string& languageCode) {
  QFont font = QGuiApplication::font();
  const QStringList families = WindowFontFamilies(languageCode);
  font.setFamily(families.first());
  font.setFamilies(families);
  QGuiApplication::setFont(font);
  QGuiApplication::setLayoutDirection(IsRightToLeft(languageCode) ? Qt::RightToLeft
                                                                  : Qt::LeftToRight);
}
