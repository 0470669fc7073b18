#!/bin/bash
# shellwave-wayland --wallpaper on a headless sway with two outputs of
# different sizes: both animated with the program's frames; it stays under
# a window (around the window each grab is a frame, the window's own pixels
# are not); a full-screen window on one output stops that output's frames
# (its --show-rate count stands still) while the other goes on, and they
# resume when the window closes; an output added is covered; SIGTERM ends it
# with status 0; --output covers only the outputs named, and one naming no
# output there says so in one line and covers that output once it
# appears; it takes no input
# (no pointer or keyboard focus while the pointer moves and clicks over it
# and keys are typed); the compositor killed under it: one line, status 1.
#   sway_wallpaper.sh SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER SHOTS_DIR VIRTUAL_POINTER
set -u
wayland=$1 data=$2 png_sums=$3 render=$4 shots=$5 pointer=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

# With one clock for all outputs, it may advance by the cap on each.
FPS=5 LAST=399
references $LAST 320x180 256x192 200x200 160x120 || exit 1
spare_sizes="200x200 160x120"
start_sway 320x180 256x192 || exit 1

paper_pid=""
start_client paper_pid "$work/paper.out" "$work/paper.err" "$wayland" --data "$data" --wallpaper --show-rate --max-fps $FPS
animated wallpaper-HEADLESS-1 HEADLESS-1 320x180
animated wallpaper-HEADLESS-2 HEADLESS-2 256x192

