// The extension's GNOME 45-and-later form (ES modules) loaded under gjs
// against stand-ins of the shell modules it imports (stand-ins/, a
// GResource at the shell's own resource paths) and of the shell's `global`:
// its entries import and extend the shell's classes, enable() connects to
// every source the wallpaper follows and tries to start its renderer (which
// outside a Wayland compositor fails, in one line), disable() lets go of
// every handler; the preferences window fills and writes the settings.
//   gjs -m modules_form.js extension|prefs STAND_INS.gresource EXTENSION_DIR
// Two runs, since mutter's typelib takes Gtk 3 and the preferences Gtk 4;
// the preferences need a display (run them under with_xvfb.sh).
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import System from 'system';

const [part, resourceFile, extensionDir] = ARGV;
Gio.resources_register(Gio.Resource.load(resourceFile));
const {Emitter} = await import('resource:///org/gnome/shell/misc/signals.js');

let passed = 0, failed = 0;
function check(ok, what) {
    if (ok) {
        print(`ok: ${what}`);
        passed++;
    } else {
        printerr(`FAIL: ${what}`);
        failed++;
    }
}

const metadata = JSON.parse(new TextDecoder().decode(
    GLib.file_get_contents(`${extensionDir}/metadata.json`)[1]));
metadata.path = extensionDir;
check(metadata['shell-version'].includes('45') && !metadata['shell-version'].includes('44'),
    `metadata.json is for GNOME 45 and later (${metadata['shell-version']})`);

if (part === 'extension') {
    const monitorManager = new Emitter({
        power_save_mode: 0,
        get_monitor_for_connector: () => -1,
    });
    const sources = {
        display: new Emitter({focus_window: null, get_tab_list: () => []}),
        window_manager: new Emitter(),
        workspace_manager: new Emitter({get_active_workspace: () => null}),
        monitorManager,
    };
    globalThis.global = {
        ...sources,
        backend: {get_monitor_manager: () => monitorManager},
        context: {},
        get_window_actors: () => [],
        get_current_time: () => 0,
    };

    const Main = await import('resource:///org/gnome/shell/ui/main.js');
    const {Extension} = await import('resource:///org/gnome/shell/extensions/extension.js');
    const {default: ExtensionClass} = await import(`file://${extensionDir}/extension.js`);
    check(ExtensionClass.prototype instanceof Extension, 'extension.js exports a subclass of Extension');

    // What the extension logs (console.warn, through GLib's structured log).
    const warned = [];
    GLib.log_set_writer_func((level, fields) => {
        if (level > GLib.LogLevelFlags.LEVEL_WARNING)
            return GLib.LogWriterOutput.HANDLED;
        const message = fields.MESSAGE;
        warned.push(message instanceof GLib.Variant ? message.deepUnpack()
            : new TextDecoder().decode(message));
        return GLib.LogWriterOutput.HANDLED;
    });
    const extension = new ExtensionClass(metadata);
    extension.enable();
    Object.assign(sources, {layoutManager: Main.layoutManager, overview: Main.overview,
        sessionMode: Main.sessionMode});
    const wanted = [
        ['layoutManager', 'monitors-changed'], ['display', 'window-created'],
        ['display', 'notify::focus-window'], ['display', 'restacked'],
        ['display', 'in-fullscreen-changed'], ['window_manager', 'size-changed'],
        ['window_manager', 'minimize'], ['workspace_manager', 'active-workspace-changed'],
        ['overview', 'showing'], ['overview', 'hidden'], ['sessionMode', 'updated'],
        ];
    const missing = wanted.filter(([source, signal]) => sources[source].connected(signal) !== 1);
    check(missing.length === 0, `enable() follows ${wanted.length} signals` +
        (missing.length ? `; not: ${missing.map(m => m.join(' ')).join(', ')}` : ''));
    check(warned.length === 1 && /^shellwave wallpaper: cannot start the renderer: /.test(warned[0]),
        `enable() outside a compositor: one line (${warned.join(' | ')})`);
    extension.disable();
    const left = Object.entries(sources).filter(([, s]) => s.handlers.size > 0).map(([n]) => n);
    check(left.length === 0, `disable() lets go of every handler${left.length ? `; left: ${left}` : ''}`);

} else {
    const {ExtensionPreferences} = await import(
        'resource:///org/gnome/Shell/Extensions/js/extensions/prefs.js');
    const {default: Adw} = await import('gi://Adw?version=1');
    const {default: Gtk} = await import('gi://Gtk?version=4.0');
    const {default: PrefsClass} = await import(`file://${extensionDir}/prefs.js`);
    check(PrefsClass.prototype instanceof ExtensionPreferences,
        'prefs.js exports a subclass of ExtensionPreferences');
    Gtk.init();
    Adw.init();
    const window = new Adw.PreferencesWindow();
    const prefs = new PrefsClass(metadata);
    prefs.fillPreferencesWindow(window);
    const spins = [];
    const walk = widget => {
        for (let child = widget.get_first_child(); child; child = child.get_next_sibling()) {
            if (child instanceof Gtk.SpinButton)
                spins.push(child);
            walk(child);
        }
    };
    walk(window);
    const settings = prefs.getSettings();
    const before = settings.get_int('max-fps');
    if (spins.length === 1)
        spins[0].value = 30;
    check(spins.length === 1 && before === 0 && settings.get_int('max-fps') === 30,
        `the preferences window's frame-rate cap writes max-fps (${before} -> ${settings.get_int('max-fps')})`);
    window.destroy();

}

print(`${passed} passed, ${failed} failed`);
System.exit(failed === 0 ? 0 : 1);
