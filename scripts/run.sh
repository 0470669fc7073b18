#!/bin/sh
# Builds shellwave and its default data and starts the animation full screen
# (Escape ends it).  On a fresh Debian 12 machine it first installs what is
# missing.  Run from anywhere: scripts/run.sh
# Without a display it builds the headless renderer instead and prints, in
# one line, the command that renders a frame from the folder it was run in.
set -eu
here=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cmake --build build --target shellwave-render default_data >/dev/null
    # The build folder as seen from where the user is: relative inside the
    # checkout, else the full path.
    case "$here/" in
        "$root"/*) build=$(realpath --relative-to="$here" "$root/build") ;;
        *) build="$root/build" ;;
    esac
    echo "shellwave: no display (DISPLAY and WAYLAND_DISPLAY are unset); render frames headless instead (see docs/rendering.md): $build/shellwave-render --data $build/data --frame 0 --out frame.png" >&2
    exit 1
fi

cmake --build build --target shellwave default_data
cd build/data
exec ../shellwave
