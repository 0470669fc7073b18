#!/bin/bash
# The program on a headless sway, as a Wayland desktop runs it (no
# SHELLWAVE_PLATFORM, WAYLAND_DISPLAY set): a missing data file ends it with
# one line and status 1 before it makes any surface; forced to X11, or with
# no compositor answering, it takes X11 (none here: one line, status 1,
# and no Wayland surface); otherwise it is a full
# screen toplevel titled "k" on the output it is given, every grab of that
# output is shellwave-render's frame for some clock value at the output's
# size (a wide and a tall output), the clock never goes back, it prints
# nothing, and Escape ends it with status 0.
#   sway_program.sh SHELLWAVE DATA_DIR PNG_SUMS RENDER SHOTS_DIR
set -u
shellwave=$1 data=$2 png_sums=$3 render=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
mkdir -p "$shots"

# At most 60 frames a second for a few seconds on each output.
LAST=399
references $LAST 320x180 180x240 &
references=$!

start_sway 320x180 180x240 || exit 1

# --- A missing data file: one line naming it, status 1, no surface. ---
for missing in sp_txt1.raw kar.raw kar1.3d; do
    client_dir=$(data_copy)
    rm "$client_dir/$missing"
    no_surface_run "without $missing" 1 "$missing" "$shellwave"
done

# --- The platform chosen: X11 when forced, or when no compositor answers
# (there is no X server here, so it ends with one line, status 1). ---
client_dir=$(data_copy)
no_surface_run "SHELLWAVE_PLATFORM=x11 beside sway" 1 'X11' env SHELLWAVE_PLATFORM=x11 "$shellwave"
if grep -q 'wl_display' "$work/run.debug"; then fail "SHELLWAVE_PLATFORM=x11: it spoke Wayland"; fi
no_surface_run "WAYLAND_DISPLAY naming no compositor" 1 'X11' env WAYLAND_DISPLAY=no-such-compositor "$shellwave"
client_dir=""

wait $references || { fail "shellwave-render: reference frames"; exit 1; }

# --- Full screen on each output, its frames, Escape. ---
for case in HEADLESS-1:320x180 HEADLESS-2:180x240; do
    output=${case%:*} size=${case#*:}
    as_user swaymsg focus output "$output" >/dev/null
    client_dir=$(data_copy)
    start_client app_pid "$work/app.out" "$work/app.err" "$shellwave"
    # The window sway shows for the program's process.
    mapped() {
        sway_tree --argjson pid "$app_pid" 'any(.. | objects; .pid? == $pid and .visible == true)'
    }
    if ! wait_for mapped; then
        fail "$output: no window of the program (stderr: $(head -c 600 "$work/app.err"))"
        kill "$app_pid" 2>/dev/null
        continue
    fi
    window=$(sway_tree -c --argjson pid "$app_pid" 'first(.. | objects | select(.pid? == $pid))')
    # The output the window is on: the one whose tree holds it.
    on_output=$(sway_tree -r --argjson pid "$app_pid" \
        '.nodes[] | select(any(.. | objects; .pid? == $pid)) | .name')
    if jq -e --arg size "$size" '.app_id == "shellwave" and .name == "k" and .fullscreen_mode == 1 and
        "\(.rect.width)x\(.rect.height)" == $size' <<<"$window" >/dev/null && [ "$on_output" = "$output" ]; then
        pass "$output: a full-screen toplevel 'k' of app id shellwave covering the whole $size output"
    else
        fail "$output: the program's window is $window on $on_output"
    fi
    animated "program-$output" "$output" "$size"

    press -k Escape
    if ended_within "$app_pid" 2 && [ "$end_status" = 0 ]; then
        pass "$output: Escape ended it after $ended_after s with status 0"
    else
        fail "$output: after Escape, $ended_after s later: status ${end_status:-none (still running)}"
        kill "$app_pid" 2>/dev/null
    fi
    if [ -s "$work/app.out" ] || [ -s "$work/app.err" ]; then
        fail "$output: the program printed: $(head -c 600 "$work/app.out" "$work/app.err")"
    fi
done
finish
