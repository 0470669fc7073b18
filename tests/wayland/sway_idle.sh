#!/bin/bash
# shellwave-wayland --idle on a headless sway with two outputs (no input
# devices, so the seat is idle unless wtype types): the saver shows on both
# outputs once the seat has been idle for the timeout and not before, a key
# ends it and the daemon waits again and shows it again; while another
# client inhibits idle the saver does not show, and does once that client
# has gone; a second daemon on the same display ends at once with one line
# and status 0; SIGTERM ends the daemon with status 0 within a second, also
# while its saver is stopped, and the daemon killed outright takes its
# saver with it; its
# numbers are read as decimal (--idle 0300 is 300 s, --max-fps 010 is 10)
# and what is no decimal number is refused in a line saying so; the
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

# --- A second daemon on the same display ends at once (status 0, one line). ---
ends_at_once "a second daemon" \
    "shellwave-wayland: an idle daemon already runs on the Wayland display wayland-1" \
    "$wayland" --data "$data" --idle 1

# --- SIGTERM, with the saver showing. ---
wait_for either_shows
kill -TERM "$daemon_pid"
if ended_within "$daemon_pid" 1 && [ "$end_status" = 0 ]; then
    pass "SIGTERM: the daemon ended after $ended_after s with status 0"
else
    fail "SIGTERM: status ${end_status:-none (still running)} after $ended_after s"
fi

# --- The daemon's end ends its saver, however it comes: killed outright,
# or asked while its saver is stopped. ---
saver_of() { pgrep -P "$1" | head -n1; }
gone() { ! running "$1"; }
# gone_within PID SECONDS: PID, not a child of this shell, ends in time.
gone_within() {
    local until_us=$(( ${EPOCHREALTIME/[.,]/} + $2 * 1000000 ))
    while running "$1"; do
        [ "${EPOCHREALTIME/[.,]/}" -ge "$until_us" ] && return 1
        sleep 0.01
    done
}
saver=""
has_saver() { saver=$(saver_of "$daemon_pid"); [ -n "$saver" ] && either_shows; }
for case in KILL STOPPED; do
    wait_for neither_shows
    start_client daemon_pid "$work/daemon3.out" "$work/daemon3.err" "$wayland" --data "$data" --idle 1 --max-fps $FPS
    if ! wait_for has_saver; then
        fail "$case: no saver of the daemon's shows (stderr: $(head -c 600 "$work/daemon3.err"))"
        kill -KILL "$daemon_pid" $saver 2>/dev/null
        continue
    fi
    if [ "$case" = KILL ]; then
        kill -KILL "$daemon_pid"
        ended_within "$daemon_pid" 1
        gone_at=$EPOCHREALTIME
        gone_within "$saver" 1
        status=$? took=$(seconds_since "$gone_at")
        (exit $status)
        expect "the daemon killed by SIGKILL: its saver $saver went within a second ($took s)"
        kill -KILL "$saver" 2>/dev/null
    else
        kill -STOP "$saver"
        kill -TERM "$daemon_pid"
        ended_within "$daemon_pid" 1
        [ "$end_status" = 0 ] && gone "$saver"
        expect "SIGTERM with its saver stopped: the daemon ended after $ended_after s, status ${end_status:-none (still running)}, the saver gone"
        kill -KILL "$daemon_pid" "$saver" 2>/dev/null
    fi
    wait_for neither_shows
done

# --- Numbers are decimal, leading zeros and all: the timeout the daemon
# asks the compositor for, the cap it gives its saver; what is not a
# decimal number is refused in a line that says so. ---
start_client daemon_pid "$work/decimal.out" "$work/decimal.debug" env WAYLAND_DEBUG=client \
    "$wayland" --data "$data" --idle 0300
asked() { grep -qE 'get_idle_(timeout|notification)\(' "$work/decimal.debug"; }
wait_for asked
timeout_ms=$(grep -oE 'get_idle_(timeout|notification)\([^)]*\)' "$work/decimal.debug" | grep -oE '[0-9]{4,}' | head -n1)
[ "$timeout_ms" = 300000 ]
expect "--idle 0300: the daemon asks for an idle time of ${timeout_ms:-no} ms (300 s)"
kill -TERM "$daemon_pid"
ended_within "$daemon_pid" 2 || kill -KILL "$daemon_pid"
start_client daemon_pid "$work/decimal.out" "$work/decimal.err" "$wayland" --data "$data" --idle 01 --max-fps 010
# The child once it runs the saver (before its exec it is the daemon's copy).
saver_command=""
saver_child() {
    local child
    child=$(pgrep -P "$daemon_pid" | head -n1)
    [ -n "$child" ] && saver_command=$(tr '\0' ' ' <"/proc/$child/cmdline") && [[ $saver_command == *--saver* ]]
}
if wait_for saver_child; then
    [[ $saver_command == *"--max-fps 10 "* || $saver_command == *"--max-fps 10" ]]
    expect "--idle 01 --max-fps 010: the saver runs as '$saver_command'"
else
    fail "--idle 01 --max-fps 010: no saver (stderr: $(head -c 600 "$work/decimal.err"))"
fi
kill -TERM "$daemon_pid"
ended_within "$daemon_pid" 2 || kill -KILL "$daemon_pid"
for case in "--idle 0x10" "--idle 1e3" "--idle +5" "--idle -" "--saver --max-fps 08x" "--saver --max-fps ''"; do
    eval "words=($case)"
    as_user timeout 5 "$wayland" --data "$data" "${words[@]}" >"$work/usage.out" 2>"$work/usage.err"
    status=$? value=${words[-1]} first=$(head -n1 "$work/usage.err")
    [ "$status" = 1 ] && [ "$first" = "${words[-2]}: \"$value\" is not a decimal number" ]
    expect "$case: status $status, '$first'"
done

# --- The compositor goes away while the daemon waits. ---
start_client daemon_pid "$work/daemon2.out" "$work/daemon2.err" "$wayland" --data "$data" --idle 60
wait_for connected "$daemon_pid"
compositor_gone "the idle daemon" "$daemon_pid" "$work/daemon2.err"
finish
