// A stand-in for Plasma 6's WallpaperItem, the root a wallpaper's main file
// must have there: an item with the wallpaper's configuration (a property
// map of its entries, which the loading test hands it).
import QtQuick 2.15

Item {
    property QtObject configuration
}
