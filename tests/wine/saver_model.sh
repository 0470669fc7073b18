#!/bin/bash
# A model of the user's own for shellwave.scr under Wine on Xvfb:
# /import FILE imports it with the import tool into %APPDATA%\shellwave\model
# (the same three files as the Linux tool's import), registers that folder
# for the user, and the next /s reads its data from there and shows the
# model's texture colour (which the default animation does not); a second import replaces the folder; a model the tool refuses,
# a missing file and a saver without its tool give one line and status 1
# and leave the registration and the folder as they were, and the tool in
# the installer's folder serves a saver without its own; /default removes
# the setting; /c shows the settings dialog with its three buttons.
#
#   tests/wine/saver_model.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start saver_model "$@"
unpack_app
linux_tool=$host_build/shellwave-assets
if [ ! -x "$linux_tool" ] || [ ! -f "$app/shellwave-assets.exe" ]; then
    fail "the import tools are missing ($linux_tool, $app/shellwave-assets.exe)"
    finish
fi

# Two small textured models: a cube and a four-sided pyramid, over a
# checkered PNG; and a model the importer refuses.
models=$work/models
mkdir -p "$models"
python3 - "$models" <<'PY'
import struct, sys, zlib
folder = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"".join(bytes((255, 40, 0)) if (x // 4 + y // 4) % 2 else bytes((0, 255, 60))
                                 for x in range(16)) for y in range(16))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 16, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(folder + "/skin.png", "wb").write(png)
open(folder + "/skin.mtl", "w").write("newmtl skin\nmap_Kd skin.png\n")
uv = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
cube = "".join("v %d %d %d\n" % (x, y, z) for z in (-1, 1) for y in (-1, 1) for x in (-1, 1))
faces = ["1 3 4 2", "5 6 8 7", "1 2 6 5", "2 4 8 6", "4 3 7 8", "3 1 5 7"]
cube += uv + "usemtl skin\n" + "".join(
    "f " + " ".join("%s/%d" % (v, i + 1) for i, v in enumerate(f.split())) + "\n" for f in faces)
open(folder + "/cube.obj", "w").write("mtllib skin.mtl\n" + cube)
pyramid = "v -1 0 -1\nv 1 0 -1\nv 1 0 1\nv -1 0 1\nv 0 2 0\n" + uv + "usemtl skin\n"
pyramid += "f 1/1 2/2 3/3 4/4\nf 1/1 5/3 2/2\nf 2/1 5/3 3/2\nf 3/1 5/3 4/2\nf 4/1 5/3 1/2\n"
open(folder + "/pyramid.obj", "w").write("mtllib skin.mtl\n" + pyramid)
open(folder + "/bad.obj", "w").write("v 0 0 0\nf 1 2 3 garbage\n")
PY
for name in cube pyramid; do
    (cd "$models" && "$linux_tool" import "$name.obj" "$work/linux-$name" >/dev/null 2>&1)
done
"$linux_tool" import "$models/bad.obj" "$work/linux-bad" >/dev/null 2>"$work/linux-bad.err"

# This user's DataFolder, empty if there is none.  The helpers used in the
# messages of expect end with status 0: expect reads the status of the last
# substitution in its arguments.
registered() {
    wine reg query 'HKCU\Software\shellwave' /v DataFolder 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *DataFolder *REG_SZ *//p' || true
}
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
model_win="$appdata\\shellwave\\model"
model_dir=$(winepath -u "$model_win" 2>/dev/null)
same_as() {
    local f
    for f in $data_files; do cmp -s "$1/$f" "$model_dir/$f" || return 1; done
}
import() {
    local tag=$1
    shift
    run_saver "${saver_folder:-$app}" "$tag" /import "$@"
    wait_up_to 120 exited "$tag"
}

import cube "$(winepath -w "$models/cube.obj")"
[ "$(status_of cube)" = 0 ] && [ "$(registered)" = "$model_win" ] && same_as "$work/linux-cube" &&
    [ -z "$(find "$(dirname "$model_dir")" -mindepth 1 -maxdepth 1 ! -name model)" ]
ok=$?; expect_was "$ok" "/import: status 0, $model_win registered, the Linux tool's three files there, no temporary folder left (status $(status_of cube), registered '$(registered)', $(err_of cube | head -c 300 || true))"

# The next /s reads the registered folder and shows a lit picture.
saver_up() { ! exited s && saver_windows; }
s_lit() { shot "$work/s.xwd" && "$frame_check" lit "$work/s.xwd" "$work/s.png"; }
run_saver "$app" s /s
if wait_up_to 60 saver_up && wait_up_to 60 s_lit; then
    # The debug output shows the line with its backslashes doubled.
    grep -qF "data from ${model_win//\\/\\\\} (registered for this user)" "$work/s.err" &&
        "$frame_check" near "$work/s.xwd" ff2800
    expect "/s after /import reads the user's model folder and shows the model's red"

    xdotool key space
    ended_with s 30 0
    ok=$?; expect_was "$ok" "/s with the user's model ends on a key with status 0 (status $(status_of s))"
