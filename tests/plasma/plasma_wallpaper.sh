#!/bin/bash
# The Plasma wallpaper plugin, installed by cmake --install into a prefix of
# its own, under KWin 5.27's virtual backend with two 640x480 outputs and
# plasmashell (Plasma finds the package and the QML module there through
# XDG_DATA_DIRS and QML2_IMPORT_PATH):
# - Plasma lists it among its wallpapers; chosen for every desktop through
#   Plasma's desktop scripting (at most 5 frames a second), each screen shows
#   the animation's frames within the page's tolerance against
#   shellwave-render (mean difference at most 1 level, at most 0.5 % of the
#   pixels off by more than 32), with clock values that advance; on the
#   first screen the panel and a desktop icon are drawn over it (the frame
#   matches only with their places left out);
# - covered by a full-screen window on each screen, no frame is drawn (the
#   rate lines SHELLWAVE_WALLPAPER_RATE asks for count none), the clock goes
#   on from where the cover stopped it once they go, and (uncapped)
#   plasmashell's processor use falls to a few per cent of what it is while
#   visible;
# - with a data file missing, Plasma's own fallback (a black desktop, the
#   panel and icons still there), one line in plasmashell's log naming the
#   file, and plasmashell running and answering;
# - with the plugin removed, Plasma's own line and fallback, and plasmashell
#   running and answering.
#   plasma_wallpaper.sh BUILD PNG_SUMS RENDER FRAME_MATCH KWIN_SHOT PLAIN_WINDOW SHOTS_DIR
set -u
build=$1 png_sums=$2 render=$3 frame_match=$4 kwin_shot=$5 plain_window=$6 shots=$7
here=$(cd "$(dirname "$0")" && pwd)
data=$(realpath "$build/data")
. "$here/lib.sh"
LIMIT=60

prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    fail "cmake --install: $(tail -n 5 "$work/install.log")"
    finish
fi
chmod -R a+rX "$prefix"
qml=$(find "$prefix" -name qmldir -path '*/org/shellwave/wallpaper/*' -printf '%h\n' | sed 's,/org/shellwave/wallpaper$,,')
plasma_env=(QML2_IMPORT_PATH="$qml" XDG_DATA_DIRS="$prefix/share:/usr/share" SHELLWAVE_WALLPAPER_RATE=1)

SIZE=640x480 LAST=399
references $LAST $SIZE || exit 1
ref=$work/ref/$SIZE
# Plasma's panel along the bottom of the first screen, the desktop's icons
# at its top left.
panel=0,430,640,50 icon=0,0,120,120

# A file on the desktop, which Plasma's desktop shows as an icon.
mkdir -p "$home/Desktop" && echo note >"$home/Desktop/note.txt"
[ "$(id -u)" = 0 ] && chown -R "$test_user:" "$home/Desktop"

start_kwin 640 480 2 || exit 1
start_plasma "${plasma_env[@]}" || exit 1

known=$(plasma_eval "print(Object.keys(knownWallpaperPlugins()).join(', '))")
plasma_eval "print(Object.keys(knownWallpaperPlugins()).indexOf('Shellwave') >= 0)" | grep -qx true
expect "Plasma lists the wallpaper (knownWallpaperPlugins: $known)"

# choose FPS: the wallpaper on every desktop, capped at FPS.
choose() {
    plasma_eval "var ds = desktops(); for (var i = 0; i < ds.length; i++) { var d = ds[i];
        d.wallpaperPlugin = 'org.shellwave.wallpaper';
        d.currentConfigGroup = ['Wallpaper', 'org.shellwave.wallpaper', 'General'];
        d.writeConfig('MaxFps', $1); d.reloadConfig(); } print(ds.length)"
}
[ "$(choose 5)" = 2 ]
expect "the wallpaper chosen for both desktops through Plasma's desktop scripting"

