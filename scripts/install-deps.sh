#!/bin/sh
# Installs the Debian packages shellwave needs to build, run and test.
# Idempotent: when every package is already there it only checks and returns.
#   install-deps.sh          build, run and test on Linux, and make the
#                            Debian package (help2man makes the man pages,
#                            dpkg-dev's dpkg-shlibdeps the package's Depends)
#   install-deps.sh --all    also what the whole test suite needs: the 32-bit
#                            Windows cross build and Wine, clang for the
#                            sanitizer and fuzz build, ffmpeg for video
set -eu

PKGS="cmake ninja-build g++ pkg-config
libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libglx-mesa0 libegl-mesa0
libglfw3-dev libpng-dev libcli11-dev libgtest-dev libgmock-dev libbenchmark-dev
libmpfr-dev
libassimp-dev libmeshoptimizer-dev libturbojpeg0-dev libx11-dev
xvfb xdotool x11-utils
help2man dpkg-dev"
# The Wayland front-end: libwayland-client and wayland-egl (libwayland-dev),
# wayland-scanner (libwayland-bin), which generates the protocol code at build
# time from Debian's own protocol files: xdg-shell and ext-idle-notify-v1
# (wayland-protocols), org_kde_kwin_idle (plasma-wayland-protocols) and
# wlr-layer-shell-unstable-v1, which bookworm ships only inside the Rust
# crate's source package (librust-wayland-protocols-dev).  EGL comes with
# libegl-dev above.  libxkbcommon-dev reads the keyboard's keymap: a
# keyboard's key codes are its own, so Escape and q are told by their keysyms.
PKGS="$PKGS libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
librust-wayland-protocols-dev libxkbcommon-dev"
# The GNOME Shell extension: glib-compile-schemas compiles its settings
# schema at build time, into the extension's own folder.
PKGS="$PKGS libglib2.0-bin"
# The idle daemon on GNOME: sd-bus (libsystemd) asks mutter's idle monitor
# on the session bus.
PKGS="$PKGS libsystemd-dev"

WIN_PKGS="g++-mingw-w64-i686-win32 gcc-mingw-w64-i686-win32 binutils-mingw-w64-i686
wine wine32:i386 libwine:i386
libgl1:i386 libglx0:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386 libglu1-mesa:i386
libx11-6:i386 libxext6:i386 libxrender1:i386 libxrandr2:i386 libxi6:i386
libxcursor1:i386 libxinerama1:i386 libxcomposite1:i386 libfreetype6:i386
zip unzip x11-apps
libxcomposite-dev"
# Xephyr, run inside Xvfb with two screens and Xinerama, gives Wine two
# monitors side by side for the screen saver's several-monitor test; xrandr
# (x11-xserver-utils) adds the display mode that the saver's test switches
# Xvfb to while the saver runs.
WIN_PKGS="$WIN_PKGS xserver-xephyr x11-xserver-utils"

TEST_PKGS="clang libclang-rt-14-dev ffmpeg
lintian xscreensaver nsis assimp-testmodels"
# The install and package tests: man pages rendered with groff.
TEST_PKGS="$TEST_PKGS groff-base"
# ps and pgrep, which the screen saver's daemon test watches the hack with.
TEST_PKGS="$TEST_PKGS procps"
# assimp info, which the import benchmark (bench/import_speed.sh) runs beside it.
TEST_PKGS="$TEST_PKGS assimp-utils"
# The web page: Emscripten builds it, node runs the wasm numbers digest,
# npm brings the browser tests' modules and Chromium runs the page.
TEST_PKGS="$TEST_PKGS emscripten nodejs npm chromium"
# The Wayland tests and benchmark: headless sway (layer-shell, idle, virtual
# keyboard) and weston (xdg-shell only) as compositors, grim to grab an
# output, wtype to type keys.
TEST_PKGS="$TEST_PKGS sway grim wtype weston"
# jq, with which the Wayland tests read sway's tree of windows and outputs.
TEST_PKGS="$TEST_PKGS jq"
# The GNOME tests: a real GNOME Shell 43, run headless (its recommends are
# not needed), gjs for the tests' own clients of the shell's D-Bus interfaces
# and for loading the extension's newer form against stand-ins, a session
# bus for the tests' private sessions, and glib-compile-resources, which
# puts those stand-ins at the shell's own resource paths.
TEST_PKGS="$TEST_PKGS gnome-shell gjs dbus-user-session libglib2.0-dev-bin"
# MATE's screen saver, which the package test runs the installed hack under.
TEST_PKGS="$TEST_PKGS mate-screensaver"
# The Plasma wallpaper plugin, built where Qt Quick's development files are
# (qtdeclarative5-dev), and what its tests run: KWin's virtual backend,
# plasmashell with Plasma's desktop (its panel, icons and wallpaper
# dialog), Qt's Wayland platform, and the QML modules its configuration
# page uses.
TEST_PKGS="$TEST_PKGS qtdeclarative5-dev kwin-wayland plasma-workspace plasma-desktop qtwayland5
qml-module-org-kde-kirigami2 qml-module-qtquick-controls2 qml-module-qtquick-layouts"

want="$PKGS"
if [ "${1:-}" = "--all" ]; then want="$PKGS $WIN_PKGS $TEST_PKGS"; fi

missing=""
for p in $want; do
    # A nodejs package that brings its own npm conflicts with Debian's npm:
    # an npm command that runs is enough.
    if [ "$p" = npm ] && npm --version >/dev/null 2>&1; then
        continue
    fi
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi
case "$missing" in
    *:i386*)
        if ! dpkg --print-foreign-architectures | grep -qx i386; then
            $SUDO dpkg --add-architecture i386
        fi ;;
esac
echo "installing:$missing" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
