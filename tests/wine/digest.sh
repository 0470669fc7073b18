#!/bin/bash
# The numbers digest of the Windows build (under Wine) against its Linux
# twin (the host build's tests/numbers_digest), bit for bit: sines, images,
# mesh, deformation and whole frames through the frame loop.
#
#   tests/wine/digest.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
if [ $# -ne 2 ]; then
    echo "usage: $0 WIN_BUILD HOST_BUILD" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
win_build=$(cd "$1" && pwd)
host_build=$(cd "$2" && pwd)
work=$win_build/wine-tests/digest
rm -rf "$work"
mkdir -p "$work"
for f in sp_txt1.raw kar.raw kar1.3d; do cp "$host_build/data/$f" "$work/"; done
(cd "$work" && "$host_build/tests/numbers_digest" >linux.txt)
# msvcrt's text-mode stdout ends lines with CR LF.
(cd "$work" && "$here/wine_run.sh" "$win_build/wineprefix" "$work/prefix" \
    "$win_build/numbers_digest.exe" | tr -d '\r' >windows.txt)
echo "digest: $(wc -l <"$work/linux.txt") lines, $(grep -c '^deform' "$work/linux.txt") deformations"
if [ -s "$work/linux.txt" ] && cmp "$work/linux.txt" "$work/windows.txt"; then
    pass "numbers digest identical"
else
    diff "$work/linux.txt" "$work/windows.txt" | head -20 >&2
    fail "numbers digest differs"
fi
WINEPREFIX=$work/prefix wineserver -k 2>/dev/null
finish
