# Tests of shellwave.scr, of the context failure paths and of
# shellwave-setup.exe under Wine on Xvfb.  Sourced by scripts/test-windows.sh
# once its X server and Wine prefix are up; uses its variables (root,
# linux_build, win_build, work, app, data_files, frame_check) and helpers
# (pass, fail, wait_for, shot).
#
#   - shellwave.scr /s: frames lit, changing and covering the screen; a key
#     ends it; a mouse movement of 1 pixel does not, one of 20 pixels does;
#     a close request and another program coming to the front do;
#   - /p HWND into a window of a helper program: the saver's child fills it,
#     its pixels change, and the saver ends when the window is destroyed;
#   - the frame-rate cap (over a graphics library that costs nothing);
#   - /c and no argument: the about box says where the data are read from;
#     bad arguments: a message box and status 1; missing data: /s and /p end
#     at once with status 1 and no window, /c says what is missing and where;
#   - the pixel format and context failures of the program and the saver,
#     each provoked by a stand-in opengl32.dll: one line, status 1;
#   - the installer: /S puts every file, key and the shortcut in place, the
#     installed .scr runs from the registered data folder, the silent
#     uninstaller leaves nothing, and the screen saver setting comes back.

saver_title="shellwave screen saver"
saver_windows() { xdotool search --onlyvisible --name "^$saver_title\$"; }
# Frames reported on the debug output: "SECONDS FRAMES" per report.
frame_reports() {
    sed -n 's/^\([0-9.]*\):.*"shellwave: \([0-9]*\) frames presented.*/\1 \2/p' "$1" | tr -d '\r'
}
# Exit 0 if the reports in FILE show no more than 60 frames a second (plus
# three frames: the saver may present a frame a quarter period early, and a
# report is stamped a moment after its frame) between the first and the
# last; prints the rate.
rate_capped() {
    frame_reports "$1" | awk '
        NR == 1 { t0 = $1; n0 = $2 } { t = $1; n = $2 }
        END {
            if (NR < 3) { print "too few frame reports (" NR ")"; exit 1 }
            printf "%d frames in %.2f s, %.1f a second\n", n - n0, t - t0, (n - n0) / (t - t0)
            exit !(n - n0 <= 60 * (t - t0) + 3)
        }'
}

echo "== screen saver: build"
ninja -C "$linux_build" window_shot x11_tool >/dev/null
window_shot=$linux_build/tests/window_shot
x11_tool=$linux_build/tests/x11_tool
ninja -C "$win_build" shellwave_scr preview_host message_box_reader failing_opengl32 installer >/dev/null
scr=$win_build/shellwave.scr

imports=$(i686-w64-mingw32-objdump -p "$scr" | awk '/DLL Name:/ {print tolower($3)}' | sort | tr '\n' ' ')
echo "shellwave.scr imports: $imports"
subsystem=$(i686-w64-mingw32-objdump -p "$scr" | sed -n 's/^Subsystem.*(\(.*\))/\1/p')
if [ "$imports" = "advapi32.dll gdi32.dll glu32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll " ] &&
    [ "$subsystem" = "Windows GUI" ]; then
    pass "shellwave.scr: a GUI program importing only system DLLs"
else
    fail "shellwave.scr imports or subsystem ($subsystem)"
fi

# run_saver FOLDER TAG ARGS...: runs the .scr of FOLDER in the background
# from there, with Wine's debug output of the saver's frame reports.
run_saver() {
    local folder=$1 tag=$2
    shift 2
    rm -f "$work/$tag.rc"
    (cd "$folder" && rc=0 && {
        WINEDEBUG=-all,+timestamp,+debugstr timeout 120 wine shellwave.scr "$@" \
            >"$work/$tag.out" 2>"$work/$tag.err" || rc=$?; } && echo "$rc" >"$work/$tag.rc") &
}
status_of() { cat "$work/$1.rc" 2>/dev/null || echo "none, still running"; }
ended_with() { wait_for "$2" exited "$1" && [ "$(cat "$work/$1.rc")" = "$3" ]; }
err_of() { grep -v ':debugstr:\|^[0-9.]*:[0-9a-f]*:fixme:' "$work/$1.err" | tr -d '\r'; }

