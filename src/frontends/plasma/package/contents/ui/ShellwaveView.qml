/*
    The wallpaper itself, the same for Plasma 5 and 6: the animation at the
    desktop's size, capped at the configured frame rate.  The main file of
    each Plasma only hands it that Plasma's configuration.

    When the animation cannot run (a data file missing or unreadable, no
    OpenGL context) the view draws nothing and the desktop shows what Plasma
    shows for a wallpaper that fails; the reason is one line in Plasma's log.
*/
import QtQuick 2.15
import org.shellwave.wallpaper 1.0

AnimationView {
    id: view

    // Plasma's configuration of this wallpaper (its MaxFps entry).
    property var configuration

    maxFps: configuration ? configuration.MaxFps : 0
}
