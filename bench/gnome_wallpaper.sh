#!/bin/bash
# The live wallpaper's processor use, a measurement and not a test (bench/):
#   1. on GNOME: the Shell extension (from an install tree of BUILD) under a
#      headless GNOME Shell 43 with one 1920x1080 monitor: its renderer's
#      processor use while the background shows, and while a full-screen
#      window covers it;
#   2. beside it, the layer-shell wallpaper (shellwave-wayland --wallpaper)
#      on a headless sway with one 1920x1080 output, the same two figures.
# Each figure is the renderer's user and system time over SECONDS, in % of
# one core.  Everything is drawn by software (Mesa's llvmpipe; sway's
# pixman, mutter's own GL on llvmpipe), so what the figures show is the
# proportion between visible and covered more than a real desktop's cost.
# Needs root (the GNOME session's mount namespace).
#   bench/gnome_wallpaper.sh [BUILD] [SECONDS]
set -u
build=$(cd "${1:-build}" && pwd) seconds=${2:-8}
here=$(cd "$(dirname "$0")" && pwd)
wayland=$build/shellwave-wayland data=$build/data png_sums=$build/tests/png_sums
render=$build/shellwave-render shots=$(mktemp -d "${TMPDIR:-/tmp}/shellwave-bench-shots.XXXXXX")
. "$here/../tests/gnome/lib.sh"
trap 'stop_all; rm -rf "$shots"' EXIT

# A plain window made full screen over everything: weston's flower.
flower=""
start_flower() { start_client flower "$work/flower.out" "$work/flower.err" weston-flower; }

# --- 1. GNOME: the extension. ---
uuid=shellwave-wallpaper@shellwave
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { tail "$work/install.log"; exit 1; }
chmod -R a+rX "$prefix"
gnome_data_dirs=$prefix/share:/usr/share
session_env+=(XDG_DATA_DIRS="$gnome_data_dirs")
gnome_extensions=$uuid
start_gnome 1920x1080 || exit 1
shell_pid() { pgrep -P "$compositor_pid" -x gnome-shell; }
renderer=""
found_renderer() { renderer=$(pgrep -P "$(shell_pid)" -x shellwave-wayla) && [ -n "$renderer" ]; }
wait_for found_renderer || { echo "no renderer started" >&2; exit 1; }
sleep 2
gnome_visible=$(cpu_percent "$renderer" "$seconds")
start_flower
flower_full() {
    gnome_eval 'global.get_window_actors().map(a => a.meta_window).filter(w => w.get_wm_class() === "org.freedesktop.weston.flower").map(w => (w.make_fullscreen(), w.is_fullscreen())).join()' | grep -qx true
}
wait_for flower_full
sleep 2
gnome_covered=$(cpu_percent "$renderer" "$seconds")
kill "$flower"
wait "$flower" 2>/dev/null
kill "$compositor_pid"
wait "$compositor_pid" 2>/dev/null
echo "GNOME Shell 43, the extension's renderer, one 1920x1080 monitor, visible: ${gnome_visible} % of a core"
echo "GNOME Shell 43, the extension's renderer, covered by a full-screen window: ${gnome_covered} % of a core"

# --- 2. sway: the layer-shell wallpaper. ---
start_sway 1920x1080 || exit 1
paper=""
client_dir=$(data_copy)
start_client paper "$work/paper.out" "$work/paper.err" "$wayland" --wallpaper
sleep 2
sway_visible=$(cpu_percent "$paper" "$seconds")
start_flower
flower_shown() { sway_tree 'any(.. | objects; .app_id? == "org.freedesktop.weston.flower" and .visible == true)'; }
wait_for flower_shown
as_user swaymsg '[app_id="org.freedesktop.weston.flower"] fullscreen enable' >/dev/null
sleep 2
sway_covered=$(cpu_percent "$paper" "$seconds")
echo "sway 1.7, shellwave-wayland --wallpaper (layer-shell), one 1920x1080 output, visible: ${sway_visible} % of a core"
echo "sway 1.7, shellwave-wayland --wallpaper (layer-shell), covered by a full-screen window: ${sway_covered} % of a core"
