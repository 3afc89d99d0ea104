// Small rounded check box; the owner handles clicks and keys.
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

    // The tick is drawn, not a glyph: it needs no font and stays inside the box.
    Item {
        anchors.fill: parent
        visible: parent.checked
        Rectangle {
            x: 3; y: 8; width: 5; height: 2; radius: 1
            color: "white"
            rotation: 45
            transformOrigin: Item.Right
        }
        Rectangle {
            x: 6; y: 7; width: 8; height: 2; radius: 1
            color: "white"
            rotation: -50
            transformOrigin: Item.Left
        }
    }
}