# screen_clock FILE N [SKIP...]: the clock value screen N (0 or 1) of the
# workspace grab FILE shows within the tolerance, in $clock (with the
# difference figures in $match); false if none.
clock="" match=""
screen_clock() {
    local file=$1 n=$2
    shift 2
    workspace_grab "$grabs/screen.png" "$((n * 640)),0,640,480" || return 1
    cp "$grabs/screen.png" "$file"
    match=$("$frame_match" "$file" "$ref" 0 $LAST "$@") || return 1
    clock=${match%% *}
}
shows_frame() { screen_clock "$@"; }

for n in 0 1; do
    skips=()
    [ "$n" = 0 ] && skips=(--skip "$panel" --skip "$icon")
    if ! wait_for shows_frame "$shots/plasma-screen$n-first.png" "$n" "${skips[@]}"; then
        fail "screen $n: no frame of the animation (nearest: $match)"
        continue
    fi
    first=$clock
    pass "screen $n shows frame $first (mean difference, far share: ${match#* })"
    sleep 1.5
    if screen_clock "$shots/plasma-screen$n-later.png" "$n" "${skips[@]}" && [ "$clock" -gt "$first" ]; then
        pass "screen $n 1.5 s later: frame $clock"
    else
        fail "screen $n 1.5 s later: ${clock:-no frame} (nearest: $match)"
    fi
done
# Over the animation on the first screen: without the panel's and the
# icon's places left out, the grab is no frame.
if screen_clock "$shots/plasma-over.png" 0; then
    fail "the first screen is frame $clock pixel for pixel: no panel or icon over it"
else
    screen_clock "$shots/plasma-over.png" 0 --skip "$panel" --skip "$icon" &&
        ! screen_clock "$shots/plasma-over.png" 0 --skip "$panel" &&
        ! screen_clock "$shots/plasma-over.png" 0 --skip "$icon"
    expect "the panel and the desktop icon are drawn over the animation (each alone spoils the match)"
fi

# --- Covered: no frames, and the clock goes on from where it stood. ---
cover_pids=()
cover() {
    local n pid
    for n in 0 1; do
        start_client pid "$work/plain$n.out" "$work/plain$n.err" "$plain_window" "$n"
        cover_pids+=("$pid")
    done
    # Both screens the same plain grey: their halves of a grab alike.
    covered() {
        local a b
        workspace_grab "$grabs/covered.png" || return 1
        read -r a _ < <("$png_sums" --region 0,0,640,480 "$grabs/covered.png")
        read -r b _ < <("$png_sums" --region 640,0,640,480 "$grabs/covered.png")
        [ "$a" = "$b" ]
    }
    wait_for covered
}
uncover() {
    local pid
    for pid in "${cover_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    cover_pids=()
}
# The frames drawn so far, by the rate lines (each view's last count; the
# clock counts the frames of all views).
frames_drawn() {
    sed -nE 's/^shellwave wallpaper: view ([0-9]+) .*, ([0-9]+) frames$/\1 \2/p' "$work/plasma.log" |
        awk '{last[$1] = $2} END {for (v in last) sum += last[v]; print sum + 0}'
}
# The clock just before the cover, told from a grab matched afterwards.
workspace_grab "$grabs/before.png" 640,0,640,480 && cp "$grabs/before.png" "$shots/plasma-before-cover.png"
before_count=$(frames_drawn)
if cover; then
    pass "both screens covered by full-screen windows"
else
    fail "the full-screen windows did not cover the workspace"
