#!/bin/sh
# Wine prefixes for the Windows tests, and the cross build's emulator for its
# test programs:
#
#   wine_run.sh TEMPLATE                       makes TEMPLATE with wineboot
#   wine_run.sh TEMPLATE PREFIX                makes PREFIX, a copy of TEMPLATE
#   wine_run.sh TEMPLATE PREFIX PROGRAM [ARGS...]
#       runs PROGRAM under Wine in PREFIX (made first if it is not there)
#
# Each is made on first use, under a lock, so runs may start at once.  Only
# wineboot ever runs in TEMPLATE, so it can be copied while tests run.
#
# A copy shares the system folders' files with the template: nearly all of
# a prefix's 590 MB are the DLLs, fonts, code pages and themes in
# drive_c/windows/system32, winsxs, globalization and resources, which Wine
# only reads, so they are hard links, and a dozen prefixes cost little more
# disk than one.  Everything else (the registry, which Wine
# rewrites, the users' and program folders) is the copy's own.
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
[ $# -ge 2 ] || exit 0
WINEPREFIX=$(absolute "$2")
export WINEPREFIX
shift 2
flock "$WINEPREFIX.lock" sh -c '
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        rm -rf "$WINEPREFIX"
        # (A file system without hard links gets a whole copy.)
        cp -a --link "$0" "$WINEPREFIX" 2>/dev/null || { rm -rf "$WINEPREFIX"; cp -a "$0" "$WINEPREFIX"; }
        cd "$WINEPREFIX"
        find . \( -path ./drive_c/windows/system32 -o -path ./drive_c/windows/winsxs \
            -o -path ./drive_c/windows/globalization -o -path ./drive_c/windows/resources \) -prune \
            -o -type f -print | while IFS= read -r file; do
            cp -p "$0/$file" "$file.own" && mv -f "$file.own" "$file"
        done
    fi' "$template"
[ $# -ge 1 ] || exit 0
exec wine "$@"
