// The one part of the language choice that asks Qt.
#include <QLocale>

#include "Locale/LanguageChoice.h"

std::string GetSystemLanguage() { return LanguageFromLocaleName(QLocale().name().toStdString()); }

std::string ChooseLanguageCode() { return ChooseLanguageCode(GetSystemLanguage()); }
