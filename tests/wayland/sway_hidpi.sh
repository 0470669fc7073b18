#!/bin/bash
# A HiDPI output on a headless sway: HEADLESS-1 of 320x180 pixels at scale 2
# (160x90 logical), beside HEADLESS-2 of 256x192 at scale 1.  The program
# full screen, the saver and the wallpaper each draw every pixel of the
# output: their grabs are shellwave-render's frames at 320x180 (a picture
# drawn at the logical size and enlarged by the compositor is not one), and
# at 256x192 on the other output.
#   sway_hidpi.sh SHELLWAVE SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER SHOTS_DIR
set -u
shellwave=$1 wayland=$2 data=$3 png_sums=$4 render=$5 shots=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

# The program draws unpaced: LAST covers some seconds of it, as in
# sway_program.sh and sway_launcher.sh.
FPS=5 LAST=999
references $LAST 320x180 256x192 || exit 1
start_sway 320x180 256x192 || exit 1
as_user swaymsg output HEADLESS-1 scale 2 >/dev/null
scaled() { as_user swaymsg -t get_outputs -r | jq -e 'any(.[]; .name == "HEADLESS-1" and .scale == 2 and .rect.width == 160)'; }
wait_for scaled || { fail "sway: HEADLESS-1 not at scale 2"; finish; }

run_pid=""
for mode in program --saver --wallpaper; do
    if [ "$mode" = program ]; then
        as_user swaymsg focus output HEADLESS-1 >/dev/null
        client_dir=$(data_copy)
        start_client run_pid "$work/run.out" "$work/run.err" "$shellwave"
        client_dir=""
    else
        start_client run_pid "$work/run.out" "$work/run.err" "$wayland" --data "$data" "$mode" --max-fps $FPS
    fi
    # The plain output first: a failure on the other takes time, and the
    # clock goes on meanwhile.
    [ "$mode" = program ] || animated "hidpi-${mode#--}-scale-1" HEADLESS-2 256x192 3
    animated "hidpi-${mode#--}-scale-2" HEADLESS-1 320x180 3
    kill -TERM "$run_pid"
    ended_within "$run_pid" 2 || kill -KILL "$run_pid" 2>/dev/null
done
finish
