// Folder icon of the browse button.
import QtQuick 2.15

Item {
    width: 20
    height: 16
    property color tint: "#f2f4ff"
    Rectangle { x: 0; y: 0; width: 9; height: 5; radius: 1.5; color: parent.tint }
    Rectangle { x: 0; y: 3; width: 20; height: 13; radius: 2.5; color: parent.tint }
}