else
    fail "/s after /import shows nothing (status $(status_of s); $(err_of s | head -c 300))"
fi
if ! exited s; then kill_wine; fi

# A second import replaces the folder.
import pyramid "$(winepath -w "$models/pyramid.obj")"
[ "$(status_of pyramid)" = 0 ] && [ "$(registered)" = "$model_win" ] && same_as "$work/linux-pyramid" &&
    [ -z "$(find "$(dirname "$model_dir")" -mindepth 1 -maxdepth 1 ! -name model)" ]
ok=$?; expect_was "$ok" "a second /import replaces the folder's files (status $(status_of pyramid))"

# Refusals: the tool's line or what is wrong, status 1, nothing changed.
bad_line=$(sed 's/^shellwave-assets: [^:]*: //' "$work/linux-bad.err")
mkdir -p "$work/no-tool"
cp "$app/shellwave.scr" "$work/no-tool/"
refusals=(
    "bad|$models/bad.obj|$bad_line"
    "missing|$models/nothere.obj|cannot open for reading"
    "no-tool|$models/cube.obj|the import tool shellwave-assets.exe is neither beside"
)
for refusal in "${refusals[@]}"; do
    IFS='|' read -r tag model says <<<"$refusal"
    folder=$app
    [ "$tag" = no-tool ] && folder=$work/no-tool
    saver_folder=$folder import "$tag" "$(winepath -w "$model")"
    line=$(err_of "$tag" | grep -v 'debugstr\|^wine')
    [ "$(status_of "$tag")" = 1 ] && [ "$(printf '%s\n' "$line" | wc -l)" = 1 ] &&
        [[ "$line" == "shellwave: "*"$says"* ]] && [ "$(registered)" = "$model_win" ] &&
        same_as "$work/linux-pyramid" &&
        [ -z "$(find "$(dirname "$model_dir")" -mindepth 1 -maxdepth 1 ! -name model)" ]
    ok=$?; expect_was "$ok" "/import refused ($tag): status 1, one line, the registration and the folder unchanged (status $(status_of "$tag"), '$line')"
done

# Without the tool beside it, the .scr uses the one in the installer's
# folder (HKLM DataFolder).
wine reg add 'HKLM\Software\shellwave' /v DataFolder /d "$(winepath -w "$app")" /f >/dev/null 2>&1
saver_folder=$work/no-tool import installed "$(winepath -w "$models/cube.obj")"
wine reg delete 'HKLM\Software\shellwave' /f >/dev/null 2>&1
[ "$(status_of installed)" = 0 ] && [ "$(registered)" = "$model_win" ] && same_as "$work/linux-cube"
ok=$?; expect_was "$ok" "/import with the tool only in the installer's folder (status $(status_of installed), $(err_of installed | head -c 300 || true))"

# /default removes the setting (twice: the second has nothing to remove).
for tag in default default-again; do
    run_saver "$app" "$tag" /default
    wait_up_to 60 exited "$tag"
    [ "$(status_of "$tag")" = 0 ] && [ -z "$(registered)" ]
    ok=$?; expect_was "$ok" "$tag: status 0, the user's data folder setting gone (status $(status_of "$tag"), '$(registered)')"
done

# The next /s shows the default animation again, without the model's red.
saver_up() { ! exited s-default && saver_windows; }
s_lit() { shot "$work/s-default.xwd" && "$frame_check" lit "$work/s-default.xwd" "$work/s-default.png"; }
run_saver "$app" s-default /s
if wait_up_to 60 saver_up && wait_up_to 60 s_lit; then
    grep -qF "(the screen saver's own folder)" "$work/s-default.err" &&
        ! "$frame_check" near "$work/s-default.xwd" ff2800
    expect "/s after /default reads its own folder and shows no model's red"
    xdotool key space
    wait_up_to 30 exited s-default
else
    fail "/s after /default shows nothing (status $(status_of s-default))"
fi
if ! exited s-default; then kill_wine; fi

# The settings dialog, closed by its Close button (the reader sends it the
# command of an OK button).
box_says dialog /c
[ "$(status_of dialog)" = 0 ] && grep -qxF "Button: Choose a model..." "$work/dialog.box" &&
    grep -qxF "Button: Use the default animation" "$work/dialog.box" &&
    grep -qxF "Button: Close" "$work/dialog.box" &&
    grep -qF "(the screen saver's own folder)" "$work/dialog.box"
ok=$?; expect_was "$ok" "/c: the settings dialog with its three buttons, the default data again (status $(status_of dialog); $(tr '\n' ';' <"$work/dialog.box"))"
finish
