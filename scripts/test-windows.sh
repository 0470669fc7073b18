#!/bin/bash
# Tests the 32-bit Windows build under Wine:
#   - cross-builds shellwave.exe, the number tests, the numbers digest and
#     shellwave-win32.zip, and checks the exe imports only system DLLs;
#   - runs the number tests (GoogleTest) under Wine;
#   - compares the numbers digest of the Windows build with that of the
#     Linux build, bit for bit;
#   - checks the x87 control word (53-bit precision) from the first static
#     initialiser on, around the driver's calls and through the platform
#     layer (fpu_check.exe), and that every shipped executable holds no
#     instruction beyond i686 (scripts/check-no-sse.sh);
#   - runs shellwave.exe from the unpacked zip under Wine on Xvfb: frames
#     show and change, Escape ends it with status 0; and without kar1.3d it
#     ends with one line on stderr and status 1;
#   - tests shellwave.scr, the context failure paths and shellwave-setup.exe
#     (scripts/test-windows-saver.sh).
#
#   scripts/test-windows.sh LINUX_BUILD_DIR
#
# LINUX_BUILD_DIR is a configured Linux build; its default data and the host
# programs of these tests are built there.  The cross build goes
# to $SHELLWAVE_WIN_BUILD (default: LINUX_BUILD_DIR/win32); the Wine prefix
# is made anew in it on every run.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 LINUX_BUILD_DIR" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$(cd "$1" && pwd)
win_build=${SHELLWAVE_WIN_BUILD:-$linux_build/win32}
mkdir -p "$win_build"
win_build=$(cd "$win_build" && pwd)
work=$win_build/wine-test
data_files="sp_txt1.raw kar.raw kar1.3d"

passed=0
failed=0
started=$SECONDS
pass() { passed=$((passed + 1)); echo "PASS $1 ($((SECONDS - started)) s)"; }
fail() { failed=$((failed + 1)); echo "FAIL $1" >&2; }

# Polls COMMAND every half second until it succeeds or SECONDS_MAX pass.
wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.5
    done
}

xvfb_pid=""
cleanup() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

echo "== packages"
"$root/scripts/install-deps.sh" --all

echo "== builds"
# The Linux build gives the default data and the host programs: the Linux
# twin of the numbers digest and the screenshot check.
ninja -C "$linux_build" default_data numbers_digest frame_check
numbers_digest=$linux_build/tests/numbers_digest
frame_check=$linux_build/tests/frame_check
cmake -S "$root" -B "$win_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
    -DSHELLWAVE_DATA_FROM="$linux_build/data" >/dev/null
ninja -C "$win_build" shellwave test_assets test_deform numbers_digest package_zip

mkdir -p "$work"
pass "cross build and host programs"

# Only system DLLs may be imported: the exe must run on a bare Windows.
imports=$(i686-w64-mingw32-objdump -p "$win_build/shellwave.exe" | awk '/DLL Name:/ {print tolower($3)}' | sort | tr '\n' ' ')
echo "shellwave.exe imports: $imports"
if [ "$imports" = "gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll " ]; then
    pass "imports"
else
    fail "imports: expected only gdi32 glu32 kernel32 msvcrt opengl32 user32"
fi

# Every Wine process of the run, wineboot's desktop included, sees the same
# X display: a Wine desktop started without one would leave the later
# programs without a window system.
echo "== X server"
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -br -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! wait_for 30 grep -q . "$work/display"; then
    fail "Xvfb did not start"
    exit 1
fi
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
echo "Xvfb on $DISPLAY"

echo "== wine prefix"
export WINEPREFIX=$win_build/wineprefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
pass "wineboot"

echo "== number tests under wine"
for t in test_deform test_assets; do
    mkdir -p "$work/$t"
    if (cd "$work/$t" && wine "$win_build/$t.exe"); then pass "$t"; else fail "$t"; fi
done

echo "== numbers digest, Linux against Windows"
rm -rf "$work/digest"
mkdir -p "$work/digest"
for f in $data_files; do cp "$linux_build/data/$f" "$work/digest/"; done
(cd "$work/digest" && "$numbers_digest" >linux.txt)
# msvcrt's text-mode stdout ends lines with CR LF.
(cd "$work/digest" && wine "$win_build/numbers_digest.exe" | tr -d '\r' >windows.txt)
echo "digest: $(wc -l <"$work/digest/linux.txt") lines, $(grep -c '^deform' "$work/digest/linux.txt") deformations"
if [ -s "$work/digest/linux.txt" ] && cmp "$work/digest/linux.txt" "$work/digest/windows.txt"; then
    pass "numbers digest identical"
else
    diff "$work/digest/linux.txt" "$work/digest/windows.txt" | head -20 >&2 || true
    fail "numbers digest differs"
fi

echo "== x87 control word"
ninja -C "$win_build" fpu_check >/dev/null
rm -rf "$work/fpu"
mkdir -p "$work/fpu"
for f in $data_files; do cp "$linux_build/data/$f" "$work/fpu/"; done
rc=0
(cd "$work/fpu" && timeout 120 wine "$win_build/fpu_check.exe" >fpu.txt 2>fpu.err) || rc=$?
tr -d '\r' <"$work/fpu/fpu.txt"
if [ $rc = 0 ] && grep -q '^fpu_check: 0 failed' "$work/fpu/fpu.txt"; then
    pass "x87 precision at start-up, after the driver's calls and each present"
else
    fail "x87 control word (status $rc; $(head -c 300 "$work/fpu/fpu.err"))"
fi

