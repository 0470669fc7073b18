#!/bin/bash
# The program's choice of platform by SHELLWAVE_PLATFORM, without any display
# server, run in the data folder: a name it knows goes on to that platform
# (which then fails to open its display, in one line), an empty value is no
# choice, and any other value is refused in one line naming the variable,
# status 1, before any display is tried.  Outside a data folder the data
# are refused first, before any display is tried.
#
#   tests/e2e/platform_choice.sh SHELLWAVE DATA_DIR
set -uo pipefail
. "$(dirname "$0")/lib.sh"
if [ $# -ne 2 ]; then
    echo "usage: $0 SHELLWAVE DATA_DIR" >&2
    exit 2
fi
program=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# value|what stderr's one line must hold
cases=(
    "x11|cannot open the display"
    "wayland|cannot connect to a Wayland compositor"
    "|cannot open the display"
    "bogus|SHELLWAVE_PLATFORM"
    "X11|SHELLWAVE_PLATFORM"
    "x11 |SHELLWAVE_PLATFORM"
    "nodata x11|cannot open sp_txt1.raw"
    "nodata wayland|cannot open sp_txt1.raw"
)
for entry in "${cases[@]}"; do
    value=${entry%%|*}
    want=${entry#*|}
    folder=$data
    case $value in
        "nodata "*) value=${value#nodata } folder=$work/empty ;;
    esac
    mkdir -p "$work/empty"
    (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET SHELLWAVE_PLATFORM="$value" \
        "$program" >"$work/out" 2>"$work/err")
    status=$?
    lines=$(wc -l <"$work/err")
    if [ "$status" = 1 ] && [ "$lines" = 1 ] && grep -qF "$want" "$work/err" && [ ! -s "$work/out" ]; then
        pass "SHELLWAVE_PLATFORM='$value': $(cat "$work/err")"
    else
        fail "SHELLWAVE_PLATFORM='$value': status $status, $lines lines on stderr, wanted one with '$want': $(head -3 "$work/err")"
    fi
done
finish
