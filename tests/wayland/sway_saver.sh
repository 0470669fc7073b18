#!/bin/bash
# shellwave-wayland --saver on a headless sway with two outputs of different
# sizes: both are covered and animated (every grab is shellwave-render's
# frame at that output's size, clock values never go back and advance); an
# output added while it runs is covered within a second, one disabled is
# let go while the others go on, and covered again once enabled; a key ends
# it within a second with status 0 and leaves the outputs uncovered;
# SIGTERM, SIGINT and SIGHUP end it with status 0 within a second; so do
# pointer motion beyond 8 pixels and a button, while 6 pixels leave it
# running; a second saver on the same display ends at once with one line
# and status 0, so one key clears the screen; the compositor killed under
# it: one line, status 1.  First, in
# each mode, a missing data file: one line, status 1, no surface.
#   sway_saver.sh SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER SHOTS_DIR VIRTUAL_POINTER
set -u
wayland=$1 data=$2 png_sums=$3 render=$4 shots=$5 pointer=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

# A cap keeps the clock values within the reference frames over the run
# (with one clock for all outputs, it may advance by the cap on each).
FPS=5 LAST=299
references $LAST 320x180 256x192 200x200 || exit 1

spare_sizes=200x200
start_sway 320x180 256x192 || exit 1

# --- A missing data file: one line, status 1, no surface, in every mode. ---
client_dir=$(data_copy)
rm "$client_dir/kar1.3d"
for mode in --saver --wallpaper --window "--idle 1"; do
    # shellcheck disable=SC2086
    no_surface_run "$mode without kar1.3d" 1 '^shellwave-wayland: .*kar1\.3d' "$wayland" $mode
done
client_dir=""


# --- Two outputs, an output added and one let go, a key. ---
start_saver
animated saver-HEADLESS-1 HEADLESS-1 320x180
animated saver-HEADLESS-2 HEADLESS-2 256x192

added_at=$EPOCHREALTIME
add_output
covered=0
while [ $(( ${EPOCHREALTIME/[.,]/} - ${added_at/[.,]/} )) -le 1000000 ]; do
    if shows "$added_output" "$added_size"; then
        covered=1
        break
    fi
done
took=$(seconds_since "$added_at")
if [ "$covered" = 1 ]; then
    pass "$added_output ($added_size), added while it runs, showed frame $frame $took s after it was made"
else
    fail "$added_output ($added_size), added while it runs, shows no frame after $took s (last: $grab_size, sum $grab_sum)"
fi
animated saver-added "$added_output" "$added_size" 3

# A disabled output is released; the others go on.
as_user swaymsg output "$added_output" disable >/dev/null
sleep 0.5
if running "$saver_pid"; then
    animated saver-after-disable HEADLESS-2 256x192 3
    # Enabled again, it is a new output to cover.
    as_user swaymsg output "$added_output" enable >/dev/null
    if wait_for shows "$added_output" "$added_size"; then
        pass "$added_output enabled again: covered again (frame $frame)"
    else
        fail "$added_output enabled again: no frame on it (last: $grab_size, sum $grab_sum)"
    fi
else
    fail "$added_output disabled: the saver ended (stderr: $(head -c 600 "$work/saver.err"))"
fi

press a
if saver_ended "a key"; then
    uncovered() { ! shows HEADLESS-1 320x180; }
    wait_for uncovered
    grab HEADLESS-1 "$shots/saver-after-key.png"
    if [ -z "$(frame_of "$shots/saver-after-key.png" 320x180)" ]; then
        pass "after the key, HEADLESS-1 no longer shows the saver"
    else
        fail "after the key, HEADLESS-1 still shows a frame of the saver"
    fi
fi

# --- A second saver on the same display ends at once (status 0, one
# line); one key then clears the screen. ---
start_saver
if wait_for shows HEADLESS-1 320x180; then
    ends_at_once "a second saver" \
        "shellwave-wayland: a screen saver already runs on the Wayland display wayland-1" \
        "$wayland" --data "$data" --saver
    press a
    saver_ended "the first saver, after one key"
    cleared() { ! shows HEADLESS-1 320x180 && ! shows HEADLESS-2 256x192; }
    wait_for cleared
    expect "one key: neither output shows a saver any more"
else
    fail "a second saver: the first shows no frame (stderr: $(head -c 600 "$work/saver.err"))"
fi

# --- The pointer (through virtual_pointer, which waits first as press does). ---
start_saver
if wait_for shows HEADLESS-1 320x180; then
    as_user "$pointer" wait 500 move 3 0 wait 100 move 3 0 wait 100
    sleep 0.5
    running "$saver_pid" && shows HEADLESS-1 320x180
    expect "the pointer moved by 6 pixels: the saver goes on"
    as_user "$pointer" wait 500 move 30 0
    saver_ended "the pointer moved by 30 pixels"
else
    fail "pointer: the saver shows no frame"
fi
start_saver
if wait_for shows HEADLESS-1 320x180; then
    as_user "$pointer" wait 500 click
    saver_ended "a click"
else
    fail "click: the saver shows no frame"
fi

# --- Signals. ---
saver_signals HEADLESS-2 256x192

# --- The compositor goes away. ---
start_saver
if wait_for shows HEADLESS-1 320x180; then
    compositor_gone saver "$saver_pid" "$work/saver.err"
else
    fail "before sway is killed: the saver shows no frame"
fi
finish
