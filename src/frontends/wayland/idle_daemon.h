// The idle daemon of shellwave-wayland (idle_daemon.cpp).
#ifndef SHELLWAVE_IDLE_DAEMON_H
#define SHELLWAVE_IDLE_DAEMON_H

// Waits until the seat has been idle `seconds`, runs this executable with
// --saver (and --max-fps, --show-rate as given) in the current folder until
// it ends, and waits again; returns 0 once a stop is requested (a signal).
// When the data files in the current folder cannot be read or the
// compositor cannot serve it, it ends the process with one line on stderr
// (wayland_settings.command_name first) and status 1.
int run_idle_daemon(int seconds, int max_fps, bool show_rate);

#endif
