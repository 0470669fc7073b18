#!/bin/bash
# shellwave-saver shows the program's frames: every grab of its window is,
# bit for bit, the frame that shellwave-render makes headlessly for some
# clock value, and the clock values of successive grabs never go back.  Its
# own window first, then the same window resized (the viewport follows), then
# -root on a screen whose virtual root (__SWM_VROOT) is a window of its own.
#   saver_frames.sh SAVER DATA_DIR X11_TOOL RENDER SHOTS_DIR
set -u
saver=$1 data=$2 x11_tool=$3 render=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/saver_lib.sh"
saver_pid="" host_pid=""
trap 'for p in $saver_pid $host_pid; do kill "$p" 2>/dev/null; done; stop_xvfb; rm -rf "$work"' EXIT

# Five frames a second, so that grabs catch each frame whole.
DELAY=200000
LAST=149

# The reference frames of each size: "SUM CLOCK" lines in $work/WxH.sums.
reference() {
    local size=$1
    mkdir -p "$work/$size"
    "$render" --data "$data" --frames 0..$LAST --size "$size" --out "$work/$size/%05d.png" >/dev/null ||
        { fail "shellwave-render $size"; return 1; }
    frame_sums "$work/$size" "$x11_tool" sum >"$work/$size.sums"
}
reference 320x180 && reference 240x200 && reference 200x150 || exit 1

# clock_of SHOT_SUM SIZE: the clock value whose reference frame it is.
clock_of() { frame_clock "$1" "$work/$2.sums"; }

# matches NAME SIZE WINDOW: a grab of WINDOW is a reference frame.
matched=""
matches() {
    shot "$shots/$1.png" "$3" || return 1
    matched=$(clock_of "$shot_sum" "$2")
    [ -n "$matched" ]
}

# exact_frames NAME SIZE WINDOW: waits for a grab that is a reference frame,
# then six more grabs over two seconds must be reference frames too, with
# clock values that never go back and at least two of them.
exact_frames() {
    local name=$1 size=$2 window=$3 clocks previous=-1 distinct=0 ok=1
    if ! wait_for matches "$name" "$size" "$window"; then
        fail "$name: no grab is a frame of the program at $size (last: $shot_size, sum $shot_sum)"
        return 1
    fi
    clocks=$matched
    previous=$matched
    for _ in 1 2 3 4 5 6; do
        sleep 0.33
        if ! matches "$name" "$size" "$window"; then
            fail "$name: a grab ($shot_size, sum $shot_sum) is no frame of the program at $size"
            ok=0
            break
        fi
        clocks="$clocks $matched"
        if [ "$matched" -lt "$previous" ]; then
            fail "$name: the clock went back ($clocks)"
            ok=0
        fi
        [ "$matched" -gt "$previous" ] && distinct=$((distinct + 1))
        previous=$matched
    done
    if [ "$ok" = 1 ] && [ "$distinct" -ge 1 ]; then
        pass "$name: each grab at $size is the program's frame for clock $clocks"
    elif [ "$ok" = 1 ]; then
        fail "$name: the clock did not advance ($clocks)"
    fi
}

start_xvfb 640x480x24 "$work" || exit 1

# Its own window, then resized.
"$saver" -data "$data" -geometry 320x180 -delay $DELAY >"$work/own.out" 2>"$work/own.err" &
saver_pid=$!
find_window() { window=$(xdotool search --onlyvisible --name '^shellwave$' 2>/dev/null | head -n1); [ -n "$window" ]; }
wait_for find_window || { fail "no window"; exit 1; }
exact_frames own-window 320x180 "$window"
xdotool windowsize "$window" 240 200
exact_frames resized 240x200 "$window"
kill "$saver_pid"
wait "$saver_pid"
saver_pid=""

# -root on a screen with a virtual root.
"$x11_tool" window 200x150 vroot >"$work/vroot.id" &
host_pid=$!
has_id() { [ -s "$work/vroot.id" ]; }
wait_for has_id || { fail "no virtual root window"; exit 1; }
vroot=$(cat "$work/vroot.id")
"$saver" -data "$data" -root -delay $DELAY >"$work/root.out" 2>"$work/root.err" &
saver_pid=$!
exact_frames virtual-root 200x150 "$vroot"
shot "$shots/virtual-root-screen.png"
if [ "$shot_lit" -le $((200 * 150)) ]; then
    pass "nothing drawn outside the virtual root ($shot_lit lit pixels on the screen)"
else
    fail "$shot_lit lit pixels on the screen, more than the 200x150 virtual root"
fi
[ -s "$work/own.err" ] || [ -s "$work/root.err" ] && fail "stderr: $(cat "$work/own.err" "$work/root.err")"
finish
