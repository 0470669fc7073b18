// The wallpaper's renderer: `shellwave --gnome-wallpaper`, started as a
// Wayland client of the shell's own (Meta.WaylandClient), so that its
// windows are told from every other client's.  It draws one window per
// surface the extension asks for, and reads what to do from its standard
// input, one command a line:
//   surface ID WIDTHxHEIGHT   a surface of that size (again: resized)
//   remove ID                 that surface released
//   play ID / pause ID        draw it, or draw nothing on it
//   fps N                     at most N frames a second on each (0: none)
// End of its input ends it, so it never outlives the extension or the
// shell.  What it says on stderr is kept; when it ends unasked, its last
// line goes into the one line the extension logs.
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';

// Restarts after the renderer died while running, at most, per enable.
export const MAX_RESTARTS = 3;

// A Wayland client of the shell's own, across the versions' API:
// new_subprocess (GNOME 47 and later), new(context, launcher) and spawnv
// (44 to 46), new(launcher) and spawnv (43).
function spawnWaylandClient(launcher, argv) {
    if (Meta.WaylandClient.new_subprocess) {
        const client = Meta.WaylandClient.new_subprocess(global.context, launcher, argv);
        return [client, client.get_subprocess()];
    }
    const client = Meta.WaylandClient.new.length >= 2
        ? Meta.WaylandClient.new(global.context, launcher) : Meta.WaylandClient.new(launcher);
    return [client, client.spawnv(global.display, argv)];
}

export class Renderer {
    // argv: the command; onEnd(message, restart): called once when it ends
    // unasked, with the line to log and whether to start it again;
    // onStart(): each time one starts.
    constructor(argv, {onEnd, onStart}) {
        this._argv = argv;
        this._onEnd = onEnd;
        this._onStart = onStart;
        this._restarts = 0;
        this._process = null;
    }

    // Starts one; false (and the reason in lastError) if it cannot.
    start() {
        const launcher = new Gio.SubprocessLauncher({
            flags: Gio.SubprocessFlags.STDIN_PIPE | Gio.SubprocessFlags.STDERR_PIPE,
        });
        let client, process;
        try {
            [client, process] = spawnWaylandClient(launcher, this._argv);
        } catch (e) {
            this.lastError = e.message;
            return false;
        }
        this._client = client;
        this._process = process;
        this._input = process.get_stdin_pipe();
        this._pending = [];
        this._writing = false;
        this._lastLine = '';
        this._startedAt = GLib.get_monotonic_time();
        this._shown = false;
        this._readErrors(new Gio.DataInputStream({base_stream: process.get_stderr_pipe()}));
        process.wait_async(null, (p, result) => this._ended(p, result));
        this._onStart();
        return true;
    }

    // Whether a window belongs to the running renderer.
    owns(window) {
        return this._process !== null && this._client.owns_window(window);
    }

    // Out of the overview, Alt-Tab and the window lists (skip-taskbar), where
    // this version of mutter offers it to a client's owner.
    hideFromWindowList(window) {
        this._client.hide_from_window_list?.(window);
    }

    // Its first window showed: from now on its end is a failure worth a
    // restart.
    noteShown() {
        this._shown = true;
    }

    send(line) {
        if (!this._process)
            return;
        this._pending.push(`${line}\n`);
        this._flush();
    }

    // Writes without blocking the shell: one write at a time, in order.
    _flush() {
        if (this._writing || this._pending.length === 0 || !this._input)
            return;
        this._writing = true;
        const bytes = new GLib.Bytes(new TextEncoder().encode(this._pending.join('')));
        this._pending = [];
        const input = this._input;
        input.write_bytes_async(bytes, GLib.PRIORITY_DEFAULT, null, (stream, result) => {
            this._writing = false;
            try {
                stream.write_bytes_finish(result);
            } catch (e) {
                // The renderer has gone; its end is reported by _ended.
                return;
            }
            if (input === this._input)
                this._flush();
        });
    }

    _readErrors(stream) {
        stream.read_line_async(GLib.PRIORITY_DEFAULT, null, (s, result) => {
            let line;
            try {
                [line] = s.read_line_finish_utf8(result);
            } catch (e) {
                return;
            }
            if (line === null)
                return;
            if (line.trim() !== '')
                this._lastLine = line.trim();
            this._readErrors(s);
        });
    }

    // Ends the running renderer: its input closed, then SIGTERM.
    stop() {
        const process = this._process;
        if (!process)
            return;
        this._process = null;
        this._input = null;
        try {
            process.get_stdin_pipe().close(null);
        } catch (e) {
            // Already closed.
        }
        process.send_signal(15);
    }

    _ended(process, result) {
        try {
            process.wait_finish(result);
        } catch (e) {
            // Cancelled: reported below as any other end.
        }
        if (process !== this._process)
            return;
        this._process = null;
        this._input = null;
        const how = process.get_if_signaled()
            ? `was killed by signal ${process.get_term_sig()}`
            : `ended with status ${process.get_exit_status()}`;
        const said = this._lastLine ? ` (${this._lastLine})` : '';
        if (!this._shown) {
            this._onEnd(`the renderer ${how} before it showed anything${said}; ` +
                "GNOME's own background stays", false);
        } else if (this._restarts < MAX_RESTARTS) {
            this._restarts++;
            this._onEnd(`the renderer ${how}${said}; starting it again ` +
                `(${this._restarts} of ${MAX_RESTARTS})`, true);
        } else {
            this._onEnd(`the renderer ${how}${said}, ${MAX_RESTARTS + 1} times; ` +
                "GNOME's own background is back", false);
        }
    }
}
