/*
    The wallpaper's main file for Plasma 5: the root is a plain item, and
    the configuration is the `wallpaper` object's.  Plasma 6's main file
    differs in these two lines only.
*/
import QtQuick 2.15

Item {
    ShellwaveView {
        anchors.fill: parent
        configuration: wallpaper.configuration
    }
}
