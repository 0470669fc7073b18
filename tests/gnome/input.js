// The tests' keyboard and pointer in a headless GNOME Shell: one remote
// desktop session of mutter's (org.gnome.Mutter.RemoteDesktop), held for
// the whole test, since mutter ends the session when the connection that
// made it closes.  Reads commands from standard input, one a line:
//   key KEYSYM      the key pressed and released (KEYSYM in hex, 0xff1b)
//   motion DX DY    the pointer moved by DX, DY pixels
//   button          the left button pressed and released
// and after each prints "done N" (N counting from 1), so the caller knows
// it has reached the shell.  "ready" once the session runs.
//   gjs input.js
const {Gio, GLib} = imports.gi;

const BUS_NAME = 'org.gnome.Mutter.RemoteDesktop';
const SESSION_INTERFACE = 'org.gnome.Mutter.RemoteDesktop.Session';
const BTN_LEFT = 0x110;

function call(path, iface, method, parameters, replyType) {
    return Gio.DBus.session.call_sync(BUS_NAME, path, iface, method, parameters,
        replyType ? new GLib.VariantType(replyType) : null, Gio.DBusCallFlags.NONE, 5000, null);
}

const [session] = call('/org/gnome/Mutter/RemoteDesktop', BUS_NAME, 'CreateSession', null,
    '(o)').deepUnpack();
call(session, SESSION_INTERFACE, 'Start', null, null);
print('ready');

function notify(method, parameters) {
    call(session, SESSION_INTERFACE, method, parameters, null);
}

const input = new Gio.DataInputStream({
    base_stream: new Gio.UnixInputStream({fd: 0, close_fd: false}),
});
let done = 0;
for (;;) {
    const [line] = input.read_line_utf8(null);
    if (line === null)
        break;
    const words = line.trim().split(/\s+/);
    if (words[0] === 'key') {
        const keysym = parseInt(words[1], 16);
        notify('NotifyKeyboardKeysym', new GLib.Variant('(ub)', [keysym, true]));
        notify('NotifyKeyboardKeysym', new GLib.Variant('(ub)', [keysym, false]));
    } else if (words[0] === 'motion') {
        notify('NotifyPointerMotionRelative',
            new GLib.Variant('(dd)', [Number(words[1]), Number(words[2])]));
    } else if (words[0] === 'button') {
        notify('NotifyPointerButton', new GLib.Variant('(ib)', [BTN_LEFT, true]));
        notify('NotifyPointerButton', new GLib.Variant('(ib)', [BTN_LEFT, false]));
    } else if (words[0] !== '') {
        printerr(`input.js: unknown command: ${line}`);
        continue;
    }
    done++;
    print(`done ${done}`);
}
call(session, SESSION_INTERFACE, 'Stop', null, null);
