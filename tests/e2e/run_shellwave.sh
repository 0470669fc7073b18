#!/bin/bash
# End to end, as a user runs it: the real shellwave program on a private
# Xvfb screen, in a folder holding a copy of the data files.
#   run_shellwave.sh SHELLWAVE DATA_DIR X11_TOOL SHOTS_DIR
# Checks: no display -> status 1 and one line; a missing data file -> status
# 1 naming the file; otherwise the window covers the screen exactly, shows a
# moving picture, ignores a close request, and Escape ends it with status 0.
# Screenshots are left in SHOTS_DIR.  Every wait polls for its condition with
# a generous limit, so a loaded machine only makes the test slower.
set -u
shellwave=$1 data=$2 x11_tool=$3 shots=$4
SCREEN_W=800 SCREEN_H=600
LIMIT=60

here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
work=$(mktemp -d)
app_pid=""
start=$(date +%s.%N)
trap 'if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null; fi; stop_xvfb; rm -rf "$work"' EXIT

elapsed() { echo "$(date +%s.%N) $start" | awk '{printf "%.1f", $1 - $2}'; }

fresh_data_dir() {
    local dir
    dir=$(mktemp -d "$work/run.XXXX")
    cp "$data/sp_txt1.raw" "$data/kar.raw" "$data/kar1.3d" "$dir/"
    echo "$dir"
}

# --- Without a display: one clear line, status 1. ---
dir=$(fresh_data_dir)
(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY timeout $LIMIT "$shellwave" >"$work/out" 2>"$work/err")
status=$?
lines=$(wc -l <"$work/err")
if [ "$status" = 1 ] && [ "$lines" = 1 ] && grep -qi 'display' "$work/err" && [ ! -s "$work/out" ]; then
    pass "no display: status 1, '$(cat "$work/err")'"
else
    fail "no display: status $status, stderr: $(cat "$work/err")"
fi

start_xvfb "${SCREEN_W}x${SCREEN_H}x24" "$work" || exit 1
echo "Xvfb on $DISPLAY after $(elapsed) s"

# --- Each data file missing in turn: status 1, the file named on stderr. ---
for missing in sp_txt1.raw kar.raw kar1.3d; do
    dir=$(fresh_data_dir)
    rm "$dir/$missing"
    (cd "$dir" && timeout $LIMIT "$shellwave" >"$work/out" 2>"$work/err")
    status=$?
    if [ "$status" = 1 ] && grep -q "$missing" "$work/err"; then
        pass "without $missing: status 1, '$(head -n1 "$work/err")'"
    else
        fail "without $missing: status $status, stderr: $(cat "$work/err")"
    fi
done

# --- The animation. ---
dir=$(fresh_data_dir)
(cd "$dir" && exec "$shellwave" >"$work/app.out" 2>"$work/app.err") &
app_pid=$!

# The window is created hidden and shown once placed: wait until it shows.
find_window() { window=$(xdotool search --onlyvisible --name '^k$' 2>/dev/null | head -n1); [ -n "$window" ]; }
if ! wait_for find_window; then
    fail "no window named k within $LIMIT s"; exit 1
fi
echo "window $window after $(elapsed) s"

info=$(xwininfo -id "$window")
root=$(xwininfo -root)
get() { echo "$1" | awk -F: -v key="$2" '$1 ~ key {gsub(/ /, "", $2); print $2}'; }
ax=$(get "$info" 'Absolute upper-left X') ay=$(get "$info" 'Absolute upper-left Y')
w=$(get "$info" '^ *Width') h=$(get "$info" '^ *Height') state=$(get "$info" 'Map State')
rw=$(get "$root" '^ *Width') rh=$(get "$root" '^ *Height')
if [ "$ax,$ay,$w,$h" = "0,0,$rw,$rh" ] && [ "$rw,$rh" = "$SCREEN_W,$SCREEN_H" ] && [ "$state" = IsViewable ]; then
    pass "window at $ax,$ay size ${w}x$h covers the ${rw}x$rh screen ($state)"
else
    fail "window at $ax,$ay size ${w}x$h ($state), screen ${rw}x$rh"
fi
motif=$(xprop -id "$window" _MOTIF_WM_HINTS)
case "$motif" in
    *"= 0x2, 0x0"*) pass "no decorations requested ($motif)" ;;
    *) fail "decorations: $motif" ;;
esac

# Screenshots: the first that is not black, then one that differs from it.
mkdir -p "$shots"
shot_n=0
take_shot() {
    shot_n=$((shot_n + 1))
    shot_file="$shots/shot$shot_n.png"
    shot "$shot_file"
}
lit_shot() { take_shot && [ "${shot_lit:-0}" -gt $((SCREEN_W * SCREEN_H / 10)) ]; }
moved_shot() { take_shot && [ "$shot_sum" != "$1" ]; }

if wait_for lit_shot; then
    first_sum=$shot_sum first_file=$shot_file
    cp "$shot_file" "$shots/first.png"
    pass "picture after $(elapsed) s: $shot_size, $shot_lit lit pixels"
else
    fail "the screen stayed (nearly) black: ${shot_lit:-?} lit pixels"
fi
if wait_for moved_shot "${first_sum:-none}"; then
    cp "$shot_file" "$shots/second.png"
    pass "the picture moves ($first_sum -> $shot_sum) after $(elapsed) s"
else
    fail "two screenshots show the same picture"
fi

# A window manager's close request changes nothing.
"$x11_tool" close "$window"
before=$shot_sum
if wait_for moved_shot "$before" && kill -0 "$app_pid" 2>/dev/null && find_window; then
    pass "close request ignored: still running and animating"
else
    fail "after a close request: running $(kill -0 "$app_pid" 2>/dev/null && echo yes || echo no)"
fi

# Escape ends it with status 0.
escape_at=$(date +%s.%N)
xdotool key Escape
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
if wait_for exited; then
    wait "$app_pid"
    status=$?
    app_pid=""
    took=$(echo "$(date +%s.%N) $escape_at" | awk '{printf "%.2f", $1 - $2}')
    if [ "$status" = 0 ]; then
        pass "Escape ended it with status 0 within $took s"
    else
        fail "Escape ended it with status $status"
    fi
else
    fail "still running $LIMIT s after Escape"
fi
if [ -s "$work/app.out" ] || [ -s "$work/app.err" ]; then
    fail "the program printed: $(cat "$work/app.out" "$work/app.err")"
fi

echo "total $(elapsed) s"
finish
