#!/bin/bash
# The shipped Windows files, without running them: shellwave.exe and
# shellwave.scr import only system DLLs (the .scr is a GUI program), the
# release zip holds exactly the built files, and no shipped executable holds
# an instruction beyond i686 (tests/wine/check_no_sse.sh, itself checked first).
#
#   tests/wine/binaries.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
if [ $# -ne 2 ]; then
    echo "usage: $0 WIN_BUILD HOST_BUILD" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
win_build=$(cd "$1" && pwd)
data=$(cd "$2" && pwd)/data
work=$win_build/wine-tests/binaries
rm -rf "$work"
mkdir -p "$work"

dlls() { i686-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ {print tolower($3)}' | sort | tr '\n' ' '; }

# Only system DLLs may be imported: the exe must run on a bare Windows.
imports=$(dlls "$win_build/shellwave.exe")
echo "shellwave.exe imports: $imports"
[ "$imports" = "gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll " ]
expect "shellwave.exe imports only gdi32 glu32 kernel32 msvcrt opengl32 user32"

imports=$(dlls "$win_build/shellwave.scr")
subsystem=$(i686-w64-mingw32-objdump -p "$win_build/shellwave.scr" | sed -n 's/^Subsystem.*(\(.*\))/\1/p')
echo "shellwave.scr imports: $imports; subsystem $subsystem"
[ "$imports" = "advapi32.dll comdlg32.dll gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll " ] &&
    [ "$subsystem" = "Windows GUI" ]
expect "shellwave.scr: a GUI program importing only system DLLs"

# The import tool, when built: a console program over system DLLs only
# (its libraries are linked in).
tool=$win_build/shellwave-assets.exe
if [ -f "$tool" ]; then
    imports=$(dlls "$tool")
    subsystem=$(i686-w64-mingw32-objdump -p "$tool" | sed -n 's/^Subsystem.*(\(.*\))/\1/p')
    echo "shellwave-assets.exe imports: $imports; subsystem $subsystem"
    [ "$imports" = "advapi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll shell32.dll " ] &&
        [ "$subsystem" = "Windows CUI" ]
    expect "shellwave-assets.exe: a console program importing only system DLLs"
fi

mkdir -p "$work/unzipped"
(cd "$work/unzipped" && unzip -q "$win_build/shellwave-win32.zip")
app=$work/unzipped/shellwave-win32
zip_ok=1
for f in sp_txt1.raw kar.raw kar1.3d; do cmp "$data/$f" "$app/$f" || zip_ok=0; done
# The packed executables are the built ones without their debug information.
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip --strip-debug -o "$work/stripped.exe" "$win_build/shellwave.exe"
cmp "$work/stripped.exe" "$app/shellwave.exe" || zip_ok=0
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip --strip-debug -o "$work/stripped.scr" "$win_build/shellwave.scr"
cmp "$work/stripped.scr" "$app/shellwave.scr" || zip_ok=0
grep -q $'\r$' "$app/README-win32.txt" || zip_ok=0
# Six files, the import tool and the web page (with its importer and the
# wallpaper hosts' packages) when the build has them.
entries=6
if [ -f "$tool" ]; then
    entries=$((entries + 1))
    SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip --strip-all -o "$work/stripped-tool.exe" "$tool"
    cmp "$work/stripped-tool.exe" "$app/shellwave-assets.exe" || zip_ok=0
fi
web_page=$(sed -n 's/^SHELLWAVE_WEB_PAGE:FILEPATH=//p' "$win_build/CMakeCache.txt")
if [ -n "$web_page" ]; then
    entries=$((entries + 1))
    cmp "$web_page" "$app/shellwave.html" || zip_ok=0
    # The page's importer travels beside it.
    if [ -f "$(dirname "$web_page")/shellwave-import.js" ]; then
        entries=$((entries + 1))
        cmp "$(dirname "$web_page")/shellwave-import.js" "$app/shellwave-import.js" || zip_ok=0
    fi
    # So do the wallpaper hosts' packages made from it: the two zips and
    # Wallpaper Engine's folder of three files.
    for hosted in shellwave-wallpaper-engine.zip shellwave-lively.zip \
        wallpaper-engine/shellwave/project.json wallpaper-engine/shellwave/shellwave.html \
        wallpaper-engine/shellwave/preview.png; do
        if [ -f "$(dirname "$web_page")/$hosted" ]; then
            entries=$((entries + 1))
            cmp "$(dirname "$web_page")/$hosted" "$app/$hosted" || zip_ok=0
        fi
    done
fi
[ "$(unzip -Z1 "$win_build/shellwave-win32.zip" | wc -l)" -eq "$entries" ] || zip_ok=0
[ $zip_ok = 1 ]
expect "zip contents"

# The check itself: it must flag SSE, MMX and SSE3 code and pass plain i686
# code with string moves, cmov and fcomi.
printf 'addsd %%xmm1,%%xmm0\nmovd %%eax,%%mm0\nfisttpl (%%eax)\nret\n' >"$work/sse.s"
printf 'movsl\ncmovne %%eax,%%ebx\nfcomi %%st(1),%%st\nfldcw (%%eax)\nret\n' >"$work/i686.s"
i686-w64-mingw32-as --32 -o "$work/sse.o" "$work/sse.s"
i686-w64-mingw32-as --32 -o "$work/i686.o" "$work/i686.s"
"$root/tests/wine/check_no_sse.sh" "$work/i686.o" >/dev/null &&
    [ "$("$root/tests/wine/check_no_sse.sh" "$work/sse.o" | grep -c '^ ')" = 3 ]
expect "the instruction check tells SSE from i686 code"
# The import tool is SSE2 code by design (its output must round as the
# x86-64 Linux tool's does), so it is left out of this check.
shipped=()
for f in "$win_build/shellwave.exe" "$win_build/shellwave.scr" "$app"/*.exe "$app"/*.scr; do
    if [ -f "$f" ] && [ "$(basename "$f")" != shellwave-assets.exe ]; then shipped+=("$f"); fi
done
"$root/tests/wine/check_no_sse.sh" "${shipped[@]}"
expect "no SSE or MMX in ${#shipped[@]} shipped executables"
finish
