// What a language asks of every window and message box: fonts that cover its script and its
// reading direction.
#pragma once

#include <QStringList>

#include <string>

// The font families the windows use for a language code ("HI-IN"), in the order Qt tries them
// for each character: the platform's interface font for Latin text (Windows: Segoe UI; Linux:
// Noto Sans), the language's own script fonts, the other languages' script fonts (a folder name
// may be in any of them), then symbol fonts. Windows' system fonts and Debian's Noto packages
// both appear: each machine uses the ones it has. Last come the families the installer ships
// (ShippedFontFamilies(), in the same order), so that a system without any of those still shows
// every text of the windows.
QStringList WindowFontFamilies(const std::string& languageCode);

// The families of the fonts in Resources/Fonts/, each cut down to the characters the windows
// can show (cmake/ZazaFonts.cmake makes them).
QStringList ShippedFontFamilies();

// Registers the fonts of Resources/Fonts/ with the application, once per process; returns the
// families registered so far. Windows and boxes find them by the names of ShippedFontFamilies().
QStringList RegisterShippedFonts();

// Arabic and Urdu read from right to left.
bool IsRightToLeft(const std::string& languageCode);

// Registers the shipped fonts and makes the application font and layout direction those of the
// language; windows and message boxes created afterwards use them.
void ApplyWindowLanguage(const std::string& languageCode);
