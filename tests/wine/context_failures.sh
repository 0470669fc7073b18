#!/bin/bash
# The context failures of shellwave.exe and shellwave.scr /s, each provoked
# by a stand-in opengl32.dll (tests/wine/failing_opengl32.cpp) whose
# ChoosePixelFormat, SetPixelFormat, wglCreateContext or wglMakeCurrent
# fails on request: one line on stderr and status 1.
#
#   tests/wine/context_failures.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start context_failures "$@"
unpack_app
mkdir -p "$work/nogl"
cp "$app/shellwave.scr" "$app/shellwave.exe" "$win_build/failing_gl/opengl32.dll" "$work/nogl/"
for f in $data_files; do cp "$app/$f" "$work/nogl/"; done

context_failure() { # program, call, expected line
    local rc=0 err
    (cd "$work/nogl" && SHELLWAVE_FAILING_GL_CALL=$2 WINEDLLOVERRIDES="$WINEDLLOVERRIDES;opengl32=n" \
        timeout 60 wine $1 >"$work/ctx.out" 2>"$work/ctx.err") || rc=$?
    err=$(tr -d '\r' <"$work/ctx.err")
    [ $rc = 1 ] && [ "$err" = "shellwave: $3" ]
    expect "$1, $2 fails: status 1 and one line (status $rc, '$err')"
}
for program in shellwave.exe "shellwave.scr /s"; do
    context_failure "$program" choose "no OpenGL pixel format for the display window"
    context_failure "$program" set "cannot set the pixel format of the display window"
    context_failure "$program" create "cannot create an OpenGL rendering context"
    context_failure "$program" current "cannot make the OpenGL rendering context current"
done
finish
