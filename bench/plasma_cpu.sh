#!/bin/bash
# KDE Plasma figures, a measurement and not a test (bench/): plasmashell's
# processor use under KWin 5.27's virtual backend with one output, for
#   1. Plasma's own still image wallpaper (the default);
#   2. the shellwave wallpaper plugin, visible (uncapped, then capped at 30
#      frames a second) and covered by a full-screen window;
#   3. the layer-shell wallpaper (shellwave-wayland --wallpaper) over
#      Plasma's image wallpaper: plasmashell's use beside shellwave-wayland's
#      own.
# The plugin comes from an install tree of BUILD (cmake --install).  Each
# figure is the use over SECONDS after two seconds to settle; frames a
# second from the plugin's rate lines.  Everything is drawn by software
# (Mesa's llvmpipe, KWin's own compositing too), so the figures show
# proportions more than a real desktop's.
#   bench/plasma_cpu.sh [BUILD] [SECONDS] [WIDTH HEIGHT]
set -u
build=$(cd "${1:-build}" && pwd) seconds=${2:-8} width=${3:-1920} height=${4:-1080}
here=$(cd "$(dirname "$0")" && pwd)
kwin_shot=$build/tests/kwin_shot plain_window=$build/tests/plain_window data=$build/data
shots=$build/bench/plasma-shots
. "$here/../tests/plasma/lib.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed" >&2; exit 1; }
chmod -R a+rX "$prefix"
qml=$(find "$prefix" -name qmldir -path '*/org/shellwave/wallpaper/*' -printf '%h\n' | sed 's,/org/shellwave/wallpaper$,,')
start_kwin "$width" "$height" 1 || exit 1
start_plasma QML2_IMPORT_PATH="$qml" XDG_DATA_DIRS="$prefix/share:/usr/share" SHELLWAVE_WALLPAPER_RATE=1 || exit 1

use() { sleep 2; cpu_percent "$1" "$seconds"; }
rate() { sed -nE 's/^shellwave wallpaper: view [0-9]+ .*: ([0-9.]+) frames a second.*/\1/p' "$work/plasma.log" | tail -n 3 | sort -n | sed -n 2p; }
choose() {
    plasma_eval "var d = desktops()[0]; d.wallpaperPlugin = '$1';
        d.currentConfigGroup = ['Wallpaper', 'org.shellwave.wallpaper', 'General'];
        d.writeConfig('MaxFps', ${2:-0}); d.reloadConfig();" >/dev/null
}
cover_pid=""
cover() { start_client cover_pid "$work/plain.out" "$work/plain.err" "$plain_window" 0; }
uncover() { kill "$cover_pid" 2>/dev/null || echo "  (the covering window had ended: $(head -c 300 "$work/plain.err"))"; wait "$cover_pid" 2>/dev/null; }

echo "plasmashell's processor use at ${width}x$height, over $seconds s each (per cent of one core):"
echo "  Plasma's image wallpaper: $(use "$plasma_pid") %"
choose org.shellwave.wallpaper 0
echo "  the plugin, visible, uncapped: $(use "$plasma_pid") % ($(rate) frames a second)"
choose org.shellwave.wallpaper 30
echo "  the plugin, visible, capped at 30: $(use "$plasma_pid") % ($(rate) frames a second)"
cover
echo "  the plugin, covered by a full-screen window: $(use "$plasma_pid") %"
uncover
choose org.kde.image
sleep 1
layer_pid=""
client_dir=$(data_copy)
start_client layer_pid "$work/layer.out" "$work/layer.err" "$build/shellwave-wayland" --wallpaper
sleep 2
before=$(awk '{print $14 + $15}' "/proc/$layer_pid/stat")
plasma_use=$(cpu_percent "$plasma_pid" "$seconds")
after=$(awk '{print $14 + $15}' "/proc/$layer_pid/stat")
layer_use=$(awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" 'BEGIN {printf "%.1f", d / hz / s * 100}')
echo "  the layer-shell wallpaper over the image wallpaper: plasmashell $plasma_use %, shellwave-wayland $layer_use %"
