#!/bin/bash
# The x87 control word (53-bit precision) from the first static initialiser
# on, around the driver's calls and through the Win32 platform layer
# (tests/wine/fpu_check.cpp), under Wine on a private Xvfb.
#
#   tests/wine/fpu.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start fpu "$@"
for f in $data_files; do cp "$data/$f" "$work/"; done
rc=0
(cd "$work" && timeout 120 wine "$win_build/fpu_check.exe" >fpu.txt 2>fpu.err) || rc=$?
tr -d '\r' <"$work/fpu.txt"
[ $rc = 0 ] && grep -q '^fpu_check: 0 failed' "$work/fpu.txt"
ok=$?; expect_was "$ok" "x87 precision at start-up, after the driver's calls and each present (status $rc; $(head -c 300 "$work/fpu.err"))"
finish
