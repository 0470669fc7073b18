#!/bin/bash
# The installed launcher (bin/shellwave, from `cmake --install` into a
# private DESTDIR) in a headless sway session with two outputs, with the
# installed data: plain, the program full screen (Escape ends it, status 0);
# --window, shellwave-wayland's ordinary window; --saver and --idle, the
# saver's frames on both outputs, ended by a key or SIGTERM with status 0;
# --wallpaper --output, the frames on the output named only; --platform x11
# takes X11 (none here: one line, status 1), and so does --window where
# WAYLAND_DISPLAY names no compositor or one that never answers (the X11
# saver's window, which finds no X server).
#   sway_launcher.sh BUILD PNG_SUMS RENDER SHOTS_DIR FAKE_COMPOSITOR
set -u
build=$1 png_sums=$2 render=$3 shots=$4 fake=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

if ! DESTDIR="$work/dest" cmake --install "$build" --prefix /opt/shellwave >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "cmake --install"
    finish
fi
launcher=$work/dest/opt/shellwave/bin/shellwave
data=$work/dest/opt/shellwave/share/shellwave
# The program draws unpaced: LAST covers some seconds of it.
FPS=10 LAST=999
references $LAST 320x180 256x192 || exit 1
start_sway 320x180 256x192 || exit 1

run_pid=""
# ends NAME HOW: after HOW (a key for wtype, or a signal name), the
# launched process ends within a second with status 0.
ends() {
    case $2 in
        SIG*) kill -"${2#SIG}" "$run_pid" ;;
        *) press -k "$2" ;;
    esac
    if ended_within "$run_pid" 1 && [ "$end_status" = 0 ]; then
        pass "$1: $2 ended it after $ended_after s with status 0"
    else
        fail "$1: after $2, status ${end_status:-none (still running)} after $ended_after s (stderr: $(head -c 600 "$work/run.err"))"
        kill "$run_pid" 2>/dev/null
    fi
}
launch() { start_client run_pid "$work/run.out" "$work/run.err" "$launcher" "$@"; }
window_of_run() { sway_tree -c --argjson pid "$run_pid" 'first(.. | objects | select(.pid? == $pid and .visible == true))'; }

# --- Plain: the program, full screen. ---
as_user swaymsg focus output HEADLESS-1 >/dev/null
launch
if wait_for window_of_run; then
    jq -e '.app_id == "shellwave" and .name == "k" and .fullscreen_mode == 1' <<<"$(window_of_run)" >/dev/null
    expect "shellwave: the program's full-screen window"
    animated launcher-program HEADLESS-1 320x180 3
    ends shellwave Escape
else
    fail "shellwave: no window (stderr: $(head -c 600 "$work/run.err"))"
    kill "$run_pid" 2>/dev/null
fi

# --- --window: shellwave-wayland's ordinary window. ---
launch --window --max-fps $FPS
if wait_for window_of_run; then
    jq -e '.app_id == "shellwave" and .fullscreen_mode == 0' <<<"$(window_of_run)" >/dev/null
    expect "shellwave --window: an ordinary window, not full screen"
    animated launcher-window HEADLESS-1 320x180 3
    ends "shellwave --window" SIGTERM
else
    fail "shellwave --window: no window (stderr: $(head -c 600 "$work/run.err"))"
    kill "$run_pid" 2>/dev/null
fi

# --- --saver: both outputs, a key ends it. ---
launch --saver --max-fps $FPS
animated launcher-saver-HEADLESS-1 HEADLESS-1 320x180 3
animated launcher-saver-HEADLESS-2 HEADLESS-2 256x192 3
ends "shellwave --saver" a

# --- --wallpaper --output HEADLESS-2: that output only. ---
launch --wallpaper --output HEADLESS-2 --max-fps $FPS
animated launcher-wallpaper HEADLESS-2 256x192 3
grab HEADLESS-1 "$shots/launcher-wallpaper-not-HEADLESS-1.png"
[ -z "$(frame_of "$shots/launcher-wallpaper-not-HEADLESS-1.png" 320x180)" ]
expect "shellwave --wallpaper --output HEADLESS-2: nothing of it on HEADLESS-1"
ends "shellwave --wallpaper" SIGTERM

# --- --idle 1: the saver once idle; SIGTERM ends the daemon. ---
launch --idle 1 --max-fps $FPS
animated launcher-idle HEADLESS-2 256x192 3
ends "shellwave --idle 1" SIGTERM

# --- --platform x11: X11, and there is no X server. ---
(cd "$work" && as_user timeout 20 "$launcher" --platform x11 >"$work/x11.out" 2>"$work/x11.err")
status=$? said=$(head -c 300 "$work/x11.err")
# (The message is made first: a command substitution in expect's argument
# would be the status expect sees.)
[ "$status" = 1 ] && [ "$(wc -l <"$work/x11.err")" = 1 ] && [ ! -s "$work/x11.out" ]
expect "shellwave --platform x11 beside sway: status $status, '$said'"

# --- --window where no compositor answers: the program's choice, X11, so
# the X11 saver's window (and there is no X server: its one line). ---
start_client fake_pid "$work/fake.out" "$work/fake.err" "$fake" silent "$runtime/silent"
listening() { grep -q '^listening$' "$work/fake.out"; }
wait_for listening
for display in no-such-compositor silent; do
    (cd "$work" && as_user WAYLAND_DISPLAY=$display timeout 20 "$launcher" --window >"$work/x11.out" 2>"$work/x11.err")
    status=$? said=$(head -c 300 "$work/x11.err")
    [ "$status" = 1 ] && [ "$said" = "shellwave-saver: cannot open the display" ] && [ ! -s "$work/x11.out" ]
    expect "WAYLAND_DISPLAY=$display shellwave --window: X11's window: status $status, '$said'"
done
finish