echo "== screen saver /s"
saver_up() { ! exited s1 && saver_windows; }
s_first_lit() { shot "$work/s-first.xwd" && "$frame_check" lit "$work/s-first.xwd" "$work/s-first.png"; }
s_changed() { shot "$work/s-later.xwd" && "$frame_check" differ "$work/s-first.xwd" "$work/s-later.xwd"; }
xdotool mousemove 300 300
run_saver "$app" s1 /s
if wait_for 60 saver_up && wait_for 60 s_first_lit; then
    geometry=$( { xdotool getwindowgeometry "$(saver_windows | head -n1)" || true; } | tr -s ' ' | tr '\n' ' ')
    echo "window: $geometry"
    if printf '%s' "$geometry" | grep -q 'Position: 0,0 .*Geometry: 1024x768'; then
        pass "/s covers the screen"
    else
        fail "/s window: $geometry"
    fi
    if wait_for 30 s_changed; then
        pass "/s frames lit and changing ($("$frame_check" differ "$work/s-first.xwd" "$work/s-later.xwd"))"
        "$frame_check" lit "$work/s-later.xwd" "$work/s-later.png" >/dev/null || true
    else
        fail "/s: the picture does not change"
    fi
    xdotool key space
    if ended_with s1 30 0; then pass "/s: a key ends it with status 0"; else fail "/s key: status $(status_of s1)"; fi
else
    fail "/s: no frame shows (status $(status_of s1); $(err_of s1 | head -c 300))"
fi
if ! exited s1; then wineserver -k 2>/dev/null || true; fi

# The mouse: 1 pixel is within the slack, 20 are not.
saver_up() { ! exited s2 && saver_windows; }
xdotool mousemove 300 300
run_saver "$app" s2 /s
if wait_for 60 saver_up && wait_for 30 grep -q 'frames presented' "$work/s2.err"; then
    xdotool mousemove 301 300
    sleep 2
    if ! exited s2; then pass "/s: a mouse movement of 1 pixel does not end it"; else fail "/s: 1 pixel ended it"; fi
    xdotool mousemove 320 300
    if ended_with s2 30 0; then pass "/s: a mouse movement of 20 pixels ends it"; else fail "/s mouse: status $(status_of s2)"; fi
else
    fail "/s (mouse run) did not start (status $(status_of s2))"
fi
if ! exited s2; then wineserver -k 2>/dev/null || true; fi

# A close request, as a window manager or the system sends it.
saver_up() { ! exited s3 && saver_windows; }
run_saver "$app" s3 /s
if wait_for 60 saver_up; then
    "$x11_tool" close "$(saver_windows | head -n1)" >/dev/null
    if ended_with s3 30 0; then pass "/s: a close request ends it"; else fail "/s close: status $(status_of s3)"; fi
else
    fail "/s (close run) did not start (status $(status_of s3))"
fi
if ! exited s3; then wineserver -k 2>/dev/null || true; fi

# Another program coming to the front (here Wine's notepad) ends it.
saver_up() { ! exited s4 && saver_windows; }
run_saver "$app" s4 /s
if wait_for 60 saver_up; then
    (timeout 60 wine notepad >/dev/null 2>&1 || true) &
    notepad=$!
    if ended_with s4 30 0; then pass "/s: another program becoming active ends it"; else fail "/s deactivation: status $(status_of s4)"; fi
else
    fail "/s (deactivation run) did not start (status $(status_of s4))"
fi
wineserver -k 2>/dev/null || true
wait "${notepad:-}" 2>/dev/null || true

echo "== screen saver /p"
# Wine keeps the OpenGL surface of a child of another process's window off
# screen, so its pixels are read from that surface (window_shot).
rm -f "$work/preview.rc"
(cd "$app" && rc=0 && {
    WINEDEBUG=-all,+timestamp,+debugstr timeout 150 wine "$win_build/preview_host.exe" \
        "$(winepath -w "$app/shellwave.scr")" 10 >"$work/preview.out" 2>"$work/preview.err" || rc=$?; } &&
    echo "$rc" >"$work/preview.rc") &
p_first() { grep -q '^child' "$work/preview.out" && "$window_shot" 320x240 "$work/p-first.xwd" && "$frame_check" lit "$work/p-first.xwd" "$work/p-first.png"; }
p_changed() { "$window_shot" 320x240 "$work/p-later.xwd" && "$frame_check" differ "$work/p-first.xwd" "$work/p-later.xwd"; }
if wait_for 60 p_first && wait_for 8 p_changed; then
    pass "/p: the child window draws and its pixels change ($("$frame_check" differ "$work/p-first.xwd" "$work/p-later.xwd"))"
else
    fail "/p: no changing picture in the child ($(tr -d '\r' <"$work/preview.out" | tr '\n' ';'))"
fi
if wait_for 60 exited preview; then
    tr -d '\r' <"$work/preview.out"
    if [ "$(cat "$work/preview.rc")" = 0 ]; then
        pass "/p: a child filling the window, ending with status 0 when the window goes"
    else
        fail "/p: status $(cat "$work/preview.rc")"
    fi
    if r=$(rate_capped "$work/preview.err"); then pass "/p: frame rate at most 60 ($r)"; else fail "/p: frame rate: $r"; fi
