#!/bin/bash
# Headless weston, a compositor with xdg-shell but no layer-shell, no idle
# protocol and no seat: the program covers the output full screen and
# animates (shots of the desktop are shellwave-render's frames at the
# output's size, the clock advancing); so does the saver, with a full-screen
# toplevel, and SIGTERM ends it with status 0; shellwave-wayland --window
# runs; --gnome-wallpaper makes the surfaces its input asks for and ends
# with that input; --wallpaper and --idle refuse with one line and status 1.
#   weston.sh SHELLWAVE SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER SHOTS_DIR
set -u
shellwave=$1 wayland=$2 data=$3 png_sums=$4 render=$5 shots=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

LAST=399
references $LAST 320x240 &
references=$!
start_weston 320x240 || exit 1

# weston_shot FILE: the whole desktop through weston-screenshooter, which
# writes wayland-screenshot-DATE.png into its current folder.
weston_shot() {
    rm -f "$grabs"/wayland-screenshot-*.png
    (cd "$grabs" && as_user weston-screenshooter) >/dev/null 2>&1 || return 1
    local taken
    taken=$(ls "$grabs"/wayland-screenshot-*.png 2>/dev/null | head -n1)
    [ -n "$taken" ] && mv "$taken" "$1"
}

# --- The modes that need layer-shell or an idle protocol refuse. ---
layer_line="shellwave-wayland: this compositor offers no layer-shell, so the wallpaper cannot run here; the program (shellwave), shellwave --window and the saver can"
for mode in --wallpaper "--idle 5"; do
    # shellcheck disable=SC2086
    as_user timeout 20 "$wayland" --data "$data" $mode >"$work/refusal.out" 2>"$work/refusal.err"
    status=$?
    line=$(cat "$work/refusal.err")
    if [ "$mode" = "--idle 5" ]; then
        # No layer-shell and no idle protocol: either is a reason to refuse.
        good=0
        [[ $line == "shellwave-wayland: "* ]] && [ "$(wc -l <"$work/refusal.err")" = 1 ] && good=1
    else
        good=0
        [ "$line" = "$layer_line" ] && good=1
    fi
    if [ "$status" = 1 ] && [ "$good" = 1 ] && [ ! -s "$work/refusal.out" ]; then
        pass "$mode refuses: '$line'"
    else
        fail "$mode: status $status, stderr: $(head -c 600 "$work/refusal.err")"
    fi
done

wait $references || { fail "shellwave-render: reference frames"; exit 1; }

# --- The program, full screen and animated. ---
# The desktop is black: a shot at least 90 % lit is the program's picture
# over the whole output, and it must be a reference frame.  weston's
# screenshooter keeps the buffer's fourth byte as alpha and divides the
# colours by it: the frame must come out opaque for the shot to match.
client_dir=$(data_copy)
app_pid=""
start_client app_pid "$work/app.out" "$work/app.err" "$shellwave"
client_dir=""
shot_frame() {
    weston_shot "$1" || return 1
    local lit
    read -r _ _ lit _ < <("$png_sums" "$1")
    [ "$lit" -ge $((320 * 240 * 9 / 10)) ] || return 1
    frame=$(frame_of "$1" 320x240)
    [ -n "$frame" ]
}
# whole_output NAME WHAT ERR: shots of the whole output are frames, the
# clock advancing (left in $shots as weston-NAME-first/later.png).
whole_output() {
    local name=$1
    if wait_for shot_frame "$shots/weston-$name-first.png"; then
        first=$frame
        later() { shot_frame "$shots/weston-$name-later.png" && [ "$frame" -gt "$first" ]; }
        if wait_for later; then
            pass "$2: the whole 320x240 output is the frame for clock $first, then $frame"
        else
            fail "$2: the picture does not advance past clock $first"
        fi
    else
        fail "$2: no shot of the output is a frame at 320x240 (stderr: $(head -c 600 "$3"))"
    fi
}
whole_output program "the program" "$work/app.err"
kill "$app_pid"
wait "$app_pid"

# --- The saver: a full-screen toplevel over the output, animated. ---
saver_pid=""
start_client saver_pid "$work/saver.out" "$work/saver.err" "$wayland" --data "$data" --saver --max-fps 10
whole_output saver --saver "$work/saver.err"
kill -TERM "$saver_pid"
ended_within "$saver_pid" 1 && [ "$end_status" = 0 ]
expect "--saver: SIGTERM ends it with status 0 (after $ended_after s)"

# --- --gnome-wallpaper, the GNOME extension's renderer, takes its
# surfaces from its input: a line it does not know, or one too long, is
# skipped; the end of its input ends it, status 0, saying nothing. ---
long=$(printf 'surface 1 %0200d' 0)
printf 'surface 0 64x48\nsurface 2 0x48\nbogus 3\n%s\nsurface 4 32x24\nremove 4\nfps 5\n' "$long" |
    as_user WAYLAND_DEBUG=client timeout 20 "$wayland" --data "$data" --gnome-wallpaper \
        >"$work/hosted.out" 2>"$work/hosted.debug"
status=$?
titles=$(grep -o 'set_title("[^"]*")' "$work/hosted.debug" | tr '\n' ' ')
said=$(grep -vE '^\[ *[0-9]+\.[0-9]+\] ' "$work/hosted.debug")
[ "$status" = 0 ] && [ -z "$said" ] && [ ! -s "$work/hosted.out" ] &&
    [ "$titles" = 'set_title("shellwave-wallpaper 0") set_title("shellwave-wallpaper 4") ' ] &&
    grep -q 'xdg_toplevel@[0-9]*\.set_min_size(64, 48)' "$work/hosted.debug"
expect "--gnome-wallpaper: surfaces 0 (64x48) and 4 made, the rest skipped, ended by its input's end (status $status${said:+, said: $said})"

# --- shellwave-wayland --window runs and draws: over the black desktop,
# lit pixels that change. ---
window_pid=""
start_client window_pid "$work/window.out" "$work/window.err" "$wayland" --data "$data" --window --max-fps 20
lit_shot() {
    weston_shot "$1" || return 1
    read -r sum _ lit _ < <("$png_sums" "$1")
    [ "$lit" -gt 0 ]
}
if wait_for lit_shot "$shots/weston-window-1.png"; then
    first_sum=$sum
    changed() { lit_shot "$shots/weston-window-2.png" && [ "$sum" != "$first_sum" ]; }
    wait_for changed
    expect "--window: shows on weston ($lit pixels lit) and changes"
else
    fail "--window: nothing shown (stderr: $(head -c 600 "$work/window.err"))"
fi
kill -TERM "$window_pid"
ended_within "$window_pid" 1 && [ "$end_status" = 0 ]
expect "--window: SIGTERM ends it with status 0 (after $ended_after s)"
finish
