#!/bin/bash
# The live wallpaper through the installed GNOME Shell extension (its 43
# form, from an install tree of this build, found by the shell as a system
# extension), under a headless GNOME Shell 43 with two monitors of
# different sizes, the extension enabled at login:
# - both monitors show the animation (each grab shellwave-render's frame at
#   that monitor's size) with no other window open; the renderer's windows
#   are in no window list (Alt-Tab, the overview, the dash's running apps),
#   never keep the focus, and an ordinary window opened is above them;
# - with a full-screen window on each monitor, in the lock screen's session
#   mode and with the screens off nothing is drawn: the renderer's
#   processor use falls to a few per cent of what it is while visible, and
#   the animation goes on from the next clock value after;
# - the settings are followed at once: a frame-rate cap, which monitors;
# - the preferences window opens;
# - the renderer killed: one line in the journal and a new renderer, three
#   times at most; a monitor removed: its surface released, the other goes
#   on; the shell restarted: the old renderer gone, a new one draws;
# - turning the extension off ends the renderer and gives GNOME its
#   background back;
# - a missing data file: one line in the journal, no renderer left running.
#   wallpaper.sh BUILD_DIR PNG_SUMS RENDER SHOTS_DIR
set -u
build=$1 png_sums=$2 render=$3 shots=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
data=$build/data

uuid=shellwave-wallpaper@shellwave
schema=org.gnome.shell.extensions.shellwave
LAST=499
references $LAST 320x240 256x192 &
references_pid=$!

# The install tree, and the shell looking for system extensions in it.
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
    fail "cmake --install: $(tail -n 5 "$work/install.log")"
    finish
}
chmod -R a+rX "$prefix"
extension_dir=$prefix/share/gnome-shell/extensions/$uuid
gnome_data_dirs=$prefix/share:/usr/share
session_env+=(XDG_DATA_DIRS="$gnome_data_dirs")
ext_settings() { as_user gsettings --schemadir "$extension_dir/schemas" "$@"; }
gnome_extensions=$uuid
# A cap from the start keeps the clock within the reference frames.
echo "--schemadir $extension_dir/schemas set $schema max-fps 5" >"$work/settings"
wait "$references_pid" || exit 1
start_gnome 320x240 256x192 || exit 1
below_panel 0 || exit 1

# The shell's renderer: the one child of gnome-shell running
# shellwave-wayland (the launcher execs it).
shell_pid() { pgrep -P "$compositor_pid" -x gnome-shell; }
renderers() { local s; s=$(shell_pid) && pgrep -P "$s" -x shellwave-wayla; }
renderer=""
one_renderer() { renderer=$(renderers) && [ "$(echo "$renderer" | wc -l)" = 1 ]; }
no_renderer() { [ -z "$(renderers)" ]; }
# Our lines in the shell's journal (its log) from line $1 on; log_mark: the
# next line's number.
our_lines() { tail -n +"$1" "$work/shell.log" | grep -a 'shellwave'; }
log_mark() { echo $(( $(wc -l <"$work/shell.log") + 1 )); }
# The renderer's windows, by title.
WINDOWS='global.get_window_actors().map(a => a.meta_window).filter(w => (w.get_title() ?? "").startsWith("shellwave-wallpaper "))'

if wait_for one_renderer; then
    pass "the extension started one renderer ($renderer)"
else
    fail "no renderer (journal: $(our_lines 1 | head -c 600))"
fi
animated wallpaper-0 0 320x240 4
animated wallpaper-1 1 256x192 4

# --- No window list has the renderer's windows, and they never keep the focus. ---
[ "$(gnome_eval "$WINDOWS.length")" = 2 ]
expect "two windows of the renderer, one a monitor"
gnome_eval "$WINDOWS.length === 2 && $WINDOWS.every(w => w.skip_taskbar && !w.has_focus() && !w.get_compositor_private().visible)" | grep -qx true
expect "they are kept from the taskbar and pager, hidden, not focused"
lists=$(gnome_eval "JSON.stringify([
    global.display.get_tab_list(imports.gi.Meta.TabList.NORMAL, null).map(w => w.get_title()),
    imports.gi.Shell.AppSystem.get_default().get_running().flatMap(a => a.get_windows()).map(w => w.get_title())])")
