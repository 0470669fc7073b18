#!/bin/bash
# shellwave-saver by hand, in a window of its own, on a private Xvfb screen.
#   saver_own_window.sh CASE SAVER DATA_DIR X11_TOOL SHOTS_DIR
# CASE runs:
#   stops      the picture shows and moves; after 3 s at the default pace its
#              frame count is at most 60 a second plus a few, and with
#              -delay 50000 at most 20 a second (unpaced it goes beyond that
#              on any but a badly loaded machine);
#              the rates are reported, not judged; SIGTERM ends it within a second,
#              SIGINT too (also in the middle of a long pacing wait), and so
#              do a window manager's close request and Escape
#   goes_away  its window destroyed by another client (during a long pacing
#              wait), its X connection killed (xdotool windowkill) and the X
#              server killed: each ends it within a second
#   hostile    an input-only window named by -window-id is refused at once;
#              SIGTERM ends it within a second while the X server is stopped
#              (SIGSTOP) and while it draws frames of 16384 x 16384
set -u
case_name=$1 saver=$2 data=$3 x11_tool=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/saver_lib.sh"
saver_pid=""
trap 'if [ -n "$saver_pid" ]; then kill "$saver_pid" 2>/dev/null; fi; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 640x480x24 "$work" || exit 1

# start_saver NAME ARGS...: starts the hack with the data, output to
# $work/NAME.err, and waits for its window ($window).
start_saver() {
    local name=$1
    shift
    current_err="$work/$name.err"
    "$saver" -data "$data" -geometry 320x180 "$@" >"$work/$name.out" 2>"$current_err" &
    saver_pid=$!
    find_window() { window=$(xdotool search --onlyvisible --name '^shellwave$' 2>/dev/null | head -n1); [ -n "$window" ]; }
    if ! wait_for find_window; then
        fail "$name: no window named shellwave"
        return 1
    fi
}

# stop_check NAME EXPECTED_STATUS: the hack last started must end within a
# second.
stop_check() {
    local name=$1 expected=$2 status
    if ended_within "$saver_pid" 1.0; then
        status=$end_status
        # Apart from its -fps reports, a hack that ends normally says nothing.
        if [ "$expected" = 0 ] && grep -v -E '^shellwave-saver: ([0-9.]+ frames a second, )?[0-9]+ frames$' \
            "$current_err" | grep -q .; then
            fail "$name: stderr: $(cat "$current_err")"
        fi
        if [ "$status" = "$expected" ]; then
            pass "$name: ended in $ended_after s with status $status"
        else
            fail "$name: ended in $ended_after s with status $status, not $expected: $(cat "$current_err")"
        fi
    else
        fail "$name: still running $ended_after s later"
        kill -KILL "$saver_pid" 2>/dev/null
        wait "$saver_pid" 2>/dev/null
    fi
    saver_pid=""
}

case "$case_name" in
stops)
    # capped NAME PER_SECOND SECONDS ARGS...: run for SECONDS from launch;
    # the frames it reports stay at or below PER_SECOND a second plus three.
    capped() {
        local name=$1 per_second=$2 seconds=$3 started cap rate
        shift 3
        started=$(now)
        start_saver "$name" -fps "$@" || return 1
        if [ "$name" = cap-60 ]; then
            size=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
            [ "$size" = 320x180 ] && pass "a window of its own, $size" || fail "window size $size, not 320x180"
            lit_and_changing own-window "$shots" "$window"
        fi
        wait_until_since "$started" "$seconds"
        ran=$(since "$started")
        kill -TERM "$saver_pid"
        stop_check "SIGTERM ($name)" 0
        frames=$(frames_reported "$work/$name.err")
        cap=$(awk -v t="$ran" -v r="$per_second" 'BEGIN {printf "%d", r * t + 3}')
        rate=$(awk -v f="${frames:-0}" -v t="$ran" 'BEGIN {printf "%.1f", f / t}')
        if [ -n "$frames" ] && [ "$frames" -le "$cap" ]; then
            pass "$name: $frames frames in $ran s (at most $cap), $rate a second from launch; its reports: $(sed -n 's/.* \([0-9.]*\) frames a second.*/\1/p' "$work/$name.err" | tr '\n' ' ')"
        else
            fail "$name: ${frames:-no} frames in $ran s, the cap is $cap: $(cat "$work/$name.err")"
        fi
    }
    # The default pace, 60 a second; then 20 a second, which any machine
    # exceeds unpaced, so that the pacing itself is put to the test.
    capped cap-60 60 3
    capped cap-20 20 2 -delay 50000
    capped unpaced 1000 2 -delay 0
    # A rate that load can lower is reported, never judged.
    if [ -n "$frames" ] && [ "$frames" -gt "$(awk -v t="$ran" 'BEGIN {printf "%d", 20 * t + 3}')" ]; then
        echo "note: unpaced it went beyond 20 a second, so the cap of 20 above was the pacing's doing"
    else
        echo "note: unpaced it stayed within 20 a second here (a loaded machine), so the cap of 20 showed nothing"
    fi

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
hostile)
    "$x11_tool" window 200x100 input-only >"$work/input-only.id" &
    host_pid=$!
    got_id() { [ -s "$work/input-only.id" ]; }
    wait_for got_id || fail "no input-only window"
    current_err="$work/input-only.err"
    "$saver" -data "$data" -window-id "$(cat "$work/input-only.id")" >/dev/null 2>"$current_err" &
    saver_pid=$!
    stop_check "an input-only window" 1
    grep -q 'input-only window' "$current_err" && pass "says: $(head -n1 "$current_err")" ||
        fail "input-only window: stderr $(head -n3 "$current_err")"
    kill "$host_pid" 2>/dev/null

    start_saver server-stopped || exit 1
    wait_for lit_shot "$work/x.png" "$window" || fail "no picture"
    kill -STOP "$XVFB_PID"
    sleep 0.3  # its requests pile up unanswered
    kill -TERM "$saver_pid"
    stop_check "SIGTERM with the X server stopped" 0
    kill -CONT "$XVFB_PID"

    start_saver huge -geometry 16384x16384 || exit 1
    sleep 2  # drawing frames of 16384 x 16384, each taking about a second
    kill -TERM "$saver_pid"
    stop_check "SIGTERM at 16384 x 16384" 0
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
finish
