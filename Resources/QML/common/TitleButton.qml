// Caption button of the title bar.
import QtQuick 2.15

Rectangle {
    property string glyph
    property color textColor: "#f2f4ff"
    property color hoverColor: "#2a2d45"
    signal clicked()
    width: 40
    height: 32
    radius: 6
    color: area.containsMouse ? hoverColor : "transparent"
    Text {
        anchors.centerIn: parent
        text: parent.glyph
        color: parent.textColor
        font.pixelSize: 16
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: parent.clicked()
    }
}
