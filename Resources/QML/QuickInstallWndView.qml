// First window of the installer: one-click install, the way to custom install, the desktop-icon
// toggle and the user agreement. Texts are filled in by the installer. Every control is reached
// with Tab in reading order; right-to-left languages see the window mirrored.
import QtQuick 2.15
import QtQuick.Window 2.15
import "common"

Window {
    id: root
    objectName: "QuickInstallWndView"
    width: 720
    // Grows when a language needs more lines than the design's height holds.
    height: Math.max(460, frame.neededHeight)
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
    flags: Qt.Window | Qt.FramelessWindowHint
    color: "transparent"
    title: "Zaza Zivezuva"

    // Centred on the screen it opens on, at the size its texts gave it.
    function centre() {
        x = Screen.virtualX + (Screen.desktopAvailableWidth - width) / 2
        y = Screen.virtualY + (Screen.desktopAvailableHeight - height) / 2
    }
    Component.onCompleted: centre()
    onVisibleChanged: if (visible) centre()

    // Desktop-icon toggle, read by the installer after every click.
    property bool createshortcuts: true
    // Agreement check box: both install buttons wait for it.
    property bool agreed: true
    // Accessible names of the caption buttons, set by the installer in the window's language.
    property string minimizeName: "Minimize"
    property string closeName: "Close"

    signal sigBtnQuickInstallClicked()
    signal sigBtnCustomInstallClicked()
    signal sigBtnQuickCreateDeskIconClicked()
    signal sigOpenAgreementPage()

    readonly property color brand: "#00b4ff"
    readonly property color brandDeep: "#7b4dff"
    readonly property color textMain: "#f2f4ff"
    readonly property color textDim: "#9aa0bd"

    // A focus scope, so the control marked with `focus` holds the focus when the window opens.
    FocusScope {
        id: frame
        anchors.fill: parent
        focus: true
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
        // Escape closes, exactly as the title bar's close button does.
        Keys.onEscapePressed: root.close()

        readonly property real neededHeight: titleBar.height + 28 + content.height + 24 + bottomBar.height

        Backdrop {
            anchors.fill: parent
            brand: root.brand
            brandDeep: root.brandDeep
        }

        TitleBar {
            id: titleBar
            width: parent.width
            window: root
            textColor: root.textMain
            captionColor: root.textDim
            minimizeName: root.minimizeName
            closeName: root.closeName
        }

        Column {
            id: content
            anchors.top: titleBar.bottom
            anchors.topMargin: 28
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 80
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
                    Accessible.ignored: true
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
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8; radius: 4
                    color: "#ff3b6b"
                    // A few pulses when the window appears, then still: an idle window costs nothing.
                    SequentialAnimation on opacity {
                        running: root.visible
                        loops: 2
                        NumberAnimation { from: 1; to: 0.25; duration: 700 }
                        NumberAnimation { from: 0.25; to: 1; duration: 700 }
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

            Item { width: 1; height: 10 }

            // Primary action.
            Pressable {
                id: quickButton
                objectName: "btn_quick_install"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(content.width, Math.max(260, quickNatural.implicitWidth + 56))
                height: Math.max(54, quickSetupText.height + 24)
                hitMargin: 0
                ringRadius: height / 2 + 3
                enabled: root.agreed
                focus: true
                accessibleName: quickSetupText.text
                onActivated: root.sigBtnQuickInstallClicked()

                Rectangle {
                    anchors.fill: parent
                    radius: Math.min(27, height / 2)
                    opacity: root.agreed ? 1.0 : 0.45
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: quickButton.highlighted ? "#29c3ff" : root.brand }
                        GradientStop { position: 1.0; color: quickButton.highlighted ? "#906bff" : root.brandDeep }
                    }
                    scale: quickButton.pressed && root.agreed ? 0.98 : 1.0
                }
                // The caption's width on one line, measured by a hidden copy.
                Text { id: quickNatural; visible: false; font: quickSetupText.font; text: quickSetupText.text; Accessible.ignored: true }
                Text {
                    id: quickSetupText
                    objectName: "text_quick_setup"
                    anchors.centerIn: parent
                    width: Math.min(Math.ceil(quickNatural.implicitWidth), parent.width - 32)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: quickNatural.implicitWidth > quickSetupText.width ? Text.Wrap : Text.NoWrap
                    text: "Install now"
                    color: "white"
                    font.pixelSize: 18
                    font.bold: true
                    Accessible.ignored: true
                }
            }

            // Desktop-icon toggle under the primary button.
            CheckOption {
                objectName: "toggle_desktop_icon"
                anchors.horizontalCenter: parent.horizontalCenter
                labelName: "text_desktop_icons"
                text: "Create desktop shortcut"
                maxWidth: content.width
                isChecked: root.createshortcuts
                accent: root.brand
                textColor: root.textMain
                dimColor: root.textDim
                onActivated: {
                    root.createshortcuts = !root.createshortcuts
                    root.sigBtnQuickCreateDeskIconClicked()
                }
            }
        }

        // Bottom bar: agreement at the start, custom install at the end.
        Rectangle {
            id: bottomBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 1
            height: Math.max(52, Math.max(agreement.height, customButton.height) + 28)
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

        AgreementLine {
            id: agreement
            anchors.left: parent.left
            anchors.leftMargin: 22
            anchors.right: customButton.left
            anchors.rightMargin: 24
            anchors.verticalCenter: bottomBar.verticalCenter
            height: implicitHeight
            agreed: root.agreed
            accent: root.brand
            textColor: root.textDim
            onToggled: root.agreed = !root.agreed
            onOpenPage: root.sigOpenAgreementPage()
        }

        Pressable {
            id: customButton
            objectName: "btn_custom_install"
            anchors.right: parent.right
            anchors.rightMargin: 22
            anchors.verticalCenter: bottomBar.verticalCenter
            width: Math.min(Math.ceil(customNatural.implicitWidth) + customRow.spacing + arrow.implicitWidth, 260)
            height: customRow.height
            enabled: root.agreed
            opacity: root.agreed ? 1.0 : 0.45
            accessibleName: customText.text
            onActivated: root.sigBtnCustomInstallClicked()
            Text { id: customNatural; visible: false; font: customText.font; text: customText.text; Accessible.ignored: true }
            Row {
                id: customRow
                spacing: 6
                Text {
                    id: customText
                    objectName: "text_custom_installation"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(Math.ceil(customNatural.implicitWidth), customButton.width - customRow.spacing - arrow.width)
                    wrapMode: customNatural.implicitWidth > customText.width ? Text.Wrap : Text.NoWrap
                    text: "Custom install"
                    color: customButton.highlighted ? root.textMain : root.textDim
                    font.pixelSize: 13
                    Accessible.ignored: true
                }
                Text {
                    id: arrow
                    anchors.verticalCenter: parent.verticalCenter
                    // The arrow points onwards in the reading direction.
                    text: customButton.LayoutMirroring.enabled ? "\u2039" : "\u203A"
                    color: customText.color
                    font.pixelSize: 18
                    Accessible.ignored: true
                }
            }
        }
    }
}
