#!/bin/bash
# The install tree as users get it from `cmake --install`, into a private
# DESTDIR under a prefix the build never heard of:
#   test_install_tree.sh BUILD X11_TOOL VERSION SHOTS_DIR [WEB_PAGE]
# Checks: the GNU layout and the files' modes, no run path in the binaries,
# man pages that render cleanly; the tools from a folder without data (the
# installed default data, said on stderr) and with data (as before); the
# launcher's options, its one-line refusals before any window (no display is
# needed to see them), its exit status passed through, and the animation
# under Xvfb from an unrelated folder with and without --data; and all of it
# again after the whole tree has been moved elsewhere.  With WEB_PAGE (the
# page the build installs) share/shellwave/web/shellwave.html is that page.
set -u
build=$1 x11_tool=$2 version=$3 shots=$4 web_page=${5:-}
LIMIT=60
. "$(dirname "$0")/../e2e/lib.sh"
work=$(mktemp -d)
app_pid=""
trap 'if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null; fi; stop_xvfb; rm -rf "$work"' EXIT

# Runs a command in a folder; leaves status, out and err.
run_in() {
    local dir=$1; shift
    (cd "$dir" && "$@" >"$work/out" 2>"$work/err")
    status=$?
    out=$(cat "$work/out") err=$(cat "$work/err")
}

if ! DESTDIR="$work/dest" cmake --install "$build" --prefix /opt/shellwave >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi
P="$work/dest/opt/shellwave"
data_files="sp_txt1.raw kar.raw kar1.3d"

# --- The layout. ---
executables="bin/shellwave bin/shellwave-render bin/shellwave-assets libexec/shellwave/shellwave"
files="share/shellwave/sp_txt1.raw share/shellwave/kar.raw share/shellwave/kar1.3d
share/man/man1/shellwave.1.gz share/man/man1/shellwave-render.1.gz share/man/man1/shellwave-assets.1.gz
share/man/man6/shellwave-saver.6.gz
share/applications/shellwave.desktop share/icons/hicolor/256x256/apps/shellwave.png
share/applications/screensavers/shellwave-saver.desktop
share/doc/shellwave/copyright share/doc/shellwave/changelog.gz"
# The GNOME Shell extension, in the form the build installs.
for f in metadata.json extension.js prefs.js wallpaper.js renderer.js preferences.js schemas/org.gnome.shell.extensions.shellwave.gschema.xml schemas/gschemas.compiled; do
    files="$files share/gnome-shell/extensions/shellwave-wallpaper@shellwave/$f"
done
# The page's model importer lies beside the page when the build made it.
web_importer=
if [ -n "$web_page" ] && [ -f "$(dirname "$web_page")/shellwave-import.js" ]; then
    web_importer=$(dirname "$web_page")/shellwave-import.js
fi
if [ -n "$web_page" ]; then
    files="$files share/shellwave/web/shellwave.html"
fi
if [ -n "$web_importer" ]; then
    files="$files share/shellwave/web/shellwave-import.js"
fi
# The files the web build makes beside the page (manifest, service worker,
# icons, the wallpaper hosts' packages), when it made them.
web_extras=
if [ -n "$web_page" ] && [ -f "$(dirname "$web_page")/shellwave-lively.zip" ]; then
    web_extras="shellwave.webmanifest shellwave-sw.js shellwave-192.png shellwave-512.png
        shellwave-wallpaper-engine.zip shellwave-lively.zip wallpaper-engine/shellwave/project.json
        wallpaper-engine/shellwave/shellwave.html wallpaper-engine/shellwave/preview.png"
    for f in $web_extras; do files="$files share/shellwave/web/$f"; done
fi
for f in $executables; do
    [ "$(stat -c %a "$P/$f" 2>/dev/null)" = 755 ]
    expect "$f: mode 755"
    if readelf -d "$P/$f" | grep -Eq 'R(UN)?PATH'; then fail "$f has a run path: $(readelf -d "$P/$f" | grep -E 'R(UN)?PATH')"; fi
done
for f in $files; do
    [ "$(stat -c %a "$P/$f" 2>/dev/null)" = 644 ]
    expect "$f: mode 644"
done
bad_dirs=$(find "$P" -type d ! -perm 755)
[ -z "$bad_dirs" ]
expect "every folder has mode 755"
for f in $data_files; do
    cmp -s "$P/share/shellwave/$f" "$build/data/$f"
    expect "default $f is the build's"
