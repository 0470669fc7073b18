#!/bin/bash
# shellwave.scr /s on two monitors under Wine: Xephyr with two screens side
# by side inside the script's Xvfb, which Wine sees as a 640x480 monitor at
# 0,0 and a 320x240 one at 640,0.  A window of the saver covers each monitor
# and nothing else; in two grabs, each monitor's part of the screen is
# shellwave-render's frame at that monitor's size for a clock value the
# saver had reached then, and the later grab's is a later one (lit and
# moving); with the mouse on the second monitor, 1 pixel of movement does
# not end it and a key does (status 0).  Then the x87 precision through the
# saver's platform, as each frame makes the context current on the other
# monitor's window (fpu_check saver).
#
#   tests/wine/saver_monitors.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start saver_monitors "$@"
start_xephyr 640x480 320x240 || exit 1
unpack_app

# The saver's windows as "X,Y WxH" lines, in order.
window_places() {
    for window in $(saver_windows); do xdotool getwindowgeometry "$window"; done |
        sed -n 's/^ *Position: \([0-9,-]*\).*/\1/p; s/^ *Geometry: //p' | paste -d' ' - - | sort
}
presented_past() { ! exited m1 && [ "$(frames_presented m1)" -ge "$1" ]; }

xdotool mousemove 800 100
run_saver "$app" m1 /s
if wait_up_to 60 presented_past 60; then
    places=$(window_places | tr '\n' ';')
    [ "$places" = "0,0 640x480;640,0 320x240;" ]
    ok=$?; expect_was "$ok" "/s: a window on each monitor at its place and size, none elsewhere ($places)"
    grab m1 first
    read -r first_count last_count <"$work/first.counts"
    wait_up_to 30 presented_past $((last_count + 60))
    grab m1 later
    read -r _ last_count <"$work/later.counts"
    reference_frames 640x480 $((first_count > 10 ? first_count - 10 : 0)) $((last_count + 70))
    reference_frames 320x240 $((first_count > 10 ? first_count - 10 : 0)) $((last_count + 70))
    for monitor in "0 0 640x480" "640 0 320x240"; do
        # shellcheck disable=SC2086
        set -- $monitor
        clocks=""
        for name in first later; do
            if shows_frame "$name" "$1" "$2" "$3"; then
                clocks="$clocks $shown_clock"
            else
                fail "/s, the $3 monitor in the $name grab ($(cat "$work/$name.counts")): $shown"
            fi
        done
        read -r first_clock later_clock <<<"$clocks"
        [ -n "${later_clock:-}" ] && [ "$later_clock" -gt "$first_clock" ]
        ok=$?
        expect_was "$ok" "/s: the $3 monitor at $1,$2 shows the frames at its size of clock$clocks ($shown)"
    done
    "$frame_check" lit "$work/later.xwd" "$work/later.png" >/dev/null
    xdotool mousemove 801 100
    sleep 2
    ! exited m1
    expect "/s: a mouse movement of 1 pixel on the second monitor does not end it"
    xdotool key space
    ended_with m1 30 0
    ok=$?; expect_was "$ok" "/s: a key ends it with status 0 (status $(status_of m1))"
else
    fail "/s: no frames on two monitors (status $(status_of m1); $(err_of m1 | head -c 300))"
fi
if ! exited m1; then kill_wine; fi

for f in $data_files; do cp "$data/$f" "$work/"; done
rc=0
(cd "$work" && timeout 120 wine "$win_build/fpu_check.exe" saver >fpu.txt 2>fpu.err) || rc=$?
[ $rc = 0 ] && grep -q '^fpu_check: 0 failed' "$work/fpu.txt"
ok=$?
expect_was "$ok" "x87 precision through the saver's frames on both monitors (status $rc; $(grep -a FAIL "$work/fpu.txt" | tr -d '\r' | head -c 300))"
finish
