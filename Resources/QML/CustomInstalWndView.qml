// Custom-install window: installation directory with folder browser, desktop-icon toggle and the
// agreement; during an installation it shows the progress. Texts and the directory are filled in
// by the installer. Every control is reached with Tab in reading order; right-to-left languages
// see the window mirrored.
import QtQuick 2.15
import QtQuick.Window 2.15
import "common"

Window {
    id: root
    objectName: "CustomInstalWndView"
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

    // Set by the installer; edited by the user in the directory field.
    property string install_dir: ""
    // Where the installation goes, set by the installer as the field changes: a folder of the
    // user's own gets a product folder inside it, shown before the install starts.
    property string install_target: ""
    property string install_target_caption: "Zaza Zivezuva will be installed in:"
    property bool createshortcuts: true
    // False once an installation runs: the install button stays inactive.
    property bool btn_be_enabled: true
    property bool installing: false
    property bool agreed: true
    // Accessible names of the caption and browse buttons, set by the installer.
    property string minimizeName: "Minimize"
    property string closeName: "Close"
    property string browseName: "Browse"

    signal sigBtnInstallClicked()
    signal sigBtnSelectInstallDir()
    signal sigOpenAgreementPage()
    signal sigBtnCustomCreateDeskIconClicked()

    readonly property color brand: "#00b4ff"
    readonly property color brandDeep: "#7b4dff"
    readonly property color textMain: "#f2f4ff"
    readonly property color textDim: "#9aa0bd"
    readonly property bool canInstall: btn_be_enabled && agreed && install_dir.length > 0

    // A focus scope, so the control marked with `focus` holds the focus when the window opens.
    FocusScope {
        id: frame
        anchors.fill: parent
        focus: true
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
        // Escape closes, exactly as the title bar's close button does.
        Keys.onEscapePressed: root.close()

        readonly property real neededHeight: progressBar.y + progressBar.height + 28 + bottom.height + 40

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

        // Heading.
        Row {
            id: heading
            anchors.left: parent.left
            anchors.leftMargin: 40
            anchors.top: titleBar.bottom
            anchors.topMargin: 24
            spacing: 14
            Image {
                width: 52
                height: 52
                source: "images/logo-256.png"
                sourceSize: Qt.size(256, 256)
                smooth: true
                mipmap: true
                Accessible.ignored: true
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
            id: directory
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 40
            anchors.rightMargin: 40
            anchors.top: heading.bottom
            anchors.topMargin: 30
            spacing: 10
            enabled: !root.installing
            opacity: root.installing ? 0.55 : 1.0

            Text {
                id: pathLabel
                objectName: "install_path"
                width: parent.width
                wrapMode: Text.Wrap
                text: "Install location"
                color: root.textDim
                font.pixelSize: 13
            }
            Item {
                width: parent.width
                height: 44
                // Plain text input in a frame: the window needs no controls module, so it loads fast.
                Rectangle {
                    id: dirFrame
                    anchors.left: parent.left
                    anchors.right: browseButton.left
                    anchors.rightMargin: 10
                    height: 44
                    radius: 10
                    color: "#171a2c"
                    border.width: dirField.activeFocus ? 2 : 1
                    border.color: dirField.activeFocus ? "#7fd9ff" : "#2c3050"
                    clip: true
                    TextInput {
                        id: dirField
                        objectName: "field_install_dir"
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
                        activeFocusOnTab: true
                        // Enter in the field starts the installation, as the install button does.
                        Keys.onReturnPressed: if (root.canInstall) root.sigBtnInstallClicked()
                        Keys.onEnterPressed: if (root.canInstall) root.sigBtnInstallClicked()
                        Accessible.role: Accessible.EditableText
                        Accessible.name: pathLabel.text
                    }
                }
                Pressable {
                    id: browseButton
                    objectName: "btn_browse"
                    anchors.right: parent.right
                    width: 56
                    height: 44
                    hitMargin: 0
                    ringRadius: 12
                    accessibleName: root.browseName
                    onActivated: root.sigBtnSelectInstallDir()
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: browseButton.highlighted ? "#262a45" : "#1d2036"
                        border.color: "#2c3050"
                    }
                    FolderGlyph {
                        anchors.centerIn: parent
                        tint: browseButton.highlighted ? root.brand : root.textMain
                    }
                }
            }

            // Where the installation goes when that differs from the field: a folder of the
            // user's own gets a product folder inside it. The sentence in the window's language,
            // the path on a line of its own, so that it reads in either direction.
            Column {
                objectName: "install_target_line"
                width: parent.width
                spacing: 2
                visible: root.install_target.length > 0 && root.install_target !== root.install_dir
                Text {
                    objectName: "text_install_target_caption"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.install_target_caption
                    color: root.textDim
                    font.pixelSize: 12
                }
                Text {
                    objectName: "text_install_target"
                    width: parent.width
                    // Under its sentence in either direction (a path alone would align by its
                    // own, left-to-right, characters).
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideMiddle
                    text: root.install_target
                    color: root.textMain
                    font.pixelSize: 12
                }
            }

            Item { width: 1; height: 6 }

            // Desktop-icon toggle.
            CheckOption {
                objectName: "toggle_desktop_icon"
                labelName: "text_desktop_icons"
                text: "Create desktop shortcut"
                maxWidth: directory.width
                isChecked: root.createshortcuts
                accent: root.brand
                textColor: root.textMain
                dimColor: root.textDim
                onActivated: {
                    root.createshortcuts = !root.createshortcuts
                    root.sigBtnCustomCreateDeskIconClicked()
                }
            }
        }

        // Progress of a running installation.
        Item {
            id: progressBar
            objectName: "progress_bar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 40
            anchors.rightMargin: 40
            anchors.top: directory.bottom
            anchors.topMargin: 24
            height: 6
            visible: root.installing
            // Completion ratio, set by the installer.
            property real value: 0
            Accessible.role: Accessible.ProgressBar
            Accessible.name: progressText.text
            Rectangle {
                anchors.fill: parent
                radius: 3
                color: "#22263d"
            }
            Rectangle {
                anchors.left: parent.left
                // Whole pixels: a ratio that moves less than a pixel redraws nothing.
                width: Math.round(Math.max(0, Math.min(1, progressBar.value)) * parent.width)
                height: parent.height
                radius: 3
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: root.brand }
                    GradientStop { position: 1.0; color: root.brandDeep }
                }
            }
        }

        // Bottom: agreement at the start, install button at the end. The button's colour turns
        // grey when an installation starts; its caption then shows the percentage.
        Item {
            id: bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 40
            anchors.rightMargin: 40
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            height: Math.max(agreement.height, installButton.height)

            AgreementLine {
                id: agreement
                anchors.left: parent.left
                anchors.right: installButton.left
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                height: implicitHeight
                enabled: !root.installing
                agreed: root.agreed
                accent: root.brand
                textColor: root.textDim
                onToggled: root.agreed = !root.agreed
                onOpenPage: root.sigOpenAgreementPage()
            }

            Pressable {
                id: installButton
                objectName: "btn_install"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(300, Math.max(190, progressNatural.implicitWidth + 48))
                height: Math.max(50, progressText.height + 20)
                hitMargin: 0
                ringRadius: height / 2 + 3
                // Set by the installer: grey while installing.
                property color color: root.brand
                enabled: root.canInstall
                focus: true
                accessibleName: progressText.text
                onActivated: root.sigBtnInstallClicked()

                Rectangle {
                    anchors.fill: parent
                    radius: Math.min(25, height / 2)
                    color: installButton.color
                    opacity: root.canInstall || root.installing ? 1.0 : 0.45
                    border.width: installButton.highlighted ? 2 : 0
                    border.color: "#7fd9ff"
                    scale: installButton.pressed ? 0.98 : 1.0
                }
                // The caption's width on one line, measured by a hidden copy.
                Text { id: progressNatural; visible: false; font: progressText.font; text: progressText.text; Accessible.ignored: true }
                Text {
                    id: progressText
                    objectName: "text_process"
                    anchors.centerIn: parent
                    width: Math.min(Math.ceil(progressNatural.implicitWidth), parent.width - 32)
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: progressNatural.implicitWidth > progressText.width ? Text.Wrap : Text.NoWrap
                    text: "Install"
                    // Dark on the grey button of a running installation.
                    color: root.installing ? "#1b1d2e" : "white"
                    font.pixelSize: 17
                    font.bold: true
                    Accessible.ignored: true
                }
            }
        }
    }
}