done
if [ -n "$web_page" ]; then
    size=$(stat -c %s "$web_page")
    cmp -s "$P/share/shellwave/web/shellwave.html" "$web_page"
    expect "the web page is the build's ($size bytes)"
fi
if [ -n "$web_importer" ]; then
    size=$(stat -c %s "$web_importer")
    cmp -s "$P/share/shellwave/web/shellwave-import.js" "$web_importer"
    expect "the page's importer is the build's ($size bytes)"
fi
for f in $web_extras; do
    cmp -s "$P/share/shellwave/web/$f" "$(dirname "$web_page")/$f"
    expect "web/$f is the build's"
done
if [ -n "$web_extras" ]; then
    cmp -s "$P/share/shellwave/web/wallpaper-engine/shellwave/shellwave.html" "$web_page"
    expect "the Wallpaper Engine folder holds the page as built"
fi
for page in shellwave shellwave-render shellwave-assets; do
    warnings=$(zcat "$P/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww 2>&1 >"$work/man.txt")
    lines=$(grep -c . "$work/man.txt")
    [ -z "$warnings" ] && [ "$lines" -gt 10 ] && grep -q "$page" "$work/man.txt"
    expect "man page $page renders without warnings ($lines lines)"
done
grep -q 'Permission is hereby granted, free of charge' "$P/share/doc/shellwave/copyright"
expect "the copyright file holds the MIT licence text"
grep -q '^Exec=shellwave$' "$P/share/applications/shellwave.desktop" &&
    grep -q '^Icon=shellwave$' "$P/share/applications/shellwave.desktop"
expect "desktop entry runs shellwave with the shellwave icon"
saver_entry="$P/share/applications/screensavers/shellwave-saver.desktop"
grep -qx 'Exec=/opt/shellwave/libexec/xscreensaver/shellwave-saver --root' "$saver_entry" &&
    grep -qx 'TryExec=/opt/shellwave/libexec/xscreensaver/shellwave-saver' "$saver_entry" &&
    grep -qx 'Categories=Screensaver;' "$saver_entry"
expect "MATE's entry for the hack names it by its installed path under the prefix"

# The icon is frame 0 of the default data, as the installed tool renders it.
empty="$work/empty"
mkdir -p "$empty"
run_in "$empty" "$P/bin/shellwave-render" --frame 0 --size 256x256 --jobs 1 --out "$work/icon.png"
cmp -s "$work/icon.png" "$P/share/icons/hicolor/256x256/apps/shellwave.png"
expect "the icon is frame 0 of the default data"

# --- The tools, from a folder without data and from one with data. ---
tools_check() {
    local P=$1 where=$2
    run_in "$empty" "$P/bin/shellwave-render" --frame 0 --size 64x36 --jobs 1 --out "$work/default.png"
     [ "$status" = 0 ] && [ "$err" = "shellwave-render: no data files in the current folder; using the installed default data in $P/share/shellwave" ]
    expect "$where: render without data: status 0, says it uses $P/share/shellwave"
    run_in "$empty" "$build/shellwave-render" --data "$build/data" --frame 0 --size 64x36 --jobs 1 --out "$work/build.png"
    cmp -s "$work/default.png" "$work/build.png"
    expect "$where: ... and draws the build's frame 0"
    run_in "$empty" "$P/bin/shellwave-assets" info
     [ "$status" = 0 ] && echo "$err" | grep -q "using the installed default data in $P/share/shellwave" &&
    expect "$where: assets info without data: the installed files"
        echo "$out" | grep -q "^$P/share/shellwave/kar1.3d: mesh file of .*2567 vertices"
}
tools_check "$P" installed

# Data of one's own in the current folder: the mesh texture swapped for the
# shell texture, so the frame differs from the default one.
own="$work/own"
mkdir -p "$own"
cp "$build/data/sp_txt1.raw" "$build/data/kar1.3d" "$own/"
cp "$build/data/sp_txt1.raw" "$own/kar.raw"
run_in "$own" "$P/bin/shellwave-render" --frame 0 --size 64x36 --jobs 1 --out "$work/own.png"
 [ "$status" = 0 ] && [ -z "$err" ] && ! cmp -s "$work/own.png" "$work/default.png"
expect "render in a folder with data: status 0, nothing said, its own frame"
run_in "$empty" "$P/bin/shellwave-assets" info --data "$own"
[ "$status" = 0 ] && [ -z "$err" ] && [ "$(echo "$out" | grep -c 'the program accepts this file')" = 3 ] &&
    echo "$out" | grep -q "^$own/kar.raw: image file"
expect "assets info --data DIR: the three files of DIR, nothing said"
run_in "$empty" "$P/bin/shellwave-assets" info "$own/kar.raw" --data "$own"
[ "$status" = 1 ]
expect "assets info with both FILE and --data: status 1"
# Not installed (the build's own tool), a folder without data stays an error.
run_in "$empty" "$build/shellwave-render" --frame 0 --size 64x36 --jobs 1 --out "$work/none.png"
[ "$status" = 1 ] && [ "$err" = "shellwave-render: cannot open $empty/sp_txt1.raw: No such file or directory" ]
expect "the build's render in a folder without data: status 1 naming sp_txt1.raw ($err)"
partial="$work/partial"
mkdir -p "$partial"
cp "$build/data/kar1.3d" "$partial/"
run_in "$partial" "$P/bin/shellwave-render" --frame 0 --size 64x36 --jobs 1 --out "$work/partial.png"
 [ "$status" = 1 ] && echo "$err" | grep -q 'sp_txt1.raw' && [ "$(echo "$err" | wc -l)" = 1 ]
expect "render in a folder with only some data files: status 1 naming the missing one ($err)"

# --- The launcher's options and refusals; no display needed for these. ---
run_in "$empty" "$P/bin/shellwave" --version
[ "$status" = 0 ] && [ "$out" = "shellwave $version" ]
expect "shellwave --version: 'shellwave $version'"
run_in "$empty" "$P/bin/shellwave" --help
[ "$status" = 0 ] && echo "$out" | grep -q -- '--data'
expect "shellwave --help: status 0, names --data"
run_in "$empty" "$P/bin/shellwave" --speed 2
[ "$status" = 1 ]
expect "shellwave with an unknown option: status 1"

# Without a display the data check still comes first: a bad data folder is
# named, not the display.  With good data the program itself runs and its
# own 'no display' status comes back through the launcher.
for missing in $data_files; do
    dir=$(mktemp -d "$work/missing.XXXX")
    for f in $data_files; do [ "$f" = "$missing" ] || cp "$build/data/$f" "$dir/"; done
    run_in "$empty" env -u DISPLAY -u WAYLAND_DISPLAY "$P/bin/shellwave" --data "$dir"
     [ "$status" = 1 ] && [ "$(echo "$err" | wc -l)" = 1 ] && echo "$err" | grep -q "$missing" && [ -z "$out" ]
    expect "--data without $missing: status 1, one line naming it ($err)"
done
big="$work/big"
mkdir -p "$big"
cp "$build/data/sp_txt1.raw" "$build/data/kar.raw" "$big/"
printf '\160\027' >"$big/kar1.3d"  # 6000 vertices: beyond the store
run_in "$empty" env -u DISPLAY -u WAYLAND_DISPLAY "$P/bin/shellwave" --data "$big"
 [ "$status" = 1 ] && [ "$(echo "$err" | wc -l)" = 1 ] && echo "$err" | grep -q 'kar1.3d' && echo "$err" | grep -q 6000
expect "--data with a mesh beyond the store: status 1, the program's verdict ($err)"
fifo="$work/fifo"
mkdir -p "$fifo"
cp "$build/data/sp_txt1.raw" "$build/data/kar.raw" "$fifo/"
mkfifo "$fifo/kar1.3d"
run_in "$empty" env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$P/bin/shellwave" --data "$fifo"
 [ "$status" = 1 ] && [ "$(echo "$err" | wc -l)" = 1 ] && echo "$err" | grep -q 'kar1.3d: not a regular file'
expect "--data with a FIFO as kar1.3d: status 1 at once, naming it ($err)"
run_in "$empty" timeout 20 "$P/bin/shellwave-assets" info --data "$fifo"
 [ "$status" = 1 ] && echo "$err" | grep -q 'kar1.3d: not a regular file'
expect "assets info --data with a FIFO as kar1.3d: status 1 at once, naming it ($err)"
run_in "$empty" env -u DISPLAY -u WAYLAND_DISPLAY "$P/bin/shellwave" --data "$work/nowhere"
 [ "$status" = 1 ] && [ "$(echo "$err" | wc -l)" = 1 ] && echo "$err" | grep -q "$work/nowhere"
expect "--data with no such folder: status 1, one line ($err)"
run_in "$empty" env -u DISPLAY -u WAYLAND_DISPLAY "$P/bin/shellwave"
 [ "$status" = 1 ] && [ "$(echo "$err" | wc -l)" = 1 ] && echo "$err" | grep -qi 'display'
expect "no display: the program's own status 1 and line come through ($err)"

# --- The animation under Xvfb, started from an unrelated folder. ---
start_xvfb 640x480x24 "$work" || exit 1
mkdir -p "$shots"
find_window() { window=$(xdotool search --onlyvisible --name '^k$' 2>/dev/null | head -n1); [ -n "$window" ]; }
lit_shot() {
    read -r _ _ shot_lit _ _ < <("$x11_tool" shot "$shot_file")
    [ "${shot_lit:-0}" -gt $((640 * 480 / 10)) ]
}
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
# animate NAME PROGRAM DATA_FOLDER [LAUNCHER ARGUMENTS...]
animate() {
    local name=$1 program=$2 folder=$3; shift 3
    (cd "$empty" && exec "$program" "$@" >"$work/app.out" 2>"$work/app.err") &
    app_pid=$!
    if ! wait_for find_window; then
        fail "$name: no window within $LIMIT s: $(cat "$work/app.err")"
        kill "$app_pid"; wait "$app_pid"; app_pid=""
        return
    fi
     local real_program
    real_program="$(cd "$(dirname "$program")/.." && pwd)/libexec/shellwave/shellwave"
    [ "$(readlink /proc/$app_pid/exe)" = "$real_program" ]
    expect "$name: the program running is $real_program"
    [ "$(readlink /proc/$app_pid/cwd)" = "$folder" ]
    expect "$name: it runs in the data folder $folder"
    shot_file="$shots/$name.png"
    wait_for lit_shot
    expect "$name: the screen shows the animation"
    xdotool key Escape
    if wait_for exited; then
        wait "$app_pid"
        [ $? = 0 ]
        expect "$name: Escape ends it with status 0"
    else
        fail "$name: still running after Escape"
        kill "$app_pid"
    fi
    app_pid=""
    [ ! -s "$work/app.out" ] && [ ! -s "$work/app.err" ]
    expect "$name: nothing printed"
}
animate default "$P/bin/shellwave" "$P/share/shellwave"

# shellwave --window: the installed hack in an ordinary window of its own,
# named "shellwave", with the data checked and handed over; Escape ends it.
hack_window() { window=$(xdotool search --onlyvisible --name '^shellwave$' 2>/dev/null | head -n1); [ -n "$window" ]; }
(cd "$empty" && exec "$P/bin/shellwave" --window --data "$own" >"$work/app.out" 2>"$work/app.err") &
app_pid=$!
if wait_for hack_window; then
    command=$(tr '\0' ' ' <"/proc/$app_pid/cmdline")
    [ "$(readlink /proc/$app_pid/exe)" = "$P/libexec/xscreensaver/shellwave-saver" ] &&
        echo "$command" | grep -q -- "-data $own"
    expect "--window: runs the installed hack on the data folder ($command)"
    ! xwininfo -id "$window" | grep -q 'Override Redirect State: yes'
    expect "--window: an ordinary window, managed as any other"
    shot_file="$shots/window.png"
    lit_window() { read -r _ _ shot_lit _ _ < <("$x11_tool" shot "$shot_file" "$window"); [ "${shot_lit:-0}" -gt 1000 ]; }
    wait_for lit_window
    expect "--window: the window shows the animation"
    xdotool key --window "$window" Escape
    if wait_for exited; then
        wait "$app_pid"
        [ $? = 0 ]
        expect "--window: Escape ends it with status 0"
    else
        fail "--window: still running after Escape"
        kill "$app_pid"
    fi
else
    fail "--window: no window named shellwave within $LIMIT s: $(cat "$work/app.err")"
    kill "$app_pid"
fi
wait "$app_pid" 2>/dev/null
app_pid=""
run_in "$empty" "$P/bin/shellwave" --window --data "$work/nowhere"
[ "$status" = 1 ] && [ "$(echo "$err" | wc -l)" = 1 ] && echo "$err" | grep -q "$work/nowhere"
expect "--window with no such data folder: status 1, one line ($err)"
animate own-data "$P/bin/shellwave" "$own" --data "$own"
rel_own=$(realpath --relative-to="$empty" "$own")
animate relative-data "$P/bin/shellwave" "$own" --data "$rel_own"

# --- Moved elsewhere, unchanged. ---
mkdir -p "$work/elsewhere"
mv "$P" "$work/elsewhere/sw"
M="$work/elsewhere/sw"
tools_check "$M" moved
animate moved "$M/bin/shellwave" "$M/share/shellwave"

finish
