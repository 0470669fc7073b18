// The tests' own extension: the shell's unsafe mode lets them take
// screenshots (org.gnome.Shell.Screenshot) and read window state through
// org.gnome.Shell.Eval.  Loaded only in the tests' private sessions.
/* exported init */

class UnsafeMode {
    enable() {
        global.context.unsafe_mode = true;
    }

    disable() {
        global.context.unsafe_mode = false;
    }
}

function init() {
    return new UnsafeMode();
}
