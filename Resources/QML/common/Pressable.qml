// A control reached by mouse and keyboard alike: Tab stops on it with a visible ring, Enter,
// Return and Space activate it, and screen readers get its role, name and state. The visuals are
// the children the user of this piece puts inside.
import QtQuick 2.15

Item {
    id: control
    signal activated()

    property string accessibleName
    property int accessibleRole: Accessible.Button
    property bool checkable: false
    property bool checked: false
    // How far the mouse area and the focus ring reach beyond the visuals.
    property real hitMargin: 4
    property real ringRadius: 8
    readonly property bool hovered: area.containsMouse
    readonly property bool pressed: area.pressed
    // Hover or keyboard focus: both light the control up.
    readonly property bool highlighted: (area.containsMouse || activeFocus) && enabled

    activeFocusOnTab: enabled && visible
    Accessible.role: accessibleRole
    Accessible.name: accessibleName
    Accessible.focusable: true
    Accessible.checkable: checkable
    Accessible.checked: checked
    Accessible.onPressAction: if (control.enabled) control.activated()
    Accessible.onToggleAction: if (control.enabled) control.activated()

    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            if (control.enabled && !event.isAutoRepeat) control.activated()
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -control.hitMargin
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: control.activated()
    }

    FocusRing {
        gap: control.hitMargin
        radius: control.ringRadius
        visible: control.activeFocus
        z: 10
    }
}
