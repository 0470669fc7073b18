// The live wallpaper, as GNOME Shell 45 and later load an extension (an ES
// module).  Everything but this entry is shared with the 43 and 44 form
// (extension-legacy.js): wallpaper.js and renderer.js.
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';

import {Wallpaper} from './wallpaper.js';

export default class ShellwaveWallpaper extends Extension {
    enable() {
        this._wallpaper = new Wallpaper(Main, this.getSettings(), this.path);
        this._wallpaper.enable();
    }

    disable() {
        this._wallpaper.disable();
        this._wallpaper = null;
    }
}
