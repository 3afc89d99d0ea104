// Small rounded check box; the owner handles clicks.
import QtQuick 2.15

Rectangle {
    property bool checked: false
    property color accent: "#00b4ff"
    width: 16
    height: 16
    radius: 4
    color: checked ? accent : "transparent"
    border.width: checked ? 0 : 1.5
    border.color: "#6b7191"

    Text {
        anchors.centerIn: parent
        text: "\u2713"
        visible: parent.checked
        color: "white"
        font.pixelSize: 12
        font.bold: true
    }
}
