#!/bin/bash
# shellwave.scr /p and its frame-rate cap under Wine on Xvfb: /p HWND into a
# window of a helper program (tests/wine/preview_host.cpp) fills it, its
# pixels change, it ends with status 0 when the window is destroyed and
# presents at most 60 frames a second; /s over a stand-in opengl32.dll that
# costs nothing (where the loop would run at several hundred) does too.
#
#   tests/wine/saver_preview.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start saver_preview "$@"
unpack_app
window_shot=$host_build/tests/window_shot

# Wine keeps the OpenGL surface of a child of another process's window off
# screen, so its pixels are read from that surface (window_shot).
rm -f "$work/preview.rc"
(cd "$app" && rc=0 && {
    WINEDEBUG=-all,+timestamp,+debugstr timeout 150 wine "$win_build/preview_host.exe" \
        "$(winepath -w "$app/shellwave.scr")" 10 >"$work/preview.out" 2>"$work/preview.err" || rc=$?; } &&
    echo "$rc" >"$work/preview.rc") &
p_first() { grep -q '^child' "$work/preview.out" && "$window_shot" 320x240 "$work/p-first.xwd" && "$frame_check" lit "$work/p-first.xwd" "$work/p-first.png"; }
p_changed() { "$window_shot" 320x240 "$work/p-later.xwd" && "$frame_check" differ "$work/p-first.xwd" "$work/p-later.xwd"; }
if wait_up_to 60 p_first && wait_up_to 8 p_changed; then
    pass "/p: the child window draws and its pixels change ($("$frame_check" differ "$work/p-first.xwd" "$work/p-later.xwd"))"
else
    fail "/p: no changing picture in the child ($(tr -d '\r' <"$work/preview.out" | tr '\n' ';'))"
fi
if wait_up_to 60 exited preview; then
    tr -d '\r' <"$work/preview.out"
    [ "$(cat "$work/preview.rc")" = 0 ]
    ok=$?; expect_was "$ok" "/p: a child filling the window, ending with status 0 when the window goes (status $(cat "$work/preview.rc"))"
    if r=$(rate_capped "$work/preview.err"); then pass "/p: frame rate at most 60 ($r)"; else fail "/p: frame rate: $r"; fi
else
    fail "/p: the preview host did not end"
    kill_wine
fi

mkdir -p "$work/nogl"
cp "$app/shellwave.scr" "$win_build/failing_gl/opengl32.dll" "$work/nogl/"
for f in $data_files; do cp "$app/$f" "$work/nogl/"; done
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;opengl32=n" run_saver "$work/nogl" rate /s
if wait_up_to 60 grep -q '"shellwave: 300 frames' "$work/rate.err"; then
    if r=$(rate_capped "$work/rate.err"); then pass "/s: frame rate at most 60 ($r)"; else fail "/s: frame rate: $r"; fi
else
    fail "/s over the stand-in library: no frame reports ($(err_of rate | head -c 300))"
fi
xdotool key space
ended_with rate 30 0
ok=$?; expect_was "$ok" "/s over the stand-in library: a key ends it (status $(status_of rate))"
finish
