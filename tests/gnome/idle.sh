#!/bin/bash
# shellwave-wayland --idle under a headless GNOME Shell 43, which offers no
# Wayland idle protocol: the daemon watches mutter's idle monitor on the
# session bus.  The saver shows on both monitors once the session has been
# idle for the timeout and not before; a key ends it, the daemon waits again
# and shows it again after the next idle stretch; while the session manager
# reports idle inhibited (as GNOME does for a video in full screen) the saver
# stays away, and shows once that ends; SIGTERM ends the daemon and its saver
# with status 0 within a second.
#   idle.sh SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER SHOTS_DIR
set -u
wayland=$1 data=$2 png_sums=$3 render=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

FPS=10 LAST=299
references $LAST 320x240 256x192 || exit 1
start_gnome 320x240 256x192 || exit 1

either_shows() { shows 0 320x240 || shows 1 256x192; }
neither_shows() { ! either_shows; }

daemon_pid=""
press 0x61
started=$EPOCHREALTIME
start_client daemon_pid "$work/daemon.out" "$work/daemon.err" "$wayland" --data "$data" --idle 2 --max-fps $FPS

# --- After the timeout, and not before. ---
if none_for 1500 either_shows && wait_for either_shows; then
    shown_after=$(seconds_since "$started")
    if awk -v t="$shown_after" 'BEGIN {exit !(t >= 2)}'; then
        pass "idle: the saver showed $shown_after s after the last key (timeout 2 s)"
    else
        fail "idle: the saver showed after $shown_after s, before the 2 s timeout"
    fi
    animated idle-saver-0 0 320x240 3
    animated idle-saver-1 1 256x192 3
else
    fail "idle: the saver showed before the timeout or never (stderr: $(head -c 600 "$work/daemon.err"))"
fi

# --- A key ends it; the daemon shows it again after the next idle stretch. ---
press 0x61
typed=$EPOCHREALTIME
if wait_for neither_shows && running "$daemon_pid"; then
    pass "a key: the saver went after $(seconds_since "$typed") s, the daemon still runs"
else
    fail "a key: the saver still shows or the daemon ended (stderr: $(head -c 600 "$work/daemon.err"))"
fi
if wait_for either_shows; then
    pass "idle again: the saver showed again $(seconds_since "$typed") s after the key"
else
    fail "idle again: no saver after the key"
fi

# --- Idle inhibited: no saver until that ends. ---
input inhibit on
press 0x61
if wait_for neither_shows && none_for 3500 either_shows; then
    pass "idle inhibited: no saver for 3.5 s with a 2 s timeout"
else
    fail "idle inhibited: the saver showed"
fi
input inhibit off
ended=$EPOCHREALTIME
if wait_for either_shows; then
    pass "the inhibition over: the saver showed $(seconds_since "$ended") s later"
else
    fail "the inhibition over: no saver"
fi

# --- SIGTERM, with the saver showing: the daemon and its saver end. ---
saver_children() { pgrep -P "$daemon_pid" 2>/dev/null; }
saver=$(saver_children)
kill -TERM "$daemon_pid"
if ended_within "$daemon_pid" 1 && [ "$end_status" = 0 ]; then
    pass "SIGTERM: the daemon ended after $ended_after s with status 0"
else
    fail "SIGTERM: status ${end_status:-none (still running)} after $ended_after s"
fi
gone() { [ -z "$saver" ] || ! running "$saver"; }
wait_for gone
expect "SIGTERM: the daemon's saver ($saver) has ended too"
wait_for neither_shows
expect "SIGTERM: no saver on the monitors"
finish
