// Window background shared by the installer's windows: dark brand gradient with two soft lights,
// clipped to the rounded frame. A canvas, so every scene-graph backend draws it the same.
import QtQuick 2.15

Canvas {
    property real cornerRadius: 14
    property color brand: "#00b4ff"
    property color brandDeep: "#7b4dff"

    function light(ctx, cx, cy, r, tint, strength) {
        var g = ctx.createRadialGradient(cx, cy, 0, cx, cy, r)
        g.addColorStop(0, Qt.rgba(tint.r, tint.g, tint.b, strength))
        g.addColorStop(1, Qt.rgba(tint.r, tint.g, tint.b, 0))
        ctx.fillStyle = g
        ctx.fillRect(0, 0, width, height)
    }

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        ctx.beginPath()
        ctx.roundedRect(0, 0, width, height, cornerRadius, cornerRadius)
        ctx.clip()
        var base = ctx.createLinearGradient(0, 0, 0, height)
        base.addColorStop(0, "#1a1537")
        base.addColorStop(0.55, "#10111f")
        base.addColorStop(1, "#0b0c16")
        ctx.fillStyle = base
        ctx.fillRect(0, 0, width, height)
        light(ctx, 120, 60, 380, brandDeep, 0.42)
        light(ctx, 700, 100, 340, brand, 0.22)
    }

    Rectangle {
        anchors.fill: parent
        radius: parent.cornerRadius
        color: "transparent"
        border.color: "#262a44"
    }
}