else
    fail "/p: the preview host did not end"
    wineserver -k 2>/dev/null || true
fi

echo "== frame-rate cap over a graphics library that costs nothing"
rm -rf "$work/nogl"
mkdir -p "$work/nogl"
cp "$app/shellwave.scr" "$app/shellwave.exe" "$win_build/failing_gl/opengl32.dll" "$work/nogl/"
for f in $data_files; do cp "$app/$f" "$work/nogl/"; done
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;opengl32=n" run_saver "$work/nogl" rate /s
if wait_for 60 grep -q '"shellwave: 300 frames' "$work/rate.err"; then
    if r=$(rate_capped "$work/rate.err"); then pass "/s: frame rate at most 60 ($r)"; else fail "/s: frame rate: $r"; fi
else
    fail "/s over the stand-in library: no frame reports ($(err_of rate | head -c 300))"
fi
xdotool key space
ended_with rate 30 0 || { fail "/s over the stand-in: status $(status_of rate)"; wineserver -k 2>/dev/null || true; }

echo "== screen saver /c, bad arguments, missing data"
# box_says TAG ARGS...: runs the saver, reads its message box into
# TAG.box, answers it, and leaves the saver's status in TAG.rc.
box_says() {
    local tag=$1
    shift
    run_saver "${box_folder:-$app}" "$tag" "$@"
    (cd "$work" && timeout 90 wine "$win_build/message_box_reader.exe" "$saver_title" | tr -d '\r' >"$work/$tag.box") || true
    wait_for 30 exited "$tag" || { wineserver -k 2>/dev/null || true; }
}
app_win=$(winepath -w "$app")
for args in "/c" "" "-C:65552"; do
    box_says about $args
    if [ "$(status_of about)" = 0 ] && grep -q 'There is nothing to set' "$work/about.box" &&
        grep -qxF "Static: $app_win" "$work/about.box" &&
        grep -qF "(the screen saver's own folder)" "$work/about.box"; then
        pass "'$args': the about box says where the data are read from"
    else
        fail "'$args': status $(status_of about); box: $(tr '\n' ';' <"$work/about.box")"
    fi
done
for args in "/x" "/p" "/p window" "/s now" "/sp" "s"; do
    box_says bad $args
    if [ "$(status_of bad)" = 1 ] && grep -q 'does not know the option' "$work/bad.box"; then
        pass "'$args': refused with a message box and status 1"
    else
        fail "'$args': status $(status_of bad); box: $(tr '\n' ';' <"$work/bad.box")"
    fi
done

rm -rf "$work/saver-nomesh"
mkdir -p "$work/saver-nomesh"
cp "$app/shellwave.scr" "$app/sp_txt1.raw" "$app/kar.raw" "$work/saver-nomesh/"
for args in "/s" "-S" "/p:65552" "/P 65552"; do
    run_saver "$work/saver-nomesh" nodata $args
    windows=""
    while ! exited nodata && [ -z "$windows" ]; do windows=$(saver_windows || true); done
    wait_for 30 exited nodata || true
    if [ "$(status_of nodata)" = 1 ] && [ -z "$windows" ] &&
        [ "$(err_of nodata)" = "shellwave: cannot open kar1.3d: No such file or directory" ]; then
        pass "'$args' without kar1.3d: status 1, no window, one line"
    else
        fail "'$args' without kar1.3d: status $(status_of nodata), windows '$windows', '$(err_of nodata)'"
    fi
done
box_folder=$work/saver-nomesh box_says nodata-about /c

# A data folder registered for the user comes first.
wine reg add 'HKCU\Software\shellwave' /v DataFolder /d "$app_win" /f >/dev/null 2>&1
box_folder=$work/saver-nomesh box_says user-about /c
wine reg delete 'HKCU\Software\shellwave' /f >/dev/null 2>&1
if [ "$(status_of user-about)" = 0 ] && grep -qxF "Static: $app_win" "$work/user-about.box" &&
    grep -qF "(registered for this user)" "$work/user-about.box"; then
    pass "/c: a data folder registered for the user is used"
else
    fail "/c with a user's data folder: status $(status_of user-about); box: $(tr '\n' ';' <"$work/user-about.box")"
fi
if [ "$(status_of nodata-about)" = 1 ] && grep -q 'cannot open kar1.3d' "$work/nodata-about.box" &&
    grep -qxF "Static: $(winepath -w "$work/saver-nomesh")" "$work/nodata-about.box"; then
    pass "/c without kar1.3d says what is missing and where it looked"
