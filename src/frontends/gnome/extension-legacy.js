// The live wallpaper, as GNOME Shell 43 and 44 load an extension (the
// imports form); installed as extension.js.  Everything but this entry is
// shared with the 45 and later form (extension.js): wallpaper.js and
// renderer.js, made into this form's modules by the build.
/* exported init */
const ExtensionUtils = imports.misc.extensionUtils;
const Main = imports.ui.main;
const Me = ExtensionUtils.getCurrentExtension();
const {Wallpaper} = Me.imports.wallpaper;

class ShellwaveWallpaper {
    enable() {
        this._wallpaper = new Wallpaper(Main, ExtensionUtils.getSettings(), Me.path);
        this._wallpaper.enable();
    }

    disable() {
        this._wallpaper.disable();
        this._wallpaper = null;
    }
}

function init() {
    return new ShellwaveWallpaper();
}
