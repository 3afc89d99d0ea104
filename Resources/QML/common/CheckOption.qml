// A check box with its caption, one control for mouse, keyboard and screen readers. The caption
// wraps when it is longer than the room it has.
import QtQuick 2.15

Pressable {
    id: option
    property alias text: label.text
    property string labelName
    property bool isChecked: false
    property real maxWidth: 600
    property color accent: "#00b4ff"
    property color textColor: "#f2f4ff"
    property color dimColor: "#9aa0bd"
    property int pixelSize: 13

    accessibleRole: Accessible.CheckBox
    accessibleName: label.text
    checkable: true
    checked: isChecked
    // The caption's width on one line, measured by a hidden copy so the width does not
    // depend on itself.
    width: Math.min(mark.width + 8 + Math.ceil(natural.implicitWidth), maxWidth)
    height: Math.max(mark.height, label.height)

    Text { id: natural; visible: false; font: label.font; text: label.text; Accessible.ignored: true }
    CheckMark {
        id: mark
        anchors.left: parent.left
        // Level with the caption's first line.
        y: Math.max(0, (label.height / Math.max(1, label.lineCount) - height) / 2)
        accent: option.accent
        checked: option.isChecked
    }
    Text {
        id: label
        Accessible.ignored: true
        objectName: option.labelName
        anchors.left: mark.right
        anchors.leftMargin: 8
        width: option.width - mark.width - 8
        wrapMode: natural.implicitWidth > label.width ? Text.Wrap : Text.NoWrap
        color: option.highlighted ? option.textColor : option.dimColor
        font.pixelSize: option.pixelSize
    }
}
