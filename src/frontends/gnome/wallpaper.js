// The live wallpaper in the shell: one renderer (renderer.js) with one
// window per monitor covered, each window's actor hidden and shown instead
// through a clone in that monitor's background, under the windows and the
// top bar.  The renderer's windows are kept out of the window lists (the
// overview, Alt-Tab, the dash) and are never left with the keyboard focus.
//
// Nothing is drawn while a background cannot be seen: mutter keeps asking
// a window shown through clones for frames even when every clone is
// covered, so the extension itself tells the renderer which surfaces to
// pause: a monitor whose work area a window of the active workspace fills
// (full screen or maximized), every monitor while the overview, the lock
// screen or the screens off hide them all.  The settings (a frame-rate cap, which monitors) are
// honoured as they change.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';

import {Renderer} from './renderer.js';

const TITLE_PREFIX = 'shellwave-wallpaper ';

// The renderer's command: the launcher of the install the extension is
// part of (PREFIX/share/gnome-shell/extensions/UUID/ beside PREFIX/bin/),
// else the one on the PATH.
function rendererCommand(extensionPath) {
    const launcher = GLib.build_filenamev([extensionPath, '..', '..', '..', '..', 'bin', 'shellwave']);
    const found = Gio.File.new_for_path(launcher).query_exists(null) ? launcher : 'shellwave';
    return [found, '--gnome-wallpaper'];
}

function log(line) {
    console.warn(`shellwave wallpaper: ${line}`);
}

export class Wallpaper {
    // main: the shell's Main module; settings: the extension's Gio.Settings;
    // path: the extension's folder.
    constructor(main, settings, path) {
        this._main = main;
        this._settings = settings;
        this._log = log;
        const argv = rendererCommand(path);
        this._surfaces = new Map();  // monitor index -> {size, playing, window, clone}
        this._signals = [];
        this._checkId = 0;
        this._renderer = new Renderer(argv, {
            onStart: () => this._sendAll(),
            onEnd: (message, restart) => this._rendererEnded(message, restart),
        });
    }

    enable() {
        const main = this._main;
        this._connect(main.layoutManager, 'monitors-changed', () => this._monitorsChanged());
        this._connect(global.display, 'window-created', (d, w) => this._windowCreated(w));
        this._connect(global.display, 'notify::focus-window', () => this._keepFocus());
        for (const name of ['restacked', 'in-fullscreen-changed', 'grab-op-end'])
            this._connect(global.display, name, () => this._queueCheck());
        for (const name of ['minimize', 'unminimize', 'size-changed', 'map', 'destroy'])
            this._connect(global.window_manager, name, () => this._queueCheck());
        this._connect(global.workspace_manager, 'active-workspace-changed', () => this._queueCheck());
        for (const name of ['showing', 'hidden'])
            this._connect(main.overview, name, () => this._queueCheck());
        this._connect(main.sessionMode, 'updated', () => this._queueCheck());
        this._watchScreenPower();
        this._connect(this._settings, 'changed', () => this._monitorsChanged());
        if (!this._renderer.start())
            this._log(`cannot start the renderer: ${this._renderer.lastError}`);
    }

    disable() {
        for (const [object, id] of this._signals)
            object.disconnect(id);
        this._signals = [];
        this._cancellable.cancel();
        this._displayConfig = null;
        if (this._checkId)
            GLib.source_remove(this._checkId);
        this._checkId = 0;
        this._renderer.stop();
        for (const surface of this._surfaces.values())
            this._dropWindow(surface);
        this._surfaces.clear();
    }

    // Whether the screens are off comes from mutter's display configuration
    // on the bus (its PowerSaveMode, which the shell's own code cannot read
    // in every version), followed through a proxy that keeps it.
    _watchScreenPower() {
        this._cancellable = new Gio.Cancellable();
        this._displayConfig = null;
        Gio.DBusProxy.new_for_bus(Gio.BusType.SESSION, Gio.DBusProxyFlags.DO_NOT_AUTO_START, null,
            'org.gnome.Mutter.DisplayConfig', '/org/gnome/Mutter/DisplayConfig',
            'org.gnome.Mutter.DisplayConfig', this._cancellable, (o, result) => {
                try {
                    this._displayConfig = Gio.DBusProxy.new_for_bus_finish(result);
                } catch (e) {
                    return;  // Cancelled, or no bus: the screens count as on.
                }
                this._connect(this._displayConfig, 'g-properties-changed', () => this._queueCheck());
                this._queueCheck();
            });
    }

    _screensOff() {
        const mode = this._displayConfig?.get_cached_property('PowerSaveMode');
        return mode ? mode.unpack() !== 0 : false;
    }

    _connect(object, signal, callback) {
        this._signals.push([object, object.connect(signal, callback)]);
    }

    // The monitors to cover: those the settings name by connector, or all.
    _wantedMonitors() {
        const monitors = this._main.layoutManager.monitors;
        const names = this._settings.get_strv('monitors');
        if (names.length === 0)
            return monitors.map(m => m.index);
        const manager = global.backend.get_monitor_manager();
        return names.map(name => manager.get_monitor_for_connector(name))
            .filter(i => i >= 0 && i < monitors.length);
    }

