// The plugins a program with windows needs from the static Qt: there is no plugin folder to load
// them from at run time.
#include <QtPlugin>

// Windows' own windows; the offscreen platform for runs without a display (tests).
Q_IMPORT_PLUGIN(QWindowsIntegrationPlugin)
Q_IMPORT_PLUGIN(QOffscreenIntegrationPlugin)
// The windows' icon (Resources/QML/images/vuze.ico); PNG is built into Qt itself.
Q_IMPORT_PLUGIN(QICOPlugin)
// The QML modules the window documents import: QtQuick 2.15 and QtQuick.Window 2.15.
Q_IMPORT_PLUGIN(QtQuick2Plugin)
Q_IMPORT_PLUGIN(QtQuick2WindowPlugin)
