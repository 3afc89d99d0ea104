// The agreement check box and its sentence: "I have read and agree to the" and the link to the
// agreement, flowing onto further lines when the language needs the room, in reading order in
// either direction.
import QtQuick 2.15

Item {
    id: line
    property bool agreed: true
    property color accent: "#00b4ff"
    property color textColor: "#9aa0bd"
    property int pixelSize: 12
    signal toggled()
    signal openPage()

    // The link's caption without its markup, for screen readers.
    function plain(html) { return html.replace(/<[^>]*>/g, "").trim() }

    implicitHeight: Math.max(check.height, flow.implicitHeight)

    // Widths on one line, measured by hidden copies so no width depends on itself.
    Text { id: readNatural; visible: false; font: readText.font; text: readText.text; Accessible.ignored: true }
    Text { id: linkNatural; visible: false; font: link.font; textFormat: Text.StyledText; text: link.text; Accessible.ignored: true }
    Pressable {
        id: check
        objectName: "check_agreement"
        anchors.left: parent.left
        y: Math.max(0, (readText.height / Math.max(1, readText.lineCount) - height) / 2)
        width: 16
        height: 16
        accessibleRole: Accessible.CheckBox
        accessibleName: readText.text + " " + line.plain(link.text)
        checkable: true
        checked: line.agreed
        onActivated: line.toggled()
        CheckMark {
            anchors.fill: parent
            accent: line.accent
            checked: line.agreed
        }
    }
    Flow {
        id: flow
        anchors.left: check.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        spacing: 4
        Text {
            id: readText
            objectName: "text_has_read"
            width: Math.min(Math.ceil(readNatural.implicitWidth), flow.width)
            wrapMode: readNatural.implicitWidth > flow.width ? Text.Wrap : Text.NoWrap
            color: line.textColor
            font.pixelSize: line.pixelSize
        }
        Pressable {
            id: linkControl
            objectName: "link_agreement"
            width: Math.min(Math.ceil(linkNatural.implicitWidth), flow.width)
            height: link.height
            hitMargin: 2
            ringRadius: 4
            accessibleRole: Accessible.Link
            accessibleName: line.plain(link.text)
            onActivated: line.openPage()
            Text {
                id: link
                objectName: "user_protoco"
                width: parent.width
                wrapMode: linkNatural.implicitWidth > flow.width ? Text.Wrap : Text.NoWrap
                textFormat: Text.StyledText
                linkColor: line.accent
                color: line.accent
                font.pixelSize: line.pixelSize
                onLinkActivated: line.openPage()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
    }
}
