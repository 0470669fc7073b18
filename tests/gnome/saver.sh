#!/bin/bash
# shellwave-wayland --saver under a headless GNOME Shell 43, which offers no
# layer-shell, with two monitors of different sizes: a full-screen toplevel
# covers each monitor (above the top bar) and both are animated (every grab
# is shellwave-render's frame at that monitor's size, clock values never go
# back and advance); a monitor removed while it runs is let go while the
# other goes on, and covered again once it is back; a key ends it within a
# second with status 0 and leaves the monitors uncovered; so do pointer
# motion beyond 8 pixels and a click, while 6 pixels leave it running;
# SIGTERM, SIGINT and SIGHUP end it with status 0 within a second.  First, a
# missing data file: one line, status 1, no surface.
#   saver.sh SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER SHOTS_DIR
set -u
wayland=$1 data=$2 png_sums=$3 render=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

# A cap keeps the clock values within the reference frames over the run.
FPS=5 LAST=299
references $LAST 320x240 256x192 || exit 1
start_gnome 320x240 256x192 || exit 1

client_dir=$(data_copy)
rm "$client_dir/kar1.3d"
no_surface_run "--saver without kar1.3d" 1 '^shellwave-wayland: .*kar1\.3d' "$wayland" --saver
client_dir=""

# The saver's full-screen windows, as "MONITOR,MONITOR": one per monitor.
saver_windows() {
    gnome_eval 'global.get_window_actors().map(a => a.meta_window).filter(w => w.get_wm_class() === "shellwave" && w.is_fullscreen()).map(w => w.get_monitor()).sort().join(",")'
}
covers() { [ "$(saver_windows)" = "$1" ]; }

# --- Both monitors, one removed and back, a key. ---
start_saver
animated saver-0 0 320x240
animated saver-1 1 256x192
wait_for covers 0,1
covered=$?
windows=$(saver_windows)
(exit $covered)
expect "one full-screen window on each monitor ($windows)"
# Over the top bar: the whole of monitor 0 is the frame (animated grabbed it).

set_monitors 320x240 || fail "monitor 1 could not be removed"
if wait_for covers 0 && running "$saver_pid"; then
    pass "monitor 1 removed: its window released, the saver goes on"
    animated saver-after-removal 0 320x240 3
else
    fail "monitor 1 removed: windows on $(saver_windows) (stderr: $(head -c 600 "$work/saver.err"))"
fi
set_monitors 320x240 256x192 || fail "monitor 1 could not be added back"
if wait_for shows 1 256x192; then
    pass "monitor 1 back: covered again (frame $frame)"
else
    fail "monitor 1 back: no frame on it (last: $grab_size, sum $grab_sum)"
fi

press 0x61
if saver_ended "a key"; then
    uncovered() { ! shows 0 320x240; }
    wait_for uncovered
    expect "after the key, monitor 0 no longer shows the saver"
fi

# --- The pointer. ---
start_saver
if wait_for shows 0 320x240 && wait_for shows 1 256x192; then
    move 3 0 && move 3 0
    sleep 0.5
    running "$saver_pid" && shows 0 320x240
    expect "the pointer moved by 6 pixels: the saver goes on"
    move 30 0
    saver_ended "the pointer moved by 30 pixels"
else
    fail "pointer: the saver shows no frame"
fi
start_saver
if wait_for shows 0 320x240 && wait_for shows 1 256x192; then
    # One pixel of motion (within the slack) first, so that the pointer has
    # entered a saver window whatever the shell had picked under it.
    move 1 0
    sleep 0.3
    running "$saver_pid"
    expect "one pixel of motion: the saver goes on"
    click
    saver_ended "a click"
else
    fail "click: the saver shows no frame"
fi

# --- Signals. ---
saver_signals 1 256x192
finish
