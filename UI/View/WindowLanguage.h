// What a language asks of every window and message box: fonts that cover its script and its
// reading direction.
#pragma once

#include <QStringList>

#include <string>

// The font families the windows use for a language code ("HI-IN"), in the order Qt tries them
// for each character: the platform's interface font for Latin text (Windows: Segoe UI; Linux:
// Noto Sans), the language's own script fonts, the other languages' script fonts (a folder name
// may be in any of them), then symbol fonts. Windows' system fonts and Debian's Noto packages
// both appear: each machine uses the ones it has.
QStringList WindowFontFamilies(const std::string& languageCode);

// Arabic and Urdu read from right to left.
bool IsRightToLeft(const std::string& languageCode);

// Makes the application font and layout direction those of the language; windows and message
// boxes created afterwards use them.
void ApplyWindowLanguage(const std::string& languageCode);
