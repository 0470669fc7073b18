/*
    The wallpaper's main file for Plasma 6: the root is a WallpaperItem, and
    the configuration is its own.  Plasma 5's main file differs in these two
    lines only.
*/
import QtQuick 2.15
import org.kde.plasma.plasmoid 2.0

WallpaperItem {
    id: root

    ShellwaveView {
        anchors.fill: parent
        configuration: root.configuration
    }
}
