#!/bin/bash
# The program on a headless sway, as a Wayland desktop runs it (no
# SHELLWAVE_PLATFORM, WAYLAND_DISPLAY set): a missing data file ends it with
# one line and status 1 before it makes any surface; forced to X11, or with
# no compositor answering, it takes X11 (none here: one line, status 1,
# and no Wayland surface); otherwise it is a full
# screen toplevel titled "k" on the output it is given, every grab of that
# output is shellwave-render's frame for some clock value at the output's
# size (a wide and a tall output), also with the pointer over it (the
# cursor hidden: sway draws its cursor into the output, as a grab of the
# bare desktop shows), the clock never goes back, it prints nothing, and
# Escape ends it with status 0; it handles no signal, as on X11, so SIGTERM
# and SIGINT kill it (status 143, 130).
#   sway_program.sh SHELLWAVE DATA_DIR PNG_SUMS RENDER SHOTS_DIR VIRTUAL_POINTER
set -u
shellwave=$1 data=$2 png_sums=$3 render=$4 shots=$5 pointer=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

# The program draws as fast as it can (well over 100 frames a second here).
LAST=999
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

# A pointer over HEADLESS-1 for some seconds, once sway has it.
pointer_pid=""
pointer_over() {
    start_client pointer_pid "$work/pointer.out" "$work/pointer.err" "$pointer" wait 300 move 10 10 wait "$1"
    moved() { grep -q '^move$' "$work/pointer.out"; }
    wait_for moved
}
pointer_gone() { kill "$pointer_pid" 2>/dev/null; wait "$pointer_pid"; }
# The bare desktop: the cursor shows in a grab.
grab HEADLESS-1 "$grabs/bare.png"
bare=$grab_sum
pointer_over 3000
cursor_shown() { grab HEADLESS-1 "$shots/desktop-with-cursor.png" && [ "$grab_sum" != "$bare" ]; }
if wait_for cursor_shown; then
    pass "the bare desktop: the cursor shows in a grab"
else
    fail "the bare desktop: no cursor in a grab, so a hidden one cannot be told"
fi
pointer_gone

# --- Full screen on each output, its frames, Escape. ---
for case in HEADLESS-1:320x180 HEADLESS-2:180x240; do
    output=${case%:*} size=${case#*:}
    as_user swaymsg focus output "$output" >/dev/null
    # On HEADLESS-1 the pointer is there all along: the cursor must not show.
    [ "$output" = HEADLESS-1 ] && pointer_over 6000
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
    # The program is not paced by the compositor: few grabs, close
    # together, so that the clock stays within the reference frames.
    name=program-$output
    [ "$output" = HEADLESS-1 ] && name=$name-under-the-pointer
    animated "$name" "$output" "$size" 4 0.2
    [ "$output" = HEADLESS-1 ] && pointer_gone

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

# --- Signals: the program handles none, as on X11; a signal kills it
# (128 + the signal's number), at once. ---
for case in TERM:143 INT:130; do
    signal=${case%:*} want=${case#*:}
    client_dir=$(data_copy)
    start_client app_pid "$work/app.out" "$work/app.err" "$shellwave"
    if wait_for mapped; then
        kill -"$signal" "$app_pid"
        ended_within "$app_pid" 1
        [ "$end_status" = "$want" ] && [ ! -s "$work/app.err" ]
        expect "SIG$signal killed the program after $ended_after s: status ${end_status:-none (still running)}"
    else
        fail "SIG$signal: no window of the program (stderr: $(head -c 600 "$work/app.err"))"
    fi
    kill -KILL "$app_pid" 2>/dev/null
done
finish