else
    fail "/c without kar1.3d: status $(status_of nodata-about); box: $(tr '\n' ';' <"$work/nodata-about.box")"
fi
wineserver -w

echo "== context failures (stand-in opengl32.dll)"
context_failure() { # program, call, expected line
    local rc=0
    (cd "$work/nogl" && SHELLWAVE_FAILING_GL_CALL=$2 WINEDLLOVERRIDES="$WINEDLLOVERRIDES;opengl32=n" \
        timeout 60 wine $1 >"$work/ctx.out" 2>"$work/ctx.err") || rc=$?
    local err
    err=$(tr -d '\r' <"$work/ctx.err")
    if [ $rc = 1 ] && [ "$err" = "shellwave: $3" ]; then
        pass "$1, $2 fails: status 1 and one line"
    else
        fail "$1, $2 fails: status $rc, '$err'"
    fi
}
context_failure shellwave.exe choose "no OpenGL pixel format for the display window"
context_failure shellwave.exe create "cannot create an OpenGL rendering context"
context_failure shellwave.exe current "cannot make the OpenGL rendering context current"
context_failure "shellwave.scr /s" choose "no OpenGL pixel format for the display window"
context_failure "shellwave.scr /s" set "cannot set the pixel format of the display window"
context_failure "shellwave.scr /s" create "cannot create an OpenGL rendering context"
context_failure "shellwave.scr /s" current "cannot make the OpenGL rendering context current"
wineserver -w