[ "$(gnome_eval "$WINDOWS.length")" = 2 ] && [[ $lists != *shellwave-wallpaper* ]]
expect "neither Alt-Tab's list nor the dash's running apps name them ($lists)"
gnome_eval 'Main.overview.show()' >/dev/null
overview_shown() { eval_is 'Main.overview.visible' true; }
wait_for overview_shown
in_overview=$(gnome_eval '(function walk(a) { return (a.constructor.name === "WindowPreview" ? [a.metaWindow.get_title()] : []).concat(...a.get_children().map(walk)); })(Main.overview._overview).join(",")')
[ "$(gnome_eval "$WINDOWS.length")" = 2 ] && [[ $in_overview != *shellwave-wallpaper* ]]
expect "the overview's window previews do not show them ($in_overview)"
gnome_eval 'Main.overview.hide()' >/dev/null
overview_hidden() { eval_is 'Main.overview.visible' false; }
wait_for overview_hidden

# --- Nothing drawn while no background can be seen: full-screen windows
# on both monitors, the lock screen's session mode (what the screen shield
# pushes when it locks; the bare shell here has no screen shield of its
# own), the screens off (mutter's power saving, as GNOME's power settings
# ask it over the bus).  The processor use in each is measured beside the
# visible one, and the animation goes on from the next clock value. ---
# cpu_ticks: the renderer's processor time over 3 s, in clock ticks.
cpu_ticks() {
    local before
    before=$(ticks "$renderer")
    sleep 3
    echo $(( $(ticks "$renderer") - before ))
}
# quiet NAME TICKS: TICKS at most 5 % of the visible ones.
quiet() {
    if [ "$visible_ticks" -gt 0 ] && [ $(($2 * 100)) -le $((visible_ticks * 5)) ]; then
        pass "$1: the renderer's processor use $2 ticks in 3 s, $visible_ticks while visible"
    else
        fail "$1: the renderer's processor use $2 ticks in 3 s, $visible_ticks while visible (over 5 %)"
    fi
}
visible_ticks=$(cpu_ticks)
frame_grab 0 320x240 "$shots/wallpaper-before-cover.png"
before_cover=$frame
flower0="" flower1=""
start_client flower0 "$work/flower0.out" "$work/flower0.err" weston-flower
start_client flower1 "$work/flower1.out" "$work/flower1.err" weston-flower
FLOWERS='global.get_window_actors().map(a => a.meta_window).filter(w => w.get_wm_class() === "org.freedesktop.weston.flower")'
two_flowers() { [ "$(gnome_eval "$FLOWERS.length")" = 2 ]; }
wait_for two_flowers
gnome_eval 'global.display.focus_window?.get_wm_class()' | grep -qx org.freedesktop.weston.flower
expect "an ordinary window opened takes the focus, not the renderer"
gnome_eval "$FLOWERS.forEach((w, i) => { w.move_to_monitor(i); w.make_fullscreen(); })" >/dev/null
covered() { [ "$(gnome_eval "$FLOWERS.filter(w => w.is_fullscreen()).map(w => w.get_monitor()).sort().join()")" = 0,1 ]; }
wait_for covered
expect "a full-screen window on each monitor"
sleep 1
quiet "full-screen windows on both monitors" "$(cpu_ticks)"
# Each monitor on its own: the window on monitor 1 says it is maximized but
# keeps its small size, so the background around it still shows and goes
# on, while monitor 0's stays paused.
gnome_eval "(w => { w.unmake_fullscreen(); w.maximize(imports.gi.Meta.MaximizeFlags.BOTH); })($FLOWERS.find(w => w.get_monitor() === 1))" >/dev/null
small_maximized() { [ "$(gnome_eval "$FLOWERS.filter(w => w.get_maximized() === 3 && !w.is_fullscreen()).length")" = 1 ]; }
changing() {
    grab 1 "$grabs/changing.png" || return 1
    local first=$grab_sum
    sleep 0.5
    grab 1 "$grabs/changing.png" && [ "$grab_sum" != "$first" ]
}
wait_for small_maximized && wait_for changing
expect "monitor 0 under a full-screen window, monitor 1 under a small maximized one: monitor 1's background goes on"
gnome_eval "$FLOWERS.forEach(w => { w.unmake_fullscreen(); w.unmaximize(imports.gi.Meta.MaximizeFlags.BOTH); })" >/dev/null
uncovered() { [ "$(gnome_eval "$FLOWERS.filter(w => w.is_fullscreen()).length")" = 0 ]; }
wait_for uncovered
# Minimized, so that both backgrounds show again in full.
gnome_eval "$FLOWERS.forEach(w => w.minimize())" >/dev/null
kill "$flower0" "$flower1"
wait "$flower0" "$flower1" 2>/dev/null

