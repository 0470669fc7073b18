#!/bin/bash
# The 32-bit Windows build and its tests under Wine (part of scripts/test.sh):
# builds the Linux host build's data and test programs, cross-builds
# everything in the Windows build folder, and runs its CTest tests (the
# label "windows": the test programs, the numbers digest against Linux, the
# x87 control word, the shipped files, the program, the screen saver and
# the installer, the import tool against the Linux tool; see
# tests/wine/CMakeLists.txt).  The import tool is built over the import
# libraries of scripts/build-deps.sh (cached after the first run).
#
#   scripts/test-windows.sh LINUX_BUILD_DIR
#
# LINUX_BUILD_DIR is a configured Linux build.  The cross build goes to
# $SHELLWAVE_WIN_BUILD (default: LINUX_BUILD_DIR/win32).  The zip and the
# installer carry the web page too: $SHELLWAVE_WEB_PAGE (a built
# shellwave.html), by default the Linux build's own (LINUX_BUILD_DIR/web)
# when it made one.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 LINUX_BUILD_DIR" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$(cd "$1" && pwd)
win_build=${SHELLWAVE_WIN_BUILD:-$linux_build/win32}
web_page=${SHELLWAVE_WEB_PAGE-}
if [ -z "${SHELLWAVE_WEB_PAGE+set}" ] && [ -f "$linux_build/web/shellwave.html" ]; then
    web_page=$linux_build/web/shellwave.html
fi

"$root/scripts/install-deps.sh" --all
ninja -C "$linux_build" default_data numbers_digest frame_check window_shot x11_tool shellwave-assets \
    shellwave-render
deps_prefix=$("$root/scripts/build-deps.sh" i686-w64-mingw32)
cmake -S "$root" -B "$win_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" -DSHELLWAVE_DEPS_PREFIX="$deps_prefix" \
    -DSHELLWAVE_HOST_BUILD="$linux_build" -DSHELLWAVE_WEB_PAGE="$web_page" >/dev/null
ninja -C "$win_build" all package_zip installer
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
ctest --test-dir "$win_build" -L windows --output-on-failure -j "$jobs"
