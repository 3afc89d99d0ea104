// A soft radial light; drawn on a canvas so every scene-graph backend shows it.
// Pieces like this one live in files of their own: Qt 5.15 cannot reuse the compiled form of a
// document that declares inline components, and would compile it again on every start.
import QtQuick 2.15

Canvas {
    property color tint: "#7b4dff"
    property real strength: 0.4
    onPaint: {
        var ctx = getContext("2d")
        var r = width / 2
        var g = ctx.createRadialGradient(r, r, 0, r, r, r)
        g.addColorStop(0, Qt.rgba(tint.r, tint.g, tint.b, strength))
        g.addColorStop(1, Qt.rgba(tint.r, tint.g, tint.b, 0))
        ctx.clearRect(0, 0, width, height)
        ctx.fillStyle = g
        ctx.fillRect(0, 0, width, height)
    }
}