gnome_eval "Main.sessionMode.pushMode('unlock-dialog')" >/dev/null
sleep 1
quiet "the lock screen's session mode" "$(cpu_ticks)"
gnome_eval "Main.sessionMode.popMode('unlock-dialog')" >/dev/null

power_save() {
    gnome_call org.gnome.Mutter.DisplayConfig /org/gnome/Mutter/DisplayConfig \
        org.freedesktop.DBus.Properties.Set org.gnome.Mutter.DisplayConfig PowerSaveMode "<$1>" >/dev/null
}
power_save 3
sleep 1
quiet "the screens off" "$(cpu_ticks)"
power_save 0

if wait_for frame_grab 0 320x240 "$shots/wallpaper-after-cover.png" && [ "$frame" -gt "$before_cover" ] &&
    one_renderer; then
    pass "seen again: the same renderer goes on (clock $before_cover before, $frame after)"
else
    fail "seen again: no later frame on monitor 0 (clock $before_cover before, ${frame:-none} after)"
fi

# --- The settings, followed at once. ---
ext_settings set $schema monitors "['Meta-1']"
one_window() { [ "$(gnome_eval "$WINDOWS.length")" = 1 ]; }
background_only() { grab 0 "$grabs/background.png" && [ -z "$(frame_of "$grabs/background.png" 320x240)" ]; }
if wait_for one_window && wait_for background_only && shows 1 256x192; then
    pass "monitors ['Meta-1']: monitor 0 shows GNOME's background, monitor 1 the animation"
else
    fail "monitors ['Meta-1']: $(gnome_eval "$WINDOWS.length") windows, monitor 1 ${frame:+frame $frame}"
fi
ext_settings set $schema monitors "[]"
two_windows() { [ "$(gnome_eval "$WINDOWS.length")" = 2 ]; }
wait_for two_windows && wait_for shows 0 320x240
expect "monitors [] again: both monitors"
ext_settings set $schema max-fps 1
sleep 1
frame_grab 1 256x192 "$grabs/cap.png"
first=$frame
sleep 3
frame_grab 1 256x192 "$grabs/cap.png"
# One clock for both surfaces: at most 2 frames a second between them.
if [ -n "$first" ] && [ -n "$frame" ] && [ $((frame - first)) -le 9 ]; then
    pass "max-fps 1: the clock went from $first to $frame in 3 s"
else
    fail "max-fps 1: the clock went from ${first:-none} to ${frame:-none} in 3 s"
fi
ext_settings set $schema max-fps 5

# --- The preferences window opens. ---
as_user timeout 10 gnome-extensions prefs "$uuid" >/dev/null 2>&1
prefs_shown() { [ "$(gnome_eval 'global.get_window_actors().filter(a => a.meta_window.get_wm_class() === "org.gnome.Shell.Extensions").length')" -ge 1 ]; }
if wait_for prefs_shown; then
    sleep 1
    grab 0 "$shots/wallpaper-preferences.png"
    pass "the preferences window opened"
    gnome_eval 'global.get_window_actors().filter(a => a.meta_window.get_wm_class() === "org.gnome.Shell.Extensions").forEach(a => a.meta_window.delete(global.get_current_time()))' >/dev/null
else
    fail "no preferences window (journal: $(tail -n 5 "$work/shell.log"))"
fi

# --- The renderer killed: one line, and a new one. ---
mark=$(log_mark)
old=$renderer
kill -KILL "$old"
new_renderer() { one_renderer && [ "$renderer" != "$old" ]; }
if wait_for new_renderer && wait_for shows 0 320x240 && wait_for shows 1 256x192; then
    pass "the renderer killed: a new one ($renderer) draws on both monitors"
else
    fail "the renderer killed: no new renderer drawing (journal: $(our_lines "$mark" | head -c 600))"
fi
lines=$(our_lines "$mark")
[ "$(echo "$lines" | wc -l)" = 1 ] && [[ $lines == *"killed by signal 9"*"starting it again (1 of 3)"* ]]
expect "the renderer killed: one line in the journal: $lines"

# --- A monitor removed: its surface released, the other goes on. ---
mark=$(log_mark)
set_monitors 320x240
wait_for one_window && animated wallpaper-after-removal 0 320x240 3
expect "monitor 1 removed: one window left, monitor 0 animated"
set_monitors 320x240 256x192
wait_for two_windows && wait_for shows 1 256x192
expect "monitor 1 back: covered again"
lines=$(our_lines "$mark")
[ -n "$lines" ] && [ "$(echo "$lines" | wc -l)" = 1 ] && [[ $lines == *"monitor 1 is gone"* ]]
expect "the monitor removed: one line in the journal: $lines"

