// Title bar of a frameless installer window: drag to move, minimise, close. Closing here, by
// Escape or by the window manager is one and the same close of the window.
import QtQuick 2.15
import QtQuick.Window 2.15

Item {
    id: bar
    property Window window
    property color textColor: "#f2f4ff"
    property color captionColor: "#9aa0bd"
    // Accessible names of the two buttons, in the window's language.
    property string minimizeName: "Minimize"
    property string closeName: "Close"
    height: 44

    MouseArea {
        anchors.fill: parent
        onPressed: bar.window.startSystemMove()
    }
    Image {
        id: smallLogo
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        source: "../images/logo-64.png"
        smooth: true
        Accessible.ignored: true
    }
    Text {
        anchors.left: smallLogo.right
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: "Zaza Zivezuva"
        color: bar.captionColor
        font.pixelSize: 13
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        TitleButton {
            objectName: "btn_minimize"
            accessibleName: bar.minimizeName
            textColor: bar.textColor
            glyph: "\u2013"
            onClicked: bar.window.showMinimized()
        }
        TitleButton {
            objectName: "btn_close"
            accessibleName: bar.closeName
            textColor: bar.textColor
            glyph: "\u2715"
            hoverColor: "#e0435c"
            onClicked: bar.window.close()
        }
    }
}
