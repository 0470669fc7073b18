#!/bin/sh
# Wine prefixes for the Windows tests, and the cross build's emulator for its
# test programs:
#
#   wine_run.sh TEMPLATE                       makes TEMPLATE with wineboot
#   wine_run.sh TEMPLATE PREFIX PROGRAM [ARGS...]
#       runs PROGRAM under Wine in PREFIX, a copy of TEMPLATE
#
# Each is made on first use, under a lock, so runs may start at once.  Only
# wineboot ever runs in TEMPLATE, so it can be copied while tests run.
set -eu
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
template=$(absolute "$1")
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$(dirname "$template")"
WINEPREFIX=$template flock "$template.lock" sh -c '
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        rm -rf "$WINEPREFIX"
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wine_run.sh: wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }'
[ $# -ge 3 ] || exit 0
WINEPREFIX=$(absolute "$2")
export WINEPREFIX
shift 2
flock "$WINEPREFIX.lock" sh -c '
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        rm -rf "$WINEPREFIX"
        cp -a "$0" "$WINEPREFIX"
    fi' "$template"
exec wine "$@"