fi
sleep 1
covered_at=$(frames_drawn)
sleep 4
[ "$(frames_drawn)" = "$covered_at" ]
expect "covered for 4 s: no frame drawn (the views' counts stay at $covered_at in all)"
uncover
before=$("$frame_match" "$shots/plasma-before-cover.png" "$ref" 0 $LAST | cut -d' ' -f1)
# The frame shown before the cover stays until the next one comes; then the
# clock has gone on by the frames drawn since the grab before the cover (by
# the counts, which lag by up to a second of a view's frames), not by the
# time the cover lasted.
moved_on() { shows_frame "$shots/plasma-uncovered.png" 1 && [ "$clock" -gt "$before" ]; }
if LIMIT=10 wait_for moved_on; then
    drawn=$(( $(frames_drawn) - before_count ))
    [ "$clock" -le $((before + drawn + 12)) ]
    expect "uncovered: frame $clock, on from frame $before before the cover, $drawn frames drawn since"
else
    fail "uncovered: no frame after frame $before before the cover (nearest: $match)"
fi

# --- Processor use, uncapped, visible and covered. ---
choose 0 >/dev/null
sleep 2
visible=$(cpu_percent "$plasma_pid" 3)
cover
sleep 1
hidden=$(cpu_percent "$plasma_pid" 3)
uncover
if awk -v v="$visible" -v h="$hidden" 'BEGIN {exit !(v > 20 && h <= v / 20)}'; then
    pass "plasmashell's processor use: $visible % of a core visible, $hidden % covered"
else
    fail "plasmashell's processor use: $visible % of a core visible, $hidden % covered (at most a twentieth wanted)"
fi

# --- A data file missing: Plasma's fallback, one line, plasmashell goes on. ---
stop_plasma
mv "$prefix/share/shellwave/kar1.3d" "$work/kar1.3d"
start_plasma "${plasma_env[@]}" || exit 1
said() { grep -v ' frames a second, ' "$work/plasma.log" | grep -c '^shellwave wallpaper: '; }
wait_for said
sleep 2
lines=$(grep -v ' frames a second, ' "$work/plasma.log" | grep '^shellwave wallpaper: ')
[ "$(said)" = 1 ] && echo "$lines" | grep -q "cannot open kar1.3d: No such file or directory (in $prefix/share/shellwave)"
expect "one line in plasmashell's log: '$lines'"
workspace_grab "$grabs/missing.png" 640,0,640,480 && cp "$grabs/missing.png" "$shots/plasma-missing.png"
read -r _ _ lit _ < <("$png_sums" "$shots/plasma-missing.png")
[ "$lit" = 0 ]
expect "the second screen shows Plasma's fallback for a failed wallpaper: black ($lit pixels lit)"
workspace_grab "$grabs/missing-first.png" 0,0,640,480 && cp "$grabs/missing-first.png" "$shots/plasma-missing-first.png"
read -r _ _ lit _ < <("$png_sums" --region "$panel" "$shots/plasma-missing-first.png")
running "$plasma_pid" && plasma_answers && [ "$lit" -gt 0 ]
expect "plasmashell runs on, answers its scripting and shows its panel ($lit pixels lit there)"
mv "$work/kar1.3d" "$prefix/share/shellwave/kar1.3d"

# --- The plugin removed (its package and its module): Plasma's own line and
# fallback, and plasmashell goes on. ---
stop_plasma
rm -rf "$prefix/share/plasma/wallpapers/org.shellwave.wallpaper" "$qml/org/shellwave"
start_plasma "${plasma_env[@]}" || exit 1
plasma_said() { grep -q 'Error loading the wallpaper' "$work/plasma.log"; }
wait_for plasma_said
said=$?
line=$(grep -m1 'Error loading the wallpaper' "$work/plasma.log")
(exit $said)
expect "the plugin removed: Plasma says '$line'"
sleep 1
workspace_grab "$grabs/removed.png" 640,0,640,480 && cp "$grabs/removed.png" "$shots/plasma-removed.png"
read -r _ _ lit _ < <("$png_sums" "$shots/plasma-removed.png")
running "$plasma_pid" && plasma_answers && [ "$lit" = 0 ] && ! grep -q '^shellwave wallpaper: ' "$work/plasma.log"
expect "... shows its fallback (black, $lit pixels lit), runs on and answers its scripting"
finish
