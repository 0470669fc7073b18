#!/bin/bash
# shellwave-setup.exe under Wine on Xvfb: /S puts every file, key and the
# shortcut in place (DisplayVersion the project's version), the installed
# .scr runs from the system folder with the data only in the registered
# folder, the silent uninstaller leaves nothing; /SCREENSAVER makes
# shellwave the screen saver and the uninstaller gives the previous one back
# unless the user has chosen another since.
#
#   tests/wine/installer.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start installer "$@"
unpack_app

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
uninstall() { timeout 60 wine "C:\\Program Files\\shellwave\\Uninstall.exe" /S && wait_up_to 60 test ! -e "$inst"; }

wine reg add "$desktop_key" /v SCRNSAVE.EXE /d 'C:\windows\system32\other.scr' /f >/dev/null 2>&1
if install; then
    ok=1
    for f in shellwave.exe shellwave.scr README-win32.txt $data_files Uninstall.exe; do
        [ -f "$inst/$f" ] || { ok=0; echo "missing: $f"; }
    done
    for f in $data_files; do cmp -s "$data/$f" "$inst/$f" || { ok=0; echo "differs: $f"; }; done
    cmp -s "$app/shellwave.exe" "$inst/shellwave.exe" || { ok=0; echo "differs: shellwave.exe"; }
    cmp -s "$app/shellwave.scr" "$inst/shellwave.scr" && cmp -s "$app/shellwave.scr" "$sys_scr" ||
        { ok=0; echo "differs or missing: shellwave.scr"; }
    grep -q $'\r$' "$inst/README-win32.txt" || { ok=0; echo "README-win32.txt without CR LF"; }
    # The import tool, when the build has it (tool_kib: what the optional
    # files add to the installed size).
    tool_kib=0
    if [ -f "$app/shellwave-assets.exe" ]; then
        cmp -s "$app/shellwave-assets.exe" "$inst/shellwave-assets.exe" || { ok=0; echo "differs: shellwave-assets.exe"; }
        tool_kib=$(($(stat -c %s "$app/shellwave-assets.exe") / 1024))
    fi
    # The web page and its importer, when the zip has them.
    for f in shellwave.html shellwave-import.js shellwave-wallpaper-engine.zip shellwave-lively.zip \
        wallpaper-engine/shellwave/project.json wallpaper-engine/shellwave/shellwave.html \
        wallpaper-engine/shellwave/preview.png; do
        if [ -f "$app/$f" ]; then
            cmp -s "$app/$f" "$inst/$f" || { ok=0; echo "differs or missing: $f"; }
            tool_kib=$((tool_kib + $(stat -c %s "$app/$f") / 1024))
        fi
    done
    if [ $ok = 1 ]; then pass "installer: every file in place"; else fail "installer: files"; fi

    ok=1
    [ "$(reg_value 'HKLM\Software\shellwave' DataFolder)" = 'C:\Program Files\shellwave' ] || { ok=0; echo "DataFolder"; }
    for vd in 'DisplayName=shellwave' "DisplayVersion=$version" 'Publisher=The shellwave developers' \
        'InstallLocation=C:\Program Files\shellwave' 'UninstallString="C:\Program Files\shellwave\Uninstall.exe"' \
        'NoModify=0x1' 'NoRepair=0x1'; do
        [ "$(reg_value "$uninstall_key" "${vd%%=*}")" = "${vd#*=}" ] || { ok=0; echo "uninstall key: $vd"; }
    done
    size=$(reg_value "$uninstall_key" EstimatedSize)
    [ $((size)) -gt $((600 + tool_kib)) ] && [ $((size)) -lt $((3000 + tool_kib)) ] || { ok=0; echo "EstimatedSize $size"; }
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
    if wait_up_to 60 saver_up && wait_up_to 30 inst_lit; then
        xdotool key space
        if ended_with inst 30 0; then pass "installed shellwave.scr /s runs from the registered data folder"; else fail "installed /s: status $(status_of inst)"; fi
    else
        fail "installed /s: no frame (status $(status_of inst); $(err_of inst | head -c 300))"
    fi
    if ! exited inst; then kill_wine; fi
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
finish
