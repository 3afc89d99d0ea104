// Custom-install window: installation directory with folder browser, desktop-icon toggle and the
// agreement; during an installation it shows the progress. Texts and the directory are filled in
// by the installer.
import QtQuick 2.15
import QtQuick.Window 2.15
import "common"

Window {
    id: root
    objectName: "CustomInstalWndView"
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

    // Set by the installer; edited by the user in the directory field.
    property string install_dir: ""
    property bool createshortcuts: true
    // False once an installation runs: the install button stays inactive.
    property bool btn_be_enabled: true
    property bool installing: false
    property bool agreed: true

    signal sigBtnInstallClicked()
    signal sigBtnSelectInstallDir()
    signal sigOpenAgreementPage()
    signal sigBtnCustomCreateDeskIconClicked()

    readonly property color brand: "#00b4ff"
    readonly property color brandDeep: "#7b4dff"
    readonly property color textMain: "#f2f4ff"
    readonly property color textDim: "#9aa0bd"
    readonly property bool canInstall: btn_be_enabled && agreed && install_dir.length > 0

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

        // Heading.
        Row {
            x: 40
            y: 68
            spacing: 14
            Image {
                width: 52
                height: 52
                source: "images/logo-256.png"
                sourceSize: Qt.size(256, 256)
                smooth: true
                mipmap: true
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Zaza Zivezuva"
                color: root.textMain
                font.pixelSize: 26
                font.bold: true
            }
        }

        // Directory: caption, editable field, folder browser.
        Column {
            x: 40
            y: 150
            width: parent.width - 80
            spacing: 10
            enabled: !root.installing
            opacity: root.installing ? 0.55 : 1.0

            Text {
                objectName: "install_path"
                text: "Install location"
                color: root.textDim
                font.pixelSize: 13
            }
            Row {
                spacing: 10
                // Plain text input in a frame: the window needs no controls module, so it loads fast.
                Rectangle {
                    id: dirFrame
                    width: 640 - 10 - browseButton.width
                    height: 44
                    radius: 10
                    color: "#171a2c"
                    border.width: dirField.activeFocus ? 1.5 : 1
                    border.color: dirField.activeFocus ? root.brand : "#2c3050"
                    clip: true
                    TextInput {
                        id: dirField
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        verticalAlignment: TextInput.AlignVCenter
                        text: root.install_dir
                        onTextEdited: root.install_dir = text
                        color: root.textMain
                        selectionColor: root.brand
                        selectedTextColor: "white"
                        font.pixelSize: 14
                        selectByMouse: true
                    }
                }
                Rectangle {
                    id: browseButton
                    width: 56
                    height: 44
                    radius: 10
                    color: browseArea.containsMouse ? "#262a45" : "#1d2036"
                    border.color: "#2c3050"
                    FolderGlyph {
                        anchors.centerIn: parent
                        tint: browseArea.containsMouse ? root.brand : root.textMain
                    }
                    MouseArea {
                        id: browseArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.sigBtnSelectInstallDir()
                    }
                }
            }

            Item { width: 1; height: 6 }

            // Desktop-icon toggle.
            Item {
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
                        root.sigBtnCustomCreateDeskIconClicked()
                    }
                }
            }
        }

        // Progress of a running installation.
        Item {
            id: progressBar
            objectName: "progress_bar"
            x: 40
            y: 318
            width: parent.width - 80
            height: 6
            visible: root.installing
            // Completion ratio, set by the installer.
            property real value: 0
            Rectangle {
                anchors.fill: parent
                radius: 3
                color: "#22263d"
            }
            Rectangle {
                width: Math.max(0, Math.min(1, progressBar.value)) * parent.width
                height: parent.height
                radius: 3
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: root.brand }
                    GradientStop { position: 1.0; color: root.brandDeep }
                }
            }
        }

        // Bottom: agreement on the left, install button on the right. The button's colour turns
        // grey when an installation starts; its caption then shows the percentage.
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 40
            anchors.verticalCenter: installButton.verticalCenter
            spacing: 8
            enabled: !root.installing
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

        Rectangle {
            id: installButton
            objectName: "btn_install"
            anchors.right: parent.right
            anchors.rightMargin: 40
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            width: 190
            height: 50
            radius: 25
            color: root.brand
            opacity: root.canInstall || root.installing ? 1.0 : 0.45
            border.width: installArea.containsMouse && root.canInstall ? 2 : 0
            border.color: "#7fd9ff"
            scale: installArea.pressed && root.canInstall ? 0.98 : 1.0

            Text {
                objectName: "text_process"
                anchors.centerIn: parent
                text: "Install"
                // Dark on the grey button of a running installation.
                color: root.installing ? "#1b1d2e" : "white"
                font.pixelSize: 17
                font.bold: true
            }
            MouseArea {
                id: installArea
                anchors.fill: parent
                hoverEnabled: true
                enabled: root.canInstall
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sigBtnInstallClicked()
            }
        }
    }
}
