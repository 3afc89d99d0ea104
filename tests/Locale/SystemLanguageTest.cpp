// The language choice over the system locale as Qt reports it.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>

#include <utility>

#include "Locale/LanguageChoice.h"

TEST(LanguageChoice, ReadsTheDefaultQtLocale) {
  const QLocale saved;
  for (const auto& [locale, code] : {std::pair{"zh_TW", "ZH-TW"}, {"en_GB", "EN-US"},
                                     {"de_DE", "EN-US"}, {"C", "EN-US"}, {"ms_MY", "MS-MY"}}) {
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    EXPECT_EQ(ChooseLanguageCode(), code) << locale;
  }
  QLocale::setDefault(saved);
}
