#!/bin/bash
# shellwave.exe from the unpacked release zip under Wine on Xvfb: frames show
# and change, Escape ends it with status 0; without kar1.3d, and without a
# window system, it ends with one line on stderr and status 1.
#
#   tests/wine/program.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start program "$@"
unpack_app

run_app() { # folder, tag: runs shellwave.exe in the background
    rm -f "$work/$2.rc"
    (cd "$1" && rc=0 && { wine shellwave.exe >"$work/$2.out" 2>"$work/$2.err" || rc=$?; } &&
        echo "$rc" >"$work/$2.rc") &
}
shown() { ! exited main && xdotool search --onlyvisible --class shellwave.exe; }
first_frame_lit() { shot "$work/first.xwd" && "$frame_check" lit "$work/first.xwd" "$work/first.png"; }
frame_changed() { shot "$work/later.xwd" && "$frame_check" differ "$work/first.xwd" "$work/later.xwd"; }

run_app "$app" main
if wait_up_to 120 shown && wait_up_to 120 first_frame_lit; then
    pass "first frame shows ($("$frame_check" lit "$work/first.xwd"))"
    # A frame taken later must differ: the animation runs.
    if wait_up_to 60 frame_changed; then
        pass "frames change ($("$frame_check" differ "$work/first.xwd" "$work/later.xwd"))"
        "$frame_check" lit "$work/later.xwd" "$work/later.png" >/dev/null || true
    else
        fail "the picture does not change"
    fi
    xdotool mousemove 512 384 key Escape
    if wait_up_to 60 exited main && [ "$(cat "$work/main.rc")" = 0 ]; then
        pass "Escape ends it with status 0"
    else
        fail "Escape: status $(status_of main)"
    fi
else
    fail "no frame shows (status $(status_of main); $(head -c 300 "$work/main.err"))"
fi
if ! exited main; then kill_wine; fi

# Without the mesh file: one line on stderr naming it, status 1.
mkdir -p "$work/nomesh"
cp "$app/shellwave.exe" "$app/sp_txt1.raw" "$app/kar.raw" "$work/nomesh/"
run_app "$work/nomesh" nomesh
if wait_up_to 120 exited nomesh; then
    err=$(tr -d '\r' <"$work/nomesh.err")
    echo "stderr: $err"
    [ "$(cat "$work/nomesh.rc")" = 1 ] && [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] &&
        printf '%s\n' "$err" | grep -q '^shellwave: cannot open kar1\.3d'
    ok=$?; expect_was "$ok" "missing data file: status 1 and one line (status $(cat "$work/nomesh.rc"))"
else
    kill_wine
    fail "missing data file: still running"
fi
wineserver -w

# Without a window system (no X display for a new Wine session) the window
# cannot be had: one line on stderr and status 1.
rc=0
(cd "$app" && DISPLAY='' timeout 120 wine shellwave.exe >"$work/nodisplay.out" 2>"$work/nodisplay.err") || rc=$?
err=$(tr -d '\r' <"$work/nodisplay.err")
echo "stderr: $err"
[ $rc = 1 ] && [ "$err" = "shellwave: cannot create the display window" ]
expect "no window system: status 1 and one line (status $rc)"
finish
