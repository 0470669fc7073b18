#!/bin/bash
# shellwave-wayland --idle on a headless sway with two outputs (no input
# devices, so the seat is idle unless wtype types): the saver shows on both
# outputs once the seat has been idle for the timeout and not before, a key
# ends it and the daemon waits again and shows it again; while another
# client inhibits idle the saver does not show, and does once that client
# has gone; SIGTERM ends the daemon with status 0 within a second; the
# compositor killed under it: one line, status 1.
#   sway_idle.sh SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER SHOTS_DIR
set -u
wayland=$1 data=$2 png_sums=$3 render=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

FPS=10 LAST=299
references $LAST 320x180 256x192 || exit 1
start_sway 320x180 256x192 || exit 1

either_shows() { shows HEADLESS-1 320x180 || shows HEADLESS-2 256x192; }
neither_shows() { ! either_shows; }

daemon_pid=""
started=$EPOCHREALTIME
start_client daemon_pid "$work/daemon.out" "$work/daemon.err" "$wayland" --data "$data" --idle 1 --max-fps $FPS

# --- After the timeout, and not before. ---
if none_for 800 either_shows && wait_for either_shows; then
    shown_after=$(seconds_since "$started")
    if awk -v t="$shown_after" 'BEGIN {exit !(t >= 1)}'; then
        pass "idle: the saver showed $shown_after s after the daemon started (timeout 1 s)"
    else
        fail "idle: the saver showed after $shown_after s, before the 1 s timeout"
    fi
    animated idle-saver-HEADLESS-1 HEADLESS-1 320x180 3
    animated idle-saver-HEADLESS-2 HEADLESS-2 256x192 3
else
    fail "idle: the saver showed before the timeout or never (stderr: $(head -c 600 "$work/daemon.err"))"
fi

# --- A key ends it; the daemon waits again and shows it again. ---
for round in 1 2; do
    press -k Return
    typed=$EPOCHREALTIME
    if wait_for neither_shows && running "$daemon_pid"; then
        pass "key $round: the saver went after $(seconds_since "$typed") s, the daemon still runs"
    else
        fail "key $round: the saver still shows or the daemon ended (stderr: $(head -c 600 "$work/daemon.err"))"
    fi
    [ "$round" = 2 ] && break
    if wait_for either_shows; then
        pass "idle again: the saver showed again $(seconds_since "$typed") s after the key"
    else
        fail "idle again: no saver after the key"
    fi
done

# --- Another client inhibits idle: no saver until it has gone. ---
plain_pid=""
start_plain plain_pid
if wait_for plain_shown; then
    as_user swaymsg "$plain inhibit_idle open" >/dev/null
    # Input resets the seat's idle time, now that the inhibitor is there;
    # it also ends a saver the daemon may have shown meanwhile, which takes a
    # moment on a loaded machine, so the quiet time counts from its going.
    press -k Return
    if wait_for neither_shows && none_for 2500 either_shows; then
        pass "an idle inhibitor: no saver for 2.5 s with a 1 s timeout"
    else
        fail "an idle inhibitor: the saver showed although another client inhibits idle"
    fi
    kill "$plain_pid"
    wait "$plain_pid"
    gone=$EPOCHREALTIME
    if wait_for either_shows; then
        pass "the inhibitor gone: the saver showed $(seconds_since "$gone") s later"
    else
        fail "the inhibitor gone: no saver"
    fi
else
    fail "no window of weston-fullscreen (stderr: $(head -c 600 "$work/plain.err"))"
fi

# --- SIGTERM, with the saver showing. ---
wait_for either_shows
kill -TERM "$daemon_pid"
if ended_within "$daemon_pid" 1 && [ "$end_status" = 0 ]; then
    pass "SIGTERM: the daemon ended after $ended_after s with status 0"
else
    fail "SIGTERM: status ${end_status:-none (still running)} after $ended_after s"
fi

# --- The compositor goes away while the daemon waits. ---
start_client daemon_pid "$work/daemon2.out" "$work/daemon2.err" "$wayland" --data "$data" --idle 60
wait_for connected "$daemon_pid"
compositor_gone "the idle daemon" "$daemon_pid" "$work/daemon2.err"
finish
