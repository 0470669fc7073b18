#!/bin/sh
# Builds shellwave and its default data and starts the animation full screen
# (Escape ends it).  On a fresh Debian 12 machine it first installs what is
# missing.  Run from anywhere: scripts/run.sh
set -eu
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "shellwave: no display (DISPLAY and WAYLAND_DISPLAY are unset); render frames headless instead, see README: ninja -C build shellwave-render default_data && build/shellwave-render --data build/data --frame 0 --out frame.png" >&2
    exit 1
fi

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
ninja -C build shellwave default_data
cd build/data
exec ../shellwave
