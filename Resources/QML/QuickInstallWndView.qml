// First window of the installer: one-click install, the way to custom install, the desktop-icon
// toggle and the user agreement. Texts are filled in by the installer.
import QtQuick 2.15
import QtQuick.Window 2.15
import "common"

Window {
    id: root
    objectName: "QuickInstallWndView"
    width: 720
    height: 460
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "transparent"
    title: "Zaza Zivezuva"

    // Centred on the screen it opens on.
    Component.onCompleted: {
        x = Screen.virtualX + (Screen.desktopAvailableWidth - width) / 2
        y = Screen.virtualY + (Screen.desktopAvailableHeight - height) / 2
    }

    // Desktop-icon toggle, read by the installer after every click.
    property bool createshortcuts: true
    // Agreement check box: both install buttons wait for it.
    property bool agreed: true

    signal sigBtnQuickInstallClicked()
    signal sigBtnCustomInstallClicked()
    signal sigBtnQuickCreateDeskIconClicked()
    signal sigOpenAgreementPage()

    readonly property color brand: "#00b4ff"
    readonly property color brandDeep: "#7b4dff"
    readonly property color textMain: "#f2f4ff"
    readonly property color textDim: "#9aa0bd"

    Item {
        id: frame
        anchors.fill: parent

        Backdrop {
            anchors.fill: parent
            brand: root.brand
            brandDeep: root.brandDeep
        }

        TitleBar {
            width: parent.width
            window: root
            textColor: root.textMain
            captionColor: root.textDim
        }

        Column {
            id: hero
            anchors.horizontalCenter: parent.horizontalCenter
            y: 72
            spacing: 14

            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 104
                height: 104
                Glow {
                    anchors.centerIn: parent
                    width: 220; height: 220
                    tint: root.brand
                    strength: 0.35
                }
                // PNG rather than the icon file: read by Qt itself, without the icon plugin.
                Image {
                    anchors.fill: parent
                    source: "images/logo-256.png"
                    sourceSize: Qt.size(256, 256)
                    smooth: true
                    mipmap: true
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Zaza Zivezuva"
                color: root.textMain
                font.pixelSize: 34
                font.bold: true
                font.letterSpacing: 0.5
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Rectangle {
                    id: liveDot
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8; radius: 4
                    color: "#ff3b6b"
                    SequentialAnimation on opacity {
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 0.25; duration: 900 }
                        NumberAnimation { from: 0.25; to: 1; duration: 900 }
                    }
                }
                Text {
                    text: "LIVE"
                    color: "#ff8aa5"
                    font.pixelSize: 12
                    font.bold: true
                    font.letterSpacing: 3
                }
            }
        }

        // Primary action.
        Rectangle {
            id: quickButton
            anchors.horizontalCenter: parent.horizontalCenter
            y: 290
            width: 260
            height: 54
            radius: 27
            opacity: root.agreed ? 1.0 : 0.45
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: quickArea.containsMouse && root.agreed ? "#29c3ff" : root.brand }
                GradientStop { position: 1.0; color: quickArea.containsMouse && root.agreed ? "#906bff" : root.brandDeep }
            }
            scale: quickArea.pressed && root.agreed ? 0.98 : 1.0
            Behavior on scale { NumberAnimation { duration: 80 } }

            Text {
                id: quickSetupText
                objectName: "text_quick_setup"
                anchors.centerIn: parent
                text: "Install now"
                color: "white"
                font.pixelSize: 18
                font.bold: true
            }
            MouseArea {
                id: quickArea
                anchors.fill: parent
                hoverEnabled: true
                enabled: root.agreed
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sigBtnQuickInstallClicked()
            }
        }

        // Desktop-icon toggle under the primary button.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: quickButton.bottom
            anchors.topMargin: 18
            width: deskRow.width
            height: deskRow.height
            Row {
                id: deskRow
                spacing: 8
                CheckMark {
                    accent: root.brand
                    anchors.verticalCenter: parent.verticalCenter
                    checked: root.createshortcuts
                }
                Text {
                    objectName: "text_desktop_icons"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Create desktop shortcut"
                    color: deskArea.containsMouse ? root.textMain : root.textDim
                    font.pixelSize: 13
                }
            }
            MouseArea {
                id: deskArea
                anchors.fill: parent
                anchors.margins: -4
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    root.createshortcuts = !root.createshortcuts
                    root.sigBtnQuickCreateDeskIconClicked()
                }
            }
        }

        // Bottom bar: agreement on the left, custom install on the right.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 1
            height: 52
            color: "#0c0d18"
            opacity: 0.9
            radius: 13
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: "#22253b"
            }
        }

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 22
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 17
            spacing: 8
            CheckMark {
                accent: root.brand
                anchors.verticalCenter: parent.verticalCenter
                checked: root.agreed
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -4
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.agreed = !root.agreed
                }
            }
            Text {
                objectName: "text_has_read"
                anchors.verticalCenter: parent.verticalCenter
                text: "I have read and agree to the"
                color: root.textDim
                font.pixelSize: 12
            }
            Text {
                objectName: "user_protoco"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.StyledText
                text: "User Agreement"
                linkColor: root.brand
                color: root.brand
                font.pixelSize: 12
                onLinkActivated: root.sigOpenAgreementPage()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }

        Item {
            anchors.right: parent.right
            anchors.rightMargin: 22
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            width: customRow.width
            height: customRow.height
            opacity: root.agreed ? 1.0 : 0.45
            Row {
                id: customRow
                spacing: 6
                Text {
                    objectName: "text_custom_installation"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Custom install"
                    color: customArea.containsMouse ? root.textMain : root.textDim
                    font.pixelSize: 13
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u203A"
                    color: customArea.containsMouse ? root.textMain : root.textDim
                    font.pixelSize: 18
                }
            }
            MouseArea {
                id: customArea
                anchors.fill: parent
                anchors.margins: -4
                hoverEnabled: true
                enabled: root.agreed
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sigBtnCustomInstallClicked()
            }
        }
    }
}
