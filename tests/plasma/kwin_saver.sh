#!/bin/bash
# shellwave-wayland's saver and idle daemon under KWin 5.27 (its virtual
# backend, two 640x480 outputs, no plasmashell): --saver covers both outputs
# with the animation's frames (within the page's tolerance against
# shellwave-render, clock values advancing) and a key ends it with status 0
# within a second, uncovering them; --idle 1 shows the saver on both outputs
# once KWin reports the seat idle, a key ends that saver and the daemon
# waits again, and SIGTERM ends the daemon with status 0.
#   kwin_saver.sh SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER FRAME_MATCH KWIN_SHOT FAKE_KEY SHOTS_DIR
set -u
wayland=$1 data=$2 png_sums=$3 render=$4 frame_match=$5 kwin_shot=$6 fake_key=$7 shots=$8
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

SIZE=640x480 LAST=299 FPS=5
references $LAST $SIZE || exit 1
ref=$work/ref/$SIZE
start_kwin 640 480 2 || exit 1

# screen_clock N: the clock value output N (0 or 1) shows, in $clock.
clock="" match=""
screen_clock() {
    workspace_grab "$grabs/screen.png" "$(($1 * 640)),0,640,480" || return 1
    cp "$grabs/screen.png" "$shots/kwin-$2-screen$1.png"
    match=$("$frame_match" "$grabs/screen.png" "$ref" 0 $LAST) || return 1
    clock=${match%% *}
}
# both_animated NAME: each output shows a frame, and a later one again.
both_animated() {
    local n first
    for n in 0 1; do
        if ! wait_for screen_clock "$n" "$1"; then
            fail "$1: output $n shows no frame (nearest: $match)"
            return 1
        fi
        first=$clock
        sleep 0.6
        if ! screen_clock "$n" "$1" || [ "$clock" -le "$first" ]; then
            fail "$1: output $n: frame $first, then ${clock:-no frame}"
            return 1
        fi
        pass "$1: output $n shows frames $first, then $clock (mean difference, far share: ${match#* })"
    done
}
# uncovered: neither output shows a frame (KWin's empty workspace is black).
uncovered() {
    workspace_grab "$grabs/empty.png" || return 1
    read -r _ _ lit _ < <("$png_sums" "$grabs/empty.png")
    [ "$lit" = 0 ]
}

# --- The saver. ---
saver_pid=""
start_client saver_pid "$work/saver.out" "$work/saver.err" "$wayland" --data "$data" --saver --max-fps $FPS
both_animated saver
pressed_at=$EPOCHREALTIME
press_key
if ended_within "$saver_pid" 1 && [ "$end_status" = 0 ]; then
    pass "saver: a key ended it after $(seconds_since "$pressed_at") s with status 0"
else
    fail "saver: after a key: ${end_status:+status $end_status, }$ended_after s; stderr: $(head -c 600 "$work/saver.err")"
fi
wait_for uncovered
expect "saver: both outputs uncovered after it"

# --- The idle daemon. ---
daemon_pid=""
start_client daemon_pid "$work/daemon.out" "$work/daemon.err" "$wayland" --data "$data" --idle 1 --max-fps $FPS
both_animated idle
saver_shown() { ! uncovered; }
press_key
if wait_for uncovered && running "$daemon_pid"; then
    pass "idle: a key ended the saver, the daemon waits on"
else
    fail "idle: after a key the saver still shows or the daemon ended; stderr: $(head -c 600 "$work/daemon.err")"
fi
if wait_for saver_shown; then
    pass "idle: idle again, the saver showed again"
else
    fail "idle: the saver did not show again"
fi
kill -TERM "$daemon_pid"
if ended_within "$daemon_pid" 1 && [ "$end_status" = 0 ]; then
    pass "idle: SIGTERM ended the daemon with status 0"
else
    fail "idle: SIGTERM: ${end_status:+status $end_status, }$ended_after s"
fi
finish