    // The renderer's surfaces follow the monitors (added, removed,
    // resized) and the settings.
    _monitorsChanged() {
        const monitors = this._main.layoutManager.monitors;
        const wanted = new Set(this._wantedMonitors());
        for (const [index, surface] of this._surfaces) {
            if (!wanted.has(index)) {
                if (index >= monitors.length)
                    this._log(`monitor ${index} is gone: its wallpaper is let go`);
                this._renderer.send(`remove ${index}`);
                this._dropWindow(surface);
                this._surfaces.delete(index);
            }
        }
        for (const index of wanted) {
            const m = monitors[index];
            const size = `${Math.round(m.width * m.geometry_scale)}x${Math.round(m.height * m.geometry_scale)}`;
            let surface = this._surfaces.get(index);
            if (!surface) {
                surface = {size: '', playing: false, window: null, actor: null, clone: null};
                this._surfaces.set(index, surface);
            }
            if (surface.size !== size) {
                surface.size = size;
                this._renderer.send(`surface ${index} ${size}`);
                surface.playing = true;
            }
            this._placeClone(index, surface);
        }
        this._renderer.send(`fps ${this._settings.get_int('max-fps')}`);
        this._queueCheck();
    }

    // A renderer just started: it has no surfaces yet.
    _sendAll() {
        for (const surface of this._surfaces.values()) {
            this._dropWindow(surface);
            surface.size = '';
        }
        this._monitorsChanged();
    }

    _windowCreated(window) {
        if (!this._renderer.owns(window))
            return;
        this._renderer.hideFromWindowList(window);
        window.stick();
        const claim = () => {
            const title = window.get_title() ?? '';
            if (!title.startsWith(TITLE_PREFIX))
                return false;
            const surface = this._surfaces.get(Number(title.slice(TITLE_PREFIX.length)));
            if (surface && surface.window !== window)
                this._takeWindow(surface, window);
            return true;
        };
        if (!claim()) {
            const id = window.connect('notify::title', () => {
                if (claim())
                    window.disconnect(id);
            });
        }
    }

    // The window's actor is hidden for good (mutter would show it again on
    // a map or a workspace change) and a clone of it shows in the monitor's
    // background.
    _takeWindow(surface, window) {
        this._dropWindow(surface);
        const actor = window.get_compositor_private();
        if (!actor)
            return;
        surface.window = window;
        surface.actor = actor;
        actor.hide();
        surface.showId = actor.connect('show', () => actor.hide());
        surface.destroyId = actor.connect('destroy', () => {
            surface.actor = null;
            this._dropWindow(surface);
        });
        surface.clone = new Clutter.Clone({source: actor});
        this._main.layoutManager._backgroundGroup.add_child(surface.clone);
        for (const [index, s] of this._surfaces) {
            if (s === surface)
                this._placeClone(index, surface);
        }
        this._renderer.noteShown();
        this._keepFocus();
    }

    _dropWindow(surface) {
        if (surface.actor) {
            surface.actor.disconnect(surface.showId);
            surface.actor.disconnect(surface.destroyId);
        }
        surface.clone?.destroy();
        surface.clone = null;
        surface.actor = null;
        surface.window = null;
    }

    // The clone at the monitor's place and size, above GNOME's own
    // background (which the layout manager remakes on a monitor change).
    _placeClone(index, surface) {
        const m = this._main.layoutManager.monitors[index];
        if (!surface.clone || !m)
            return;
        surface.clone.set_position(m.x, m.y);
        surface.clone.set_size(m.width, m.height);
        const group = this._main.layoutManager._backgroundGroup;
        group.set_child_above_sibling(surface.clone, null);
    }

    // The renderer's windows never keep the keyboard: the focus goes back to
    // the topmost window of the workspace, or to none.
    _keepFocus() {
        const focused = global.display.focus_window;
        if (!focused || !this._renderer.owns(focused))
            return;
        const time = global.get_current_time();
        const workspace = global.workspace_manager.get_active_workspace();
        const next = global.display.get_tab_list(Meta.TabList.NORMAL, workspace)
            .find(w => !this._renderer.owns(w));
        if (next)
            next.activate(time);
        else
            global.display.unset_input_focus(time);
    }

    _queueCheck() {
        if (this._checkId)
            return;
        this._checkId = GLib.idle_add(GLib.PRIORITY_DEFAULT, () => {
            this._checkId = 0;
            this._checkVisible();
            return GLib.SOURCE_REMOVE;
        });
    }

    // Which backgrounds can be seen, and each surface played or paused to
    // match.  A monitor's background is hidden by a window of the active
    // workspace that fills its work area (maximized, full screen, or just
    // that large); a window that only says it is maximized but keeps a
    // smaller size of its own hides nothing around it.
    _checkVisible() {
        const main = this._main;
        const nothingShows = main.overview.visible || main.sessionMode.isLocked || this._screensOff();
        const windows = [];
        if (!nothingShows) {
            const workspace = global.workspace_manager.get_active_workspace();
            for (const actor of global.get_window_actors()) {
                const w = actor.meta_window;
                if (!this._renderer.owns(w) && !w.minimized && actor.visible &&
                    w.located_on_workspace(workspace))
                    windows.push(w.get_frame_rect());
            }
        }
        for (const [index, surface] of this._surfaces) {
            const area = main.layoutManager.getWorkAreaForMonitor(index);
            const hidden = nothingShows || windows.some(r => r.x <= area.x && r.y <= area.y &&
                r.x + r.width >= area.x + area.width && r.y + r.height >= area.y + area.height);
            if (hidden === surface.playing) {
                surface.playing = !hidden;
                this._renderer.send(`${surface.playing ? 'play' : 'pause'} ${index}`);
            }
        }
    }

    _rendererEnded(message, restart) {
        this._log(message);
        for (const surface of this._surfaces.values())
            this._dropWindow(surface);
        if (restart && !this._renderer.start())
            this._log(`cannot start the renderer again: ${this._renderer.lastError}`);
    }
}