# --- Under a window: a small floating one on HEADLESS-1. ---
plain_pid=""
as_user swaymsg focus output HEADLESS-1 >/dev/null
start_plain plain_pid
if wait_for plain_shown; then
    as_user swaymsg "$plain floating enable, resize set 160 100, move position 20 30" >/dev/null
    placed() { sway_tree --arg id "$plain_app_id" 'any(.. | objects; .app_id? == $id and .rect == {"x": 20, "y": 30, "width": 160, "height": 100})'; }
    wait_for placed
    rect=$(sway_tree -r --arg id "$plain_app_id" '.. | objects | select(.app_id? == $id) |
        "\(.rect.x),\(.rect.y),\(.rect.width),\(.rect.height)"')
    reference_sums 320x180 "$work/outside.sums" --outside "$rect"
    reference_sums 320x180 "$work/inside.sums" --region "$rect"
    # A grab whose pixels around the window are a frame; the window's own
    # pixels must then differ from that frame's.
    around=""
    around_window() {
        grab HEADLESS-1 "$shots/wallpaper-under-window.png" || return 1
        local outside inside
        read -r outside _ < <("$png_sums" --outside "$rect" "$shots/wallpaper-under-window.png")
        read -r inside _ < <("$png_sums" --region "$rect" "$shots/wallpaper-under-window.png")
        around=$(frame_clock "$outside" "$work/outside.sums")
        [ -n "$around" ] && [ "$(awk -v c="$around" '$2 == c {print $1}' "$work/inside.sums")" != "$inside" ]
    }
    if wait_for around_window; then
        pass "under a window at $rect: around it frame $around, the window on top"
    else
        fail "under a window at $rect: no grab is a frame around the window with the window over it"
    fi

    # --- Covered by a full-screen window: HEADLESS-1 stops, HEADLESS-2 goes on. ---
    as_user swaymsg "$plain fullscreen enable" >/dev/null
    # Counts of whole seconds reported after the window went full screen.
    lines_of() { grep -c "^shellwave-wayland: $1: " "$work/paper.err"; }
    more_lines() { [ "$(lines_of "$1")" -ge "$2" ]; }
    base=$(lines_of HEADLESS-1)
    if wait_for more_lines HEADLESS-1 $((base + 2)); then
        covered1=$(frames_shown "$work/paper.err" HEADLESS-1) going2=$(frames_shown "$work/paper.err" HEADLESS-2)
        animated wallpaper-beside-fullscreen HEADLESS-2 256x192 4
        base=$(lines_of HEADLESS-1)
        wait_for more_lines HEADLESS-1 $((base + 2))
        later1=$(frames_shown "$work/paper.err" HEADLESS-1) later2=$(frames_shown "$work/paper.err" HEADLESS-2)
        if [ "$later1" = "$covered1" ] && [ "$later2" -gt "$going2" ]; then
            pass "full screen on HEADLESS-1: its count stays at $covered1 frames, HEADLESS-2 goes on ($going2 -> $later2)"
        else
            fail "full screen on HEADLESS-1: HEADLESS-1 $covered1 -> $later1 frames, HEADLESS-2 $going2 -> $later2"
        fi
    else
        fail "full screen on HEADLESS-1: no --show-rate lines for it (stderr: $(tail -c 600 "$work/paper.err"))"
    fi
    grab HEADLESS-1 "$shots/wallpaper-covered.png"

    # --- The window closes: HEADLESS-1 resumes. ---
    kill "$plain_pid"
    wait "$plain_pid"
    animated wallpaper-resumed HEADLESS-1 320x180 3
    resumed=$(frames_shown "$work/paper.err" HEADLESS-1)
    counted_more() { [ "$(frames_shown "$work/paper.err" HEADLESS-1)" -gt "${covered1:-0}" ]; }
    wait_for counted_more
    status=$? counted=$(frames_shown "$work/paper.err" HEADLESS-1)
    (exit $status)
    expect "after the window closed, HEADLESS-1 counts frames again ($covered1 -> $counted)"
else
    fail "no window of weston-fullscreen (stderr: $(head -c 600 "$work/plain.err"))"
fi

# --- An output added is covered. ---
add_output
animated wallpaper-added "$added_output" "$added_size" 3

kill -TERM "$paper_pid"
if ended_within "$paper_pid" 1 && [ "$end_status" = 0 ]; then
    pass "SIGTERM: ended after $ended_after s with status 0"
else
    fail "SIGTERM: status ${end_status:-none (still running)} after $ended_after s"
    kill "$paper_pid" 2>/dev/null
fi

# --- --output naming no output there (another case, one to come): one
# line at start naming the outputs there are, nothing covered; an output
# of that name is covered once it appears.  An empty name is refused. ---
there="HEADLESS-1, HEADLESS-2, HEADLESS-3"
for name in headless-2 HEADLESS-4; do
    start_client typo_pid "$work/typo.out" "$work/typo.err" "$wayland" --data "$data" --wallpaper \
        --output "$name" --show-rate --max-fps $FPS
    said() { [ -s "$work/typo.err" ]; }
    wait_for said
    sleep 1.5
    said=$(cat "$work/typo.err")
    running "$typo_pid" &&
        [ "$said" = "shellwave-wayland: no output is named $name (there are $there); waiting for it to appear" ]
    expect "--output $name: still running after 1.5 s, one line and no frame: '$said'"
    if [ "$name" = HEADLESS-4 ]; then
        add_output
        animated wallpaper-output-appeared "$added_output" "$added_size" 3
    fi
    kill -TERM "$typo_pid"
    ended_within "$typo_pid" 2 || kill -KILL "$typo_pid"
done
no_surface_run "--output ''" 1 "^shellwave-wayland: --output needs an output's name, not an empty one\$" \
    "$wayland" --data "$data" --wallpaper --output ''

# --- --output: only the outputs named. ---
start_client paper_pid "$work/paper2.out" "$work/paper2.err" "$wayland" --data "$data" --wallpaper --output HEADLESS-2 --show-rate --max-fps $FPS
animated wallpaper-only-HEADLESS-2 HEADLESS-2 256x192 3
grab HEADLESS-1 "$shots/wallpaper-not-HEADLESS-1.png"
if [ -z "$(frame_of "$shots/wallpaper-not-HEADLESS-1.png" 320x180)" ] &&
    ! grep -qE '^shellwave-wayland: HEADLESS-[134]: ' "$work/paper2.err"; then
    pass "--output HEADLESS-2: HEADLESS-1 shows no wallpaper, HEADLESS-1, 3 and 4 count no frames"
else
    fail "--output HEADLESS-2: another output shows or counts frames ($(grep -E 'HEADLESS-[134]' "$work/paper2.err" | tail -n2))"
fi
# --- No input: the pointer moves and clicks over it, keys are typed. ---
input_pid=""
start_client input_pid "$work/input.out" "$work/input.debug" env WAYLAND_DEBUG=client \
    "$wayland" --data "$data" --wallpaper --output HEADLESS-1 --max-fps $FPS
wait_for frame_grab HEADLESS-1 320x180 "$grabs/input.png"
as_user "$pointer" wait 500 move 40 20 wait 100 click wait 100
press -k Return
if running "$input_pid" && ! grep -qE '(wl_pointer|wl_keyboard)@[0-9]+\.(enter|button|key)\(' "$work/input.debug"; then
    pass "the pointer over it, a click and a key: it got no input focus and runs on"
else
    fail "it took input: $(grep -E '(wl_pointer|wl_keyboard)@[0-9]+\.(enter|button|key)\(' "$work/input.debug" | head -n3)"
fi
kill -TERM "$input_pid"
ended_within "$input_pid" 2 || kill "$input_pid" 2>/dev/null

# Its lines so far are all rate lines; then the compositor goes away.
grep -v 'frames a second' "$work/paper2.err" >"$work/paper2.other"
[ ! -s "$work/paper2.other" ]
expect "--show-rate: every line is a rate line"
compositor_gone wallpaper "$paper_pid" "$work/paper2.err"
finish
