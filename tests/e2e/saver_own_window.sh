#!/bin/bash
# shellwave-saver by hand, in a window of its own, on a private Xvfb screen.
#   saver_own_window.sh CASE SAVER DATA_DIR X11_TOOL SHOTS_DIR
# CASE runs:
#   stops      the picture shows and moves; after 3 s at the default pace its
#              frame count is at most 60 a second plus a few (the rate itself
#              is reported, not judged); SIGTERM ends it within a second,
#              SIGINT too (also in the middle of a long pacing wait), and so
#              do a window manager's close request and Escape
#   goes_away  its window destroyed by another client (during a long pacing
#              wait), its X connection killed (xdotool windowkill) and the X
#              server killed: each ends it within a second
set -u
case_name=$1 saver=$2 data=$3 x11_tool=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb.sh"
work=$(mktemp -d)
. "$here/saver_lib.sh"
mkdir -p "$shots"
saver_pid=""
trap 'if [ -n "$saver_pid" ]; then kill "$saver_pid" 2>/dev/null; fi; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 640x480x24 "$work" || exit 1

# start_saver NAME ARGS...: starts the hack with the data, output to
# $work/NAME.err, and waits for its window ($window).
start_saver() {
    local name=$1
    shift
    "$saver" -data "$data" -geometry 320x180 "$@" >"$work/$name.out" 2>"$work/$name.err" &
    saver_pid=$!
    find_window() { window=$(xdotool search --onlyvisible --name '^shellwave$' 2>/dev/null | head -n1); [ -n "$window" ]; }
    if ! wait_for find_window; then
        fail "$name: no window named shellwave"
        return 1
    fi
}

# stop_check NAME EXPECTED_STATUS: the hack must end within a second.
stop_check() {
    local name=$1 expected=$2 took status
    if took=$(ended_within "$saver_pid" 1.0); then
        wait "$saver_pid"
        status=$?
        # Apart from its -fps reports, a hack that ends normally says nothing.
        if [ "$expected" = 0 ] && grep -v -E '^shellwave-saver: ([0-9.]+ frames a second, )?[0-9]+ frames$' \
            "$work/$name.err" | grep -q .; then
            fail "$name: stderr: $(cat "$work/$name.err")"
        fi
        if [ "$status" = "$expected" ]; then
            pass "$name: ended in $took s with status $status"
        else
            fail "$name: ended in $took s with status $status, not $expected: $(cat "$work/$name.err")"
        fi
    else
        fail "$name: still running $took s later"
        kill -KILL "$saver_pid" 2>/dev/null
        wait "$saver_pid" 2>/dev/null
    fi
    saver_pid=""
}

case "$case_name" in
stops)
    # The frame cap, at a size small enough for the machine to go well
    # beyond 60 frames a second unpaced.
    started=$(now)
    start_saver cap -fps || exit 1
    info=$(xwininfo -id "$window")
    size=$(echo "$info" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$size" = 320x180 ] && pass "window of its own, ${size}" || fail "window size $size, not 320x180"
    lit_and_changing own-window "$shots" "$window"
    until awk -v t="$(since "$started")" 'BEGIN { exit !(t >= 3) }'; do sleep 0.05; done
    ran=$(since "$started")
    kill -TERM "$saver_pid"
    stop_check SIGTERM 0
    frames=$(frames_reported "$work/cap.err")
    cap=$(awk -v t="$ran" 'BEGIN {printf "%d", 60 * t + 3}')
    rate=$(awk -v f="${frames:-0}" -v t="$ran" 'BEGIN {printf "%.1f", f / t}')
    if [ -n "$frames" ] && [ "$frames" -le "$cap" ]; then
        pass "paced: $frames frames in $ran s (at most $cap), $rate frames a second from launch"
    else
        fail "paced: ${frames:-no} frames in $ran s, the cap is $cap: $(cat "$work/cap.err")"
    fi
    echo "its own reports: $(grep 'a second' "$work/cap.err" | tr '\n' ';')"

    start_saver SIGINT || exit 1
    wait_for lit_shot "$work/x.png" "$window" || fail "no picture"
    kill -INT "$saver_pid"
    stop_check SIGINT 0

    # Ten seconds between frames: the signal comes in the middle of a wait.
    start_saver SIGTERM-waiting -delay 10000000 || exit 1
    wait_for lit_shot "$work/x.png" "$window" || fail "no picture"
    kill -TERM "$saver_pid"
    stop_check SIGTERM-waiting 0

    start_saver close || exit 1
    "$x11_tool" close "$window"
    stop_check "close request" 0

    start_saver Escape || exit 1
    xdotool mousemove --sync 100 100
    xdotool key Escape
    stop_check Escape 0
    ;;
goes_away)
    start_saver destroyed -delay 10000000 || exit 1
    wait_for lit_shot "$work/x.png" "$window" || fail "no picture"
    "$x11_tool" destroy "$window"
    stop_check "window destroyed" 0

    start_saver windowkill || exit 1
    wait_for lit_shot "$work/x.png" "$window" || fail "no picture"
    xdotool windowkill "$window"
    stop_check "connection killed" 1
    grep -q 'lost the X connection' "$work/windowkill.err" && pass "says: $(cat "$work/windowkill.err")" ||
        fail "connection killed: stderr $(cat "$work/windowkill.err")"

    start_saver server-gone || exit 1
    wait_for lit_shot "$work/x.png" "$window" || fail "no picture"
    stop_xvfb
    stop_check "X server killed" 1
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
[ "$failures" = 0 ]