# --- The shell restarted: the old renderer gone, a new one draws. ---
old=$renderer
restart_gnome || fail "the shell did not come back"
old_gone() { ! running "$old" && ! [ -d "/proc/$old" ]; }
if wait_for old_gone && wait_for one_renderer && wait_for shows 0 320x240; then
    pass "the shell restarted: the old renderer ($old) ended, a new one ($renderer) draws"
else
    fail "the shell restarted: old renderer $old $(old_gone && echo gone || echo "still there"), renderers now: $(renderers | tr '\n' ' ')"
fi

# --- Turned off: the renderer ends, GNOME's background is back. ---
old=$renderer
as_user timeout 10 gnome-extensions disable "$uuid"
if wait_for old_gone && wait_for no_renderer && wait_for background_only; then
    pass "the extension turned off: the renderer ended and GNOME's background is back"
else
    fail "the extension turned off: renderers $(renderers | tr '\n' ' '), monitor 0 ${grab_sum:-not grabbed}"
fi
grab 1 "$shots/wallpaper-turned-off.png"

# --- The installed launcher on GNOME: --wallpaper says how to turn the
# extension on; --saver and --idle run. ---
launcher=$prefix/bin/shellwave
as_user timeout 20 "$launcher" --wallpaper >"$work/launcher.out" 2>"$work/launcher.err"
status=$?
line=$(cat "$work/launcher.err")
[ "$status" = 1 ] && [ "$(wc -l <"$work/launcher.err")" = 1 ] &&
    [[ $line == *"gnome-extensions enable $uuid"* ]]
expect "shellwave --wallpaper on GNOME: status $status, '$line'"
launched=""
start_client launched "$work/launched.out" "$work/launched.err" "$launcher" --saver --max-fps 5
wait_for shows 1 256x192 && kill -TERM "$launched" && ended_within "$launched" 1 && [ "$end_status" = 0 ]
expect "shellwave --saver on GNOME: the saver's frames on monitor 1, then SIGTERM: status ${end_status:-none}"
start_client launched "$work/launched.out" "$work/launched.err" "$launcher" --idle 1 --max-fps 5
saver_gone() { ! shows 1 256x192; }
wait_for shows 1 256x192 && press 0x61 && wait_for saver_gone && running "$launched"
expect "shellwave --idle 1 on GNOME: the saver after the timeout, a key ends it, the daemon stays"
kill -TERM "$launched"
ended_within "$launched" 1

# --- Turned on again, the renderer killed four times: three new ones, then
# none, each time one line; GNOME's background is back. ---
mark=$(log_mark)
as_user timeout 10 gnome-extensions enable "$uuid"
for round in 1 2 3 4; do
    if ! wait_for one_renderer || ! wait_for shows 1 256x192; then
        fail "killed $((round - 1)) times: no renderer drawing (journal: $(our_lines "$mark" | head -c 600))"
        break
    fi
    old=$renderer
    kill -KILL "$old"
    wait_for old_gone
done
wait_for no_renderer && wait_for background_only
expect "killed four times: no renderer is left and GNOME's background is back"
lines=$(our_lines "$mark")
last=$(echo "$lines" | tail -n 1)
[ "$(echo "$lines" | wc -l)" = 4 ] && [[ $lines == *"(3 of 3)"* ]] &&
    [[ $last == *"killed by signal 9, 4 times; GNOME's own background is back" ]]
expect "killed four times: four lines, the last: $last"
as_user timeout 10 gnome-extensions disable "$uuid"

# --- A missing data file: one line in the journal, nothing left running. ---
mv "$prefix/share/shellwave/kar1.3d" "$work/kar1.3d.away"
mark=$(log_mark)
as_user timeout 10 gnome-extensions enable "$uuid"
said() { [ -n "$(our_lines "$mark")" ]; }
wait_for said
sleep 1
lines=$(our_lines "$mark")
[ "$(echo "$lines" | wc -l)" = 1 ] && [[ $lines == *"before it showed anything"*kar1.3d* ]] && no_renderer
expect "without kar1.3d: one line, no renderer: $lines"
mv "$work/kar1.3d.away" "$prefix/share/shellwave/kar1.3d"
finish