echo "== zip"
rm -rf "$work/unzipped"
mkdir -p "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$win_build/shellwave-win32.zip")
app=$work/unzipped/shellwave-win32
zip_ok=1
for f in $data_files; do cmp "$linux_build/data/$f" "$app/$f" || zip_ok=0; done
# The packed exe is the built one without its debug information.
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip --strip-debug -o "$work/stripped.exe" "$win_build/shellwave.exe"
cmp "$work/stripped.exe" "$app/shellwave.exe" || zip_ok=0
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip --strip-debug -o "$work/stripped.scr" "$win_build/shellwave.scr"
cmp "$work/stripped.scr" "$app/shellwave.scr" || zip_ok=0
grep -q $'\r$' "$app/README-win32.txt" || zip_ok=0
[ "$(unzip -Z1 "$win_build/shellwave-win32.zip" | wc -l)" -eq 6 ] || zip_ok=0
if [ $zip_ok = 1 ]; then pass "zip contents"; else fail "zip contents"; fi

echo "== no instruction beyond i686 in the shipped executables"
# The check itself: it must flag SSE, MMX and SSE3 code and pass plain
# i686 code with string moves, cmov and fcomi.
printf 'addsd %%xmm1,%%xmm0\nmovd %%eax,%%mm0\nfisttpl (%%eax)\nret\n' >"$work/sse.s"
printf 'movsl\ncmovne %%eax,%%ebx\nfcomi %%st(1),%%st\nfldcw (%%eax)\nret\n' >"$work/i686.s"
i686-w64-mingw32-as --32 -o "$work/sse.o" "$work/sse.s"
i686-w64-mingw32-as --32 -o "$work/i686.o" "$work/i686.s"
if "$root/scripts/check-no-sse.sh" "$work/i686.o" >/dev/null &&
    [ "$("$root/scripts/check-no-sse.sh" "$work/sse.o" | grep -c '^ ')" = 3 ]; then
    pass "the instruction check tells SSE from i686 code"
else
    fail "the instruction check does not tell SSE from i686 code"
fi
shipped=()
for f in "$win_build/shellwave.exe" "$win_build/shellwave.scr" "$app"/*.exe "$app"/*.scr; do
    if [ -f "$f" ]; then shipped+=("$f"); fi
done
if "$root/scripts/check-no-sse.sh" "${shipped[@]}"; then
    pass "no SSE or MMX in ${#shipped[@]} shipped executables"
else
    fail "SSE, MMX or later instructions in a shipped executable"
fi

echo "== shellwave.exe on Xvfb"

shot() { xwd -root -silent >"$1"; }
run_app() { # folder, tag: runs shellwave.exe in the background
    rm -f "$work/$2.rc"
    (cd "$1" && rc=0 && { wine shellwave.exe >"$work/$2.out" 2>"$work/$2.err" || rc=$?; } &&
        echo "$rc" >"$work/$2.rc") &
}
exited() { [ -s "$work/$1.rc" ]; }
shown() { ! exited main && xdotool search --onlyvisible --class shellwave.exe; }
first_frame_lit() { shot "$work/first.xwd" && "$frame_check" lit "$work/first.xwd" "$work/first.png"; }
frame_changed() { shot "$work/later.xwd" && "$frame_check" differ "$work/first.xwd" "$work/later.xwd"; }

run_app "$app" main
if wait_for 120 shown && wait_for 120 first_frame_lit; then
    pass "first frame shows ($("$frame_check" lit "$work/first.xwd"))"
    # A frame taken later must differ: the animation runs.
    if wait_for 60 frame_changed; then
        pass "frames change ($("$frame_check" differ "$work/first.xwd" "$work/later.xwd"))"
        "$frame_check" lit "$work/later.xwd" "$work/later.png" >/dev/null || true
    else
        fail "the picture does not change"
    fi
    xdotool mousemove 512 384 key Escape
    if wait_for 60 exited main && [ "$(cat "$work/main.rc")" = 0 ]; then
        pass "Escape ends it with status 0"
    else
        fail "Escape: status $(cat "$work/main.rc" 2>/dev/null || echo 'none, still running')"
    fi
else
    fail "no frame shows (status $(cat "$work/main.rc" 2>/dev/null || echo none); $(head -c 300 "$work/main.err"))"
fi
if ! exited main; then wineserver -k 2>/dev/null || true; fi

# Without the mesh file: one line on stderr naming it, status 1.
rm -rf "$work/nomesh"
mkdir -p "$work/nomesh"
cp "$app/shellwave.exe" "$app/sp_txt1.raw" "$app/kar.raw" "$work/nomesh/"
run_app "$work/nomesh" nomesh
if wait_for 120 exited nomesh; then
    err=$(tr -d '\r' <"$work/nomesh.err")
    echo "stderr: $err"
    if [ "$(cat "$work/nomesh.rc")" = 1 ] && [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] &&
        printf '%s\n' "$err" | grep -q '^shellwave: cannot open kar1\.3d'; then
        pass "missing data file: status 1 and one line"
    else
        fail "missing data file: status $(cat "$work/nomesh.rc")"
    fi
else
    wineserver -k 2>/dev/null || true
    fail "missing data file: still running"
fi
wineserver -w

# Without a window system (no X display for a new Wine session) the window
# cannot be had: one line on stderr and status 1.
rc=0
(cd "$app" && DISPLAY='' timeout 120 wine shellwave.exe >"$work/nodisplay.out" 2>"$work/nodisplay.err") || rc=$?
err=$(tr -d '\r' <"$work/nodisplay.err")
echo "stderr: $err"
if [ $rc = 1 ] && [ "$err" = "shellwave: cannot create the display window" ]; then
    pass "no window system: status 1 and one line"
else
    fail "no window system: status $rc"
fi
wineserver -w

# The screen saver, the context failure paths and the installer.
. "$root/scripts/test-windows-saver.sh"

echo "Windows tests took $((SECONDS - started)) s"
echo "windows: $passed passed, $failed failed"
[ $failed = 0 ]
