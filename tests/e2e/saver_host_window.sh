#!/bin/bash
# shellwave-saver in a window that another client lends it, as XScreenSaver
# (or a locker hosting its hacks) does: through XSCREENSAVER_WINDOW, which
# wins over -root, and through -window-id in decimal (on the display given
# by -display, with no DISPLAY).  It draws into that window only, and ends
# within a second when the window is destroyed or its owner goes away.  With
# -root and no virtual root it covers the root window.  A window id that
# names no window is refused.
#   saver_host_window.sh SAVER DATA_DIR X11_TOOL SHOTS_DIR
set -u
saver=$1 data=$2 x11_tool=$3 shots=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/saver_lib.sh"
saver_pid="" host_pid=""
trap 'for p in $saver_pid $host_pid; do kill "$p" 2>/dev/null; done; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 640x480x24 "$work" || exit 1

# host NAME: a 320x240 window of another client; its id in $host.
host() {
    "$x11_tool" window 320x240 >"$work/$1.id" &
    host_pid=$!
    has_id() { [ -s "$work/$1.id" ]; }
    wait_for has_id "$1" || { fail "$1: no host window"; return 1; }
    host=$(cat "$work/$1.id")
}

# ends NAME EXPECTED_STATUS: the hack ends within a second.
ends() {
    local status
    if ended_within "$saver_pid" 1.0; then
        status=$end_status
        if [ "$status" = "$2" ] && [ ! -s "$work/err" ]; then
            pass "$1: ended in $ended_after s, status $status"
        else
            fail "$1: status $status, not $2, stderr: $(cat "$work/err")"
        fi
    else
        fail "$1: still running $ended_after s later"
        kill -KILL "$saver_pid"
    fi
    saver_pid=""
}

host env || exit 1
XSCREENSAVER_WINDOW=$host "$saver" -data "$data" -root 2>"$work/err" &
saver_pid=$!
lit_and_changing XSCREENSAVER_WINDOW "$shots" "$host"
shot "$shots/XSCREENSAVER_WINDOW-screen.png"
[ "$shot_lit" -le $((320 * 240)) ] && pass "drawn into that window only, not the root ($shot_lit lit pixels on the screen)" ||
    fail "$shot_lit lit pixels on the screen, beyond the 320x240 window"
"$x11_tool" destroy "$host"
ends "its window destroyed" 0
kill "$host_pid"
host_pid=""

host decimal || exit 1
env -u DISPLAY "$saver" -display "$DISPLAY" -data "$data" -window-id "$((host))" 2>"$work/err" &
saver_pid=$!
lit_and_changing window-id-decimal "$shots" "$host"
kill "$host_pid"
wait "$host_pid" 2>/dev/null
host_pid=""
ends "the window's owner gone" 0

# -root with no virtual root: the root window itself, the whole screen.
"$saver" -data "$data" -root 2>"$work/err" &
saver_pid=$!
lit_and_changing root "$shots"
kill "$saver_pid"
ends "-root, SIGTERM" 0

# Ids that name no window, or no id at all.
for id in 0x7ffff0 nonsense; do
    XSCREENSAVER_WINDOW=$id timeout 20 "$saver" -data "$data" >"$work/out" 2>"$work/err"
    status=$?
    if [ "$status" = 1 ] && [ "$(wc -l <"$work/err")" = 1 ]; then
        pass "XSCREENSAVER_WINDOW=$id: status 1, '$(cat "$work/err")'"
    else
        fail "XSCREENSAVER_WINDOW=$id: status $status, stderr: $(cat "$work/err")"
    fi
done
finish
