#include "App/StartupWarmup.h"

#include <QFont>
#include <QFontMetrics>
#include <QImageReader>
#include <QString>

namespace {

void WarmUp() {
  // Measuring a text in the regular and the bold face reads the font configuration and opens
  // both font files.
  QFont font;
  QFontMetrics(font).horizontalAdvance(QStringLiteral("Zaza Zivezuva"));
  font.setBold(true);
  QFontMetrics(font).horizontalAdvance(QStringLiteral("Zaza Zivezuva"));
  // An image element asks for the readable formats, which loads every image plugin.
  QImageReader::supportedImageFormats();
}

}  // namespace

StartupWarmup::StartupWarmup() : thread_(WarmUp) {}

StartupWarmup::~StartupWarmup() {
  if (thread_.joinable()) thread_.join();
}
