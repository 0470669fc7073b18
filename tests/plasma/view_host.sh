#!/bin/bash
# The AnimationView outside Plasma (view_host, a Qt Quick window on a
# private Xvfb screen with GLX): a lost context ends the run with exactly one
# line and the run starts again, the clock going on; the last view gone ends
# the run and a new one starts it again; the window's picture at the end is
# shellwave-render's frame for some clock value (within the page's
# tolerance); the host ends with status 0, nothing else said.
#   view_host.sh VIEW_HOST DATA_DIR RENDER FRAME_MATCH SHOTS_DIR
set -u
host=$1 data=$2 render=$3 frame_match=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh"
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
mkdir -p "$shots"
start_xvfb 640x480x24 "$work" || exit 1

QT_QPA_PLATFORM=xcb timeout 120 "$host" "$shots/view-host.png" 2>"$work/err"
status=$?
[ "$status" = 0 ]
expect "view_host: status $status"
lost=$(grep -c '^shellwave wallpaper: the OpenGL context was lost; the animation starts again$' "$work/err")
others=$(grep '^shellwave wallpaper: ' "$work/err" | grep -v 'context was lost')
[ "$lost" = 1 ] && [ -z "$others" ]
expect "one line for the lost context, no other line of ours${others:+: $others}"
"$render" --data "$data" --frames 0..199 --size 320x240 --jobs 2 --out "$work/%05d.png" >/dev/null 2>&1
match=$("$frame_match" "$shots/view-host.png" "$work" 0 199)
expect "the window shows frame ${match%% *} (mean difference, far share: ${match#* })"
finish
