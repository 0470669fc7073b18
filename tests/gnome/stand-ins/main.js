// Stand-in of GNOME Shell 45's resource:///org/gnome/shell/ui/main.js: what
// the extension reads of it, two monitors and signal sources that keep
// their handlers.
import {Emitter} from 'resource:///org/gnome/shell/misc/signals.js';

export const layoutManager = new Emitter({
    monitors: [
        {index: 0, x: 0, y: 0, width: 640, height: 480, geometry_scale: 1},
        {index: 1, x: 640, y: 0, width: 320, height: 240, geometry_scale: 1},
    ],
    _backgroundGroup: null,
});
export const overview = new Emitter({visible: false});
export const sessionMode = new Emitter({isLocked: false, currentMode: 'user'});
