/*
    The wallpaper's page in "Configure Desktop and Wallpaper": a frame-rate
    cap, for battery.  0 lets the animation run as often as the screen shows
    frames.  The same page for Plasma 5 and 6.
*/
import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.kde.kirigami 2.5 as Kirigami

Kirigami.FormLayout {
    id: root

    property alias cfg_MaxFps: maxFps.value
    property alias formLayout: root

    QQC2.SpinBox {
        id: maxFps
        Kirigami.FormData.label: "Frames a second at most:"
        from: 0
        to: 240
        stepSize: 5
        textFromValue: function(value) { return value === 0 ? "No cap" : value.toString() }
        valueFromText: function(text) { return text === "No cap" ? 0 : parseInt(text) }
    }

    QQC2.Label {
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        text: "The animation advances one step a frame, so a lower cap also slows it down. Nothing is drawn while windows cover the desktop."
    }
}
