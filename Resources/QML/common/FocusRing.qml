// The visible mark of keyboard focus around a control.
import QtQuick 2.15

Rectangle {
    objectName: "focus_ring"
    property real gap: 3
    anchors.fill: parent
    anchors.margins: -gap
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: "#7fd9ff"
}
