// The tests' keyboard and pointer in a headless GNOME Shell, and their idle
// inhibitor.  Input goes through one remote desktop session of mutter's
// (org.gnome.Mutter.RemoteDesktop), held for the whole test, since mutter
// ends the session when the connection that made it closes.  Inhibiting
// idle is what GNOME's session manager does for a program that asks (a
// video in full screen): mutter reads org.gnome.SessionManager's
// InhibitedActions and fires no idle watch while its idle bit is set, so
// this process stands in for the session manager, which the tests' bare
// shell runs without.  Commands on standard input, one a line:
//   key KEYSYM      the key pressed and released (KEYSYM in hex, 0xff1b)
//   motion DX DY    the pointer moved by DX, DY pixels
//   button          the left button pressed and released
//   inhibit on|off  idle inhibited, or no longer
// After each it prints "done N" (N counting from 1), so the caller knows it
// has reached the shell; "ready" once the session runs.
//   gjs input.js
const {Gio, GLib} = imports.gi;

const BUS_NAME = 'org.gnome.Mutter.RemoteDesktop';
const SESSION_INTERFACE = 'org.gnome.Mutter.RemoteDesktop.Session';
const BTN_LEFT = 0x110;
const INHIBIT_IDLE = 8;

function call(path, iface, method, parameters, replyType) {
    return Gio.DBus.session.call_sync(BUS_NAME, path, iface, method, parameters,
        replyType ? new GLib.VariantType(replyType) : null, Gio.DBusCallFlags.NONE, 5000, null);
}

const [session] = call('/org/gnome/Mutter/RemoteDesktop', BUS_NAME, 'CreateSession', null,
    '(o)').deepUnpack();
call(session, SESSION_INTERFACE, 'Start', null, null);

function notify(method, parameters) {
    call(session, SESSION_INTERFACE, method, parameters, null);
}

// The session manager's one property mutter reads, on the bus once the
// first "inhibit" comes.
const MANAGER_XML = `<node><interface name="org.gnome.SessionManager">
  <property name="InhibitedActions" type="u" access="read"/>
</interface></node>`;
let inhibited = 0;
let manager = null;
function setInhibited(on, then) {
    inhibited = on ? INHIBIT_IDLE : 0;
    if (manager) {
        manager.emit_property_changed('InhibitedActions', new GLib.Variant('u', inhibited));
        manager.flush();
        then();
        return;
    }
    manager = Gio.DBusExportedObject.wrapJSObject(MANAGER_XML, {
        get InhibitedActions() {
            return inhibited;
        },
    });
    manager.export(Gio.DBus.session, '/org/gnome/SessionManager');
    Gio.bus_own_name_on_connection(Gio.DBus.session, 'org.gnome.SessionManager',
        Gio.BusNameOwnerFlags.NONE, () => then(), () => {
            printerr('input.js: cannot own org.gnome.SessionManager');
            then();
        });
}

const loop = new GLib.MainLoop(null, false);
const input = new Gio.DataInputStream({
    base_stream: new Gio.UnixInputStream({fd: 0, close_fd: false}),
});
let done = 0;
function finished() {
    done++;
    print(`done ${done}`);
    readNext();
}
function run(line) {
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
    } else if (words[0] === 'inhibit') {
        setInhibited(words[1] === 'on', finished);
        return;
    } else {
        printerr(`input.js: unknown command: ${line}`);
    }
    finished();
}
function readNext() {
    input.read_line_async(GLib.PRIORITY_DEFAULT, null, (stream, result) => {
        const [line] = stream.read_line_finish_utf8(result);
        if (line === null) {
            loop.quit();
            return;
        }
        if (line.trim() === '')
            readNext();
        else
            run(line);
    });
}

print('ready');
readNext();
loop.run();
call(session, SESSION_INTERFACE, 'Stop', null, null);
