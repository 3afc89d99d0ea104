// Caption button of the title bar.
import QtQuick 2.15

Pressable {
    id: button
    property string glyph
    property color textColor: "#f2f4ff"
    property color hoverColor: "#2a2d45"
    signal clicked()
    width: 40
    height: 32
    hitMargin: 0
    ringRadius: 6
    onActivated: clicked()
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: button.highlighted ? button.hoverColor : "transparent"
    }
    Text {
        anchors.centerIn: parent
        text: button.glyph
        color: button.textColor
        font.pixelSize: 16
        Accessible.ignored: true
    }
}
