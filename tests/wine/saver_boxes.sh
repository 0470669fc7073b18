#!/bin/bash
# shellwave.scr's message boxes and refusals under Wine on Xvfb (the box's
# text is read back by tests/wine/message_box_reader.cpp): /c, no argument
# and /c:HWND show the about box saying where the data are read from; bad
# arguments give a message box and status 1; the about box names the
# project's version; without kar1.3d /s and /p end
# at once with status 1, one line and no window, and /c says what is
# missing and where it looked; a data folder registered for the user comes
# first.
#
#   tests/wine/saver_boxes.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start saver_boxes "$@"
unpack_app

app_win=$(winepath -w "$app")
for args in "/c" "" "-C:65552"; do
    box_says about $args
    [ "$(status_of about)" = 0 ] && grep -q 'Choose a model of your own' "$work/about.box" &&
        grep -qxF "Static: shellwave $version" "$work/about.box" &&
        grep -qxF "Static: The data files (sp_txt1.raw, kar.raw, kar1.3d) are read from" "$work/about.box" &&
        grep -qxF "Static: $app_win" "$work/about.box" &&
        grep -qF "(the screen saver's own folder)" "$work/about.box"
    ok=$?; expect_was "$ok" "'$args': the about box says where the data are read from (status $(status_of about); box: $(tr '\n' ';' <"$work/about.box"))"
done
for args in "/x" "/p" "/p window" "/s now" "/sp" "s"; do
    box_says bad $args
    [ "$(status_of bad)" = 1 ] && grep -q 'does not know the option' "$work/bad.box"
    ok=$?; expect_was "$ok" "'$args': refused with a message box and status 1 (status $(status_of bad))"
done

mkdir -p "$work/saver-nomesh"
cp "$app/shellwave.scr" "$app/sp_txt1.raw" "$app/kar.raw" "$work/saver-nomesh/"
for args in "/s" "-S" "/p:65552" "/P 65552"; do
    run_saver "$work/saver-nomesh" nodata $args
    windows=""
    while ! exited nodata && [ -z "$windows" ]; do windows=$(saver_windows || true); done
    wait_up_to 30 exited nodata
    [ "$(status_of nodata)" = 1 ] && [ -z "$windows" ] &&
        [ "$(err_of nodata)" = "shellwave: cannot open kar1.3d: No such file or directory" ]
    ok=$?; expect_was "$ok" "'$args' without kar1.3d: status 1, no window, one line (status $(status_of nodata), windows '$windows', '$(err_of nodata)')"
done
box_folder=$work/saver-nomesh box_says nodata-about /c
[ "$(status_of nodata-about)" = 1 ] && grep -q 'cannot open kar1.3d' "$work/nodata-about.box" &&
    grep -qxF "Static: $(winepath -w "$work/saver-nomesh")" "$work/nodata-about.box"
ok=$?; expect_was "$ok" "/c without kar1.3d says what is missing and where it looked (box: $(tr '\n' ';' <"$work/nodata-about.box"))"

# A data folder registered for the user comes first.
wine reg add 'HKCU\Software\shellwave' /v DataFolder /d "$app_win" /f >/dev/null 2>&1
box_folder=$work/saver-nomesh box_says user-about /c
wine reg delete 'HKCU\Software\shellwave' /f >/dev/null 2>&1
[ "$(status_of user-about)" = 0 ] && grep -qxF "Static: $app_win" "$work/user-about.box" &&
    grep -qF "(registered for this user)" "$work/user-about.box"
ok=$?; expect_was "$ok" "/c: a data folder registered for the user is used (box: $(tr '\n' ';' <"$work/user-about.box"))"
finish
