#!/bin/bash
# shellwave-wayland --window on a headless sway: an ordinary toplevel of app
# id shellwave (not full screen) whose pictures are the program's frames at
# the window's size, tiled over a whole output and then floating at another
# size; Escape, q, closing it and SIGTERM each end it with status 0 within
# a second.
#   sway_window.sh SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER SHOTS_DIR
set -u
wayland=$1 data=$2 png_sums=$3 render=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

FPS=20 LAST=299
references $LAST 320x180 200x150 || exit 1
start_sway 320x180 || exit 1

window_pid=""
start_window() {
    start_client window_pid "$work/window.out" "$work/window.err" "$wayland" --data "$data" --window --max-fps $FPS
    mapped() { sway_tree --argjson pid "$window_pid" 'any(.. | objects; .pid? == $pid and .visible == true)'; }
    wait_for mapped || { fail "no window (stderr: $(head -c 600 "$work/window.err"))"; return 1; }
}
window_json() { sway_tree -c --argjson pid "$window_pid" 'first(.. | objects | select(.pid? == $pid))'; }

if start_window; then
    if jq -e '.app_id == "shellwave" and .fullscreen_mode == 0 and .type == "con"' <<<"$(window_json)" >/dev/null; then
        pass "an ordinary toplevel of app id shellwave"
    else
        fail "the window is $(window_json)"
    fi
    animated window-tiled HEADLESS-1 320x180 4

    # Floating at 200x150 in the top left corner: the picture follows.
    as_user swaymsg "[pid=$window_pid] floating enable, resize set 200 150, move position 0 0" >/dev/null
    at_size() { jq -e '.rect.width == 200 and .rect.height == 150 and .rect.x == 0 and .rect.y == 0' <<<"$(window_json)"; }
    if wait_for at_size; then
        region_frame() {
            as_user grim -g "0,0 200x150" "$grabs/region.png" 2>/dev/null || return 1
            cp "$grabs/region.png" "$shots/window-200x150.png"
            frame=$(frame_of "$shots/window-200x150.png" 200x150)
            [ -n "$frame" ]
        }
        if wait_for region_frame; then
            first=$frame
            advanced() { region_frame && [ "$frame" -gt "$first" ]; }
            wait_for advanced
            expect "resized to 200x150: its pictures are the frames at 200x150 (clock $first, then $frame)"
        else
            fail "resized to 200x150: no picture of the window is a frame at that size"
        fi
    else
        fail "the window did not become 200x150 at 0,0: $(window_json)"
    fi
    kill "$window_pid"
    wait "$window_pid"
fi

# Each way to end it.
for how in Escape q close SIGTERM; do
    start_window || continue
    wait_for frame_grab HEADLESS-1 320x180 "$grabs/up.png"
    case $how in
        Escape) press -k Escape ;;
        q) press q ;;
        close) as_user swaymsg "[pid=$window_pid] kill" >/dev/null ;;
        SIGTERM) kill -TERM "$window_pid" ;;
    esac
    if ended_within "$window_pid" 1 && [ "$end_status" = 0 ]; then
        pass "$how: ended after $ended_after s with status 0"
    else
        fail "$how: status ${end_status:-none (still running)} after $ended_after s"
        kill "$window_pid" 2>/dev/null
    fi
done
finish
