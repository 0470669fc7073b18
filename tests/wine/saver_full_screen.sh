#!/bin/bash
# shellwave.scr /s under Wine on Xvfb.  One run: its window covers the
# screen, its frames are lit and change, a mouse movement of 1 pixel does
# not end it, a key does (status 0).  Each other way to end it takes a run
# of its own: a mouse movement of 20 pixels, a close request, another
# program becoming active.  Last, a program changes the display to 800x600
# under a running saver: its window follows, and shows the frames at that
# size.
#
#   tests/wine/saver_full_screen.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start saver_full_screen "$@"
unpack_app
x11_tool=$host_build/tests/x11_tool

xdotool mousemove 300 300
saver_up() { ! exited s1 && saver_windows; }
s_first_lit() { shot "$work/s-first.xwd" && "$frame_check" lit "$work/s-first.xwd" "$work/s-first.png"; }
s_changed() { shot "$work/s-later.xwd" && "$frame_check" differ "$work/s-first.xwd" "$work/s-later.xwd"; }
run_saver "$app" s1 /s
if wait_up_to 60 saver_up && wait_up_to 60 s_first_lit; then
    geometry=$( { xdotool getwindowgeometry "$(saver_windows | head -n1)" || true; } | tr -s ' ' | tr '\n' ' ')
    echo "window: $geometry"
    printf '%s' "$geometry" | grep -q 'Position: 0,0 .*Geometry: 1024x768'
    expect "/s covers the screen"
    if wait_up_to 30 s_changed; then
        pass "/s frames lit and changing ($("$frame_check" differ "$work/s-first.xwd" "$work/s-later.xwd"))"
        "$frame_check" lit "$work/s-later.xwd" "$work/s-later.png" >/dev/null || true
    else
        fail "/s: the picture does not change"
    fi
    # The mouse: 1 pixel is within the slack.
    xdotool mousemove 301 300
    sleep 2
    ! exited s1
    expect "/s: a mouse movement of 1 pixel does not end it"
    xdotool key space
    ended_with s1 30 0
    ok=$?; expect_was "$ok" "/s: a key ends it with status 0 (status $(status_of s1))"
else
    fail "/s: no frame shows (status $(status_of s1); $(err_of s1 | head -c 300))"
fi
if ! exited s1; then kill_wine; fi

# 20 pixels are not within the slack.
xdotool mousemove 300 300
saver_up() { ! exited s2 && saver_windows; }
run_saver "$app" s2 /s
if wait_up_to 60 saver_up && wait_up_to 30 grep -q 'frames presented' "$work/s2.err"; then
    xdotool mousemove 320 300
    ended_with s2 30 0
    ok=$?; expect_was "$ok" "/s: a mouse movement of 20 pixels ends it (status $(status_of s2))"
else
    fail "/s (mouse run) did not start (status $(status_of s2))"
fi
if ! exited s2; then kill_wine; fi

# A close request, as a window manager or the system sends it, once frames
# show (while Wine still makes the window's X windows, xdotool's search may
# meet one that has just gone and list nothing).
saver_up() { ! exited s3 && saver_windows; }
run_saver "$app" s3 /s
if wait_up_to 60 saver_up && wait_up_to 30 grep -q 'frames presented' "$work/s3.err"; then
    "$x11_tool" close "$(saver_windows | head -n1)" >/dev/null
    ended_with s3 30 0
    ok=$?; expect_was "$ok" "/s: a close request ends it (status $(status_of s3))"
else
    fail "/s (close run) did not start (status $(status_of s3))"
fi
if ! exited s3; then kill_wine; fi

# Another program coming to the front (here Wine's notepad) ends it.
saver_up() { ! exited s4 && saver_windows; }
run_saver "$app" s4 /s
if wait_up_to 60 saver_up; then
    (timeout 60 wine notepad >/dev/null 2>&1 || true) &
    notepad=$!
    ended_with s4 30 0
    ok=$?; expect_was "$ok" "/s: another program becoming active ends it (status $(status_of s4))"
else
    fail "/s (deactivation run) did not start (status $(status_of s4))"
fi
kill_wine
wait "${notepad:-}" 2>/dev/null

# The display changes under it: a program sets 800x600 (a mode added to
# Xvfb's RandR output first), Windows tells every window (WM_DISPLAYCHANGE).
xrandr --newmode 800x600 40 800 840 968 1056 600 601 605 628 && xrandr --addmode screen 800x600
xdotool mousemove 300 300
presented_past() { ! exited s5 && [ "$(frames_presented s5)" -ge "$1" ]; }
run_saver "$app" s5 /s
if wait_up_to 60 presented_past 60; then
    (cd "$work" && timeout 60 wine "$win_build/display_mode.exe" 800 600 >"$work/mode.out" 2>&1)
    if wait_up_to 30 grep -q 'the monitors changed: 800x600 at 0,0' "$work/s5.err"; then
        wait_up_to 30 presented_past $(($(frames_presented s5) + 30))
        grab s5 changed
        read -r first_count last_count <"$work/changed.counts"
        reference_frames 800x600 $((first_count - 10)) $((last_count + 70))
        geometry=$(xdotool getwindowgeometry "$(saver_windows | head -n1)" | tr -s ' ' | tr '\n' ' ')
        printf '%s' "$geometry" | grep -q 'Position: 0,0 .*Geometry: 800x600' && shows_frame changed 0 0 800x600
        ok=$?
        expect_was "$ok" "/s: the window follows the display to 800x600 and shows the frame of clock ${shown_clock:-none} at that size ($geometry; ${shown:-})"
    else
        fail "/s: the saver did not follow the display change ($(tr -d '\r' <"$work/mode.out" | tr '\n' ' '))"
    fi
    ! exited s5
    expect "/s: the display change does not end it"
    xdotool key space
    ended_with s5 30 0
    ok=$?; expect_was "$ok" "/s: after the display change a key ends it (status $(status_of s5))"
else
    fail "/s (display change run) did not start (status $(status_of s5))"
fi
kill_wine
finish