echo "== installer"
setup=$win_build/shellwave-setup.exe
echo "shellwave-setup.exe: $(stat -c %s "$setup") bytes"
drive_c=$WINEPREFIX/drive_c
inst="$drive_c/Program Files/shellwave"
sys_scr=$drive_c/windows/system32/shellwave.scr
lnk="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/shellwave.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\shellwave'
desktop_key='HKCU\Control Panel\Desktop'
reg_value() { # key value: prints the data, or nothing
    { wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' |
        awk -v v="$2" '$1 == v { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}
install() { timeout 120 wine "$setup" /S "$@" && [ -f "$inst/Uninstall.exe" ]; }
# The uninstaller copies itself away and returns at once; it is done when
# its folder has gone.
uninstall() { timeout 60 wine "C:\\Program Files\\shellwave\\Uninstall.exe" /S && wait_for 60 test ! -e "$inst"; }

wine reg add "$desktop_key" /v SCRNSAVE.EXE /d 'C:\windows\system32\other.scr' /f >/dev/null 2>&1
if install; then
    ok=1
    for f in shellwave.exe shellwave.scr README-win32.txt $data_files Uninstall.exe; do
        [ -f "$inst/$f" ] || { ok=0; echo "missing: $f"; }
    done
    for f in $data_files; do cmp -s "$linux_build/data/$f" "$inst/$f" || { ok=0; echo "differs: $f"; }; done
    cmp -s "$app/shellwave.exe" "$inst/shellwave.exe" || { ok=0; echo "differs: shellwave.exe"; }
    cmp -s "$app/shellwave.scr" "$inst/shellwave.scr" && cmp -s "$app/shellwave.scr" "$sys_scr" ||
        { ok=0; echo "differs or missing: shellwave.scr"; }
    grep -q $'\r$' "$inst/README-win32.txt" || { ok=0; echo "README-win32.txt without CR LF"; }
    if [ $ok = 1 ]; then pass "installer: every file in place"; else fail "installer: files"; fi

    ok=1
    [ "$(reg_value 'HKLM\Software\shellwave' DataFolder)" = 'C:\Program Files\shellwave' ] || { ok=0; echo "DataFolder"; }
    for vd in 'DisplayName=shellwave' 'DisplayVersion=1.0' 'Publisher=The shellwave developers' \
        'InstallLocation=C:\Program Files\shellwave' 'UninstallString="C:\Program Files\shellwave\Uninstall.exe"' \
        'NoModify=0x1' 'NoRepair=0x1'; do
        [ "$(reg_value "$uninstall_key" "${vd%%=*}")" = "${vd#*=}" ] || { ok=0; echo "uninstall key: $vd"; }
    done
    size=$(reg_value "$uninstall_key" EstimatedSize)
    [ $((size)) -gt 600 ] && [ $((size)) -lt 3000 ] || { ok=0; echo "EstimatedSize $size"; }
    [ "$(reg_value "$desktop_key" SCRNSAVE.EXE)" = 'C:\windows\system32\other.scr' ] || { ok=0; echo "SCRNSAVE.EXE changed"; }
    if [ $ok = 1 ]; then pass "installer: registry keys (EstimatedSize $((size)) KiB; screen saver setting untouched)"; else fail "installer: registry"; fi

    # The link's target (in its ANSI part) and its working folder (a string).
    link_strings=$( { strings -a "$lnk"; strings -a -el "$lnk"; } 2>/dev/null || true)
    if [ -f "$lnk" ] && printf '%s\n' "$link_strings" | grep -qxF 'C:\Program Files\shellwave\shellwave.exe' &&
        printf '%s\n' "$link_strings" | grep -qxF 'C:\Program Files\shellwave'; then
        pass "installer: Start-menu shortcut to shellwave.exe in its data folder"
    else
        fail "installer: shortcut"
    fi

    # The installed saver, run from the system folder as Windows runs it, reads
    # the data registered by the installer (there are none in system32).
    saver_up() { ! exited inst && saver_windows; }
    inst_lit() { shot "$work/inst.xwd" && "$frame_check" lit "$work/inst.xwd" "$work/inst.png"; }
    run_saver "$drive_c/windows/system32" inst /s
    if wait_for 60 saver_up && wait_for 30 inst_lit; then
        xdotool key space
        if ended_with inst 30 0; then pass "installed shellwave.scr /s runs from the registered data folder"; else fail "installed /s: status $(status_of inst)"; fi
    else
        fail "installed /s: no frame (status $(status_of inst); $(err_of inst | head -c 300))"
    fi
    if ! exited inst; then wineserver -k 2>/dev/null || true; fi
    box_folder="$drive_c/windows/system32" box_says inst-about /c
    if grep -qxF 'Static: C:\Program Files\shellwave' "$work/inst-about.box" &&
        grep -qF '(registered by the installer)' "$work/inst-about.box"; then
        pass "installed /c names the registered data folder"
    else
        fail "installed /c: $(tr '\n' ';' <"$work/inst-about.box")"
    fi

    if uninstall; then
        left=$(find "$drive_c" -iname '*shellwave*' -not -path '*/Temp/*' | tr '\n' ' ')
        keys=$(for k in 'HKLM\Software\shellwave' "$uninstall_key" 'HKCU\Software\shellwave'; do
            if wine reg query "$k" >/dev/null 2>&1; then echo "$k"; fi; done | tr '\n' ' ')
        if [ -z "$left" ] && [ -z "$keys" ] &&
            [ "$(reg_value "$desktop_key" SCRNSAVE.EXE)" = 'C:\windows\system32\other.scr' ]; then
            pass "uninstaller leaves nothing"
        else
            fail "uninstaller left: files '$left', keys '$keys'"
        fi
    else
        fail "uninstaller did not finish"
    fi
else
    fail "installer /S"
fi

# Made the screen saver: the uninstaller gives the previous one back; if the
# user has chosen another since, that choice stays.
wine reg add "$desktop_key" /v ScreenSaveActive /d 0 /f >/dev/null 2>&1
if install /SCREENSAVER && [ "$(reg_value "$desktop_key" SCRNSAVE.EXE)" = 'C:\windows\system32\shellwave.scr' ] &&
    [ "$(reg_value "$desktop_key" ScreenSaveActive)" = 1 ]; then
    pass "installer /SCREENSAVER makes shellwave the screen saver"
    if uninstall && [ "$(reg_value "$desktop_key" SCRNSAVE.EXE)" = 'C:\windows\system32\other.scr' ] &&
        [ "$(reg_value "$desktop_key" ScreenSaveActive)" = 0 ] && ! wine reg query 'HKCU\Software\shellwave' >/dev/null 2>&1; then
        pass "uninstaller gives the previous screen saver back"
    else
        fail "uninstaller: screen saver now '$(reg_value "$desktop_key" SCRNSAVE.EXE)'"
    fi
else
    fail "installer /SCREENSAVER: screen saver '$(reg_value "$desktop_key" SCRNSAVE.EXE)'"
fi
if install /SCREENSAVER; then
    wine reg add "$desktop_key" /v SCRNSAVE.EXE /d 'C:\windows\system32\mine.scr' /f >/dev/null 2>&1
    if uninstall && [ "$(reg_value "$desktop_key" SCRNSAVE.EXE)" = 'C:\windows\system32\mine.scr' ]; then
        pass "uninstaller keeps a screen saver chosen since"
    else
        fail "uninstaller: screen saver now '$(reg_value "$desktop_key" SCRNSAVE.EXE)'"
    fi
else
    fail "installer /SCREENSAVER (second)"
fi
wineserver -w
