#!/bin/bash
# Wayland figures, a measurement and not a test (bench/):
#   1. shellwave-wayland --saver on a headless sway with two 1920x1080
#      outputs: frames a second on each output;
#   2. the program (bench's program_rate: the program's platform choice and
#      frame loop with a counter around presentation) full screen at
#      1920x1080, on Wayland (that sway) and on X11 (a private Xvfb), one
#      after the other, side by side;
#   3. shellwave-wayland --wallpaper on one 1920x1080 output: its processor
#      use while visible and while a full-screen window covers it.
# Rates are the median of the once-a-second reports, the first left out.
# The software rasterisers (sway's pixman, Mesa's llvmpipe) and whatever
# else the machine runs set the figures.
#   bench/wayland_rate.sh [BUILD] [SECONDS]
set -u
build=$(cd "${1:-build}" && pwd) seconds=${2:-8}
here=$(cd "$(dirname "$0")" && pwd)
wayland=$build/shellwave-wayland program_rate=$build/bench/program_rate data=$build/data
. "$here/../tests/wayland/lib.sh"
client_dir=$(data_copy)

# median FILE SED: the median of the numbers SED picks from FILE's lines,
# the first left out, and how many there were.
median() {
    local rates count
    rates=$(sed -nE "$2" "$1" | tail -n +2 | sort -n)
    count=$(echo "$rates" | grep -c .)
    echo "$(echo "$rates" | awk -v n="$count" 'NR == int((n + 1) / 2) {print}') frames a second (median of $count reports)"
}
# on_wayland NAME CMD...: runs CMD in the session for $seconds, its stderr in $work/NAME.err.
on_wayland() {
    local name=$1 pid
    shift
    start_client pid "$work/$name.out" "$work/$name.err" "$@"
    sleep "$seconds"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

start_sway 1920x1080 1920x1080 || exit 1

# 1. The saver on two outputs.
on_wayland saver "$wayland" --saver --show-rate
for output in HEADLESS-1 HEADLESS-2; do
    echo "saver, two 1920x1080 outputs, $output:" \
        "$(median "$work/saver.err" "s/^shellwave-wayland: $output: ([0-9.]+) frames a second.*/\1/p")"
done

# 2. The program, Wayland then X11.
on_wayland program env SHELLWAVE_PLATFORM=wayland "$program_rate"
wayland_rate=$(median "$work/program.err" 's/^program_rate: ([0-9.]+) frames a second.*/\1/p')
(cd "$client_dir" && bash "$here/../tests/e2e/with_xvfb.sh" --screen 1920x1080x24 \
    timeout -s TERM "$seconds" env SHELLWAVE_PLATFORM=x11 "$program_rate") 2>"$work/x11.err"
x11_rate=$(median "$work/x11.err" 's/^program_rate: ([0-9.]+) frames a second.*/\1/p')
echo "the program full screen at 1920x1080, Wayland (sway): $wayland_rate"
echo "the program full screen at 1920x1080, X11 (Xvfb):     $x11_rate"

# 3. The wallpaper on HEADLESS-1, visible, then under a full-screen window.
paper=""
start_client paper "$work/paper.out" "$work/paper.err" "$wayland" --wallpaper --output HEADLESS-1 --show-rate
sleep 2
visible=$(cpu_percent "$paper" "$seconds")
as_user swaymsg focus output HEADLESS-1 >/dev/null
flower=""
start_client flower "$work/flower.out" "$work/flower.err" weston-flower
flower_shown() { sway_tree 'any(.. | objects; .app_id? == "org.freedesktop.weston.flower" and .visible == true)' >/dev/null; }
wait_for flower_shown
as_user swaymsg '[app_id="org.freedesktop.weston.flower"] fullscreen enable' >/dev/null
sleep 2
covered=$(cpu_percent "$paper" "$seconds")
frames_before=$(tail -n 1 "$work/paper.err" | sed -nE 's/.* ([0-9]+) frames$/\1/p')
sleep 2
frames_after=$(tail -n 1 "$work/paper.err" | sed -nE 's/.* ([0-9]+) frames$/\1/p')
echo "wallpaper on one 1920x1080 output, visible: ${visible} % of a core"
echo "wallpaper on one 1920x1080 output, covered by a full-screen window: ${covered} % of a core" \
    "(its frame count over 2 s covered: ${frames_before:-?} -> ${frames_after:-?})"
