# Sourced by the GNOME end-to-end scripts (bash): a private headless GNOME
# Shell with virtual monitors, run by an unprivileged user, its screenshots,
# its window state, keys and pointer through mutter's remote desktop, and
# its idle time.  Sources ../wayland/lib.sh (the session user, start_client,
# as_user, the reference frames and their comparison, ended_within, ...),
# whose grab is replaced here by a screenshot of one monitor, so shows,
# frame_grab and animated take a monitor's index (0, 1, ...) for an output.
#   needs: what ../wayland/lib.sh needs ($png_sums, $render, $shots)
#
#   start_gnome SIZE...        the shell with one virtual monitor per size
#                              (0, 1, ... side by side); $gnome_extensions
#                              (UUIDs) enabled besides the tests' own, and
#                              the settings of $work/settings made first
#                              (one gsettings command's words a line);
#                              $gnome_data_dirs the session's XDG_DATA_DIRS
#                              (where the shell finds system extensions)
#   set_monitors SIZE...       the monitors Meta-0.. at those sizes, the
#                              others off
#   restart_gnome              the shell stopped and started again
#   gnome_eval JS              prints what JS evaluates to in the shell
#                              (JSON, strings unquoted); false if refused
#   press KEYSYM...            keys typed (hex keysyms: 0xff1b is Escape)
#   move DX DY / click         the pointer moved, its left button clicked
#   idle_ms                    mutter's idle time in milliseconds
#   grab MONITOR FILE          a screenshot of one monitor into FILE
#   monitor_size MONITOR       its size, WxH
#   windows JS_FILTER          how many window actors' meta windows pass
#                              the filter (a JS function of w)

# The shell's session needs a mount namespace of its own: root only.
if [ "$(id -u)" != 0 ]; then
    echo "skipped: the GNOME session of these tests needs root (a mount namespace of its own)"
    exit 77
fi
. "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../wayland/lib.sh"
gnome_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

gnome_sizes=()
gnome_extensions=${gnome_extensions:-}
extensions_dir=$home/.local/share/gnome-shell/extensions

# gnome_call DEST PATH METHOD ARGS...: one D-Bus method call on the session bus.
gnome_call() {
    local dest=$1 path=$2 method=$3
    shift 3
    as_user timeout 10 gdbus call --session --dest "$dest" --object-path "$path" --method "$method" "$@"
}

# gnome_eval JS: Eval's answer is (true, 'JSON') or (false, 'error'); the
# JSON of a string loses its quotes here.
gnome_eval() {
    local reply
    reply=$(gnome_call org.gnome.Shell /org/gnome/Shell org.gnome.Shell.Eval "$1" 2>/dev/null) || return 1
    [[ $reply == "(true, '"* ]] || return 1
    reply=${reply#"(true, '"}
    reply=${reply%"')"}
    reply=${reply#\"}
    reply=${reply%\"}
    printf '%s\n' "$reply"
}
# eval_is JS VALUE: JS evaluates to VALUE.
eval_is() { [ "$(gnome_eval "$1")" = "$2" ]; }

# The shell's log, kept beside the grabs when the script ends.
keep_shell_log() { [ -f "$work/shell.log" ] && cp "$work/shell.log" "$shots/$(basename "$0" .sh)-shell.log"; }
trap 'keep_shell_log; stop_all' EXIT

# start_gnome SIZE...: see session.sh.  Waits until the shell is up in
# unsafe mode with the overview hidden and every monitor of its size, then
# starts the input helper and types one Shift, since mutter makes its
# virtual keyboard at the first key and a client that binds the seat before
# that has no keyboard.
monitor_rects=()
start_gnome() {
    local uuid size i
    gnome_sizes=("$@")
    mkdir -p "$extensions_dir"
    cp -r "$gnome_dir/unsafe@tests.shellwave" "$extensions_dir/"
    [ "$(id -u)" = 0 ] && chown -R "$test_user:" "$home"
    local ids=()
    [ "$(id -u)" = 0 ] && ids=(session_uid="$(id -u "$test_user")" session_gid="$(id -g "$test_user")")
    [ -n "${gnome_data_dirs:-}" ] && ids+=(XDG_DATA_DIRS="$gnome_data_dirs")
    (exec env "${ids[@]}" extensions="$gnome_extensions" unshare -m bash "$gnome_dir/session.sh" "$work" "$@" \
        2>>"$work/session.err") &
    compositor_pid=$!
    compositor_pids+=("$!")
    # What a GNOME session's clients have in their environment.
    session_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" WAYLAND_DISPLAY=gnome-test
        XDG_CURRENT_DESKTOP=GNOME)
    gnome_ready || return 1
    start_input
}
gnome_ready() {
    local i
    if ! wait_for eval_is 'global.context.unsafe_mode' true || ! wait_for socket_ready gnome-test; then
        echo "gnome-shell did not start:" >&2
        tail -n 30 "$work/shell.log" "$work/session.err" >&2
        return 1
    fi
    # The shell shows the overview once its start-up is complete.
    started_up() { eval_is 'Main.layoutManager._startingUp' false; }
    overview_hidden() { gnome_eval 'Main.overview.hide()' >/dev/null && eval_is 'Main.overview.visible' false; }
    if ! wait_for started_up || ! wait_for overview_hidden; then
        echo "gnome-shell: still starting, or the overview stays" >&2
        return 1
    fi
    wait_for monitors_are "${gnome_sizes[@]}" || {
        echo "gnome-shell: the monitors are ${monitor_rects[*]}, not ${gnome_sizes[*]}" >&2
        return 1
    }
}
# monitors_are SIZE...: the shell has those monitors, of those sizes, in
# that order; their rectangles ("X Y W H") in $monitor_rects.
monitors_are() {
    local i
    monitor_rects=()
    [ "$(gnome_eval 'global.display.get_n_monitors()')" = $# ] || return 1
    for ((i = 0; i < $#; i++)); do
        monitor_rects+=("$(gnome_eval "(g => [g.x, g.y, g.width, g.height].join(' '))(global.display.get_monitor_geometry($i))")")
    done
    for ((i = 0; i < $#; i++)); do
        [ "$(monitor_size "$i")" = "${gnome_sizes[$i]}" ] || return 1
    done
}
monitor_size() { local r=(${monitor_rects[$1]}); echo "${r[2]}x${r[3]}"; }

# set_monitors SIZE...: mutter's virtual monitors Meta-0, Meta-1, ... on at
# those sizes (the sizes they were made with), side by side, and the others
# off, through org.gnome.Mutter.DisplayConfig; waits until the shell has
# them.  Fewer sizes than at the start: the last monitors are removed.
set_monitors() {
    local serial config="" x=0 n=0 size primary=true
    serial=$(gnome_call org.gnome.Mutter.DisplayConfig /org/gnome/Mutter/DisplayConfig \
        org.gnome.Mutter.DisplayConfig.GetCurrentState | sed -nE 's/^\(uint32 ([0-9]+),.*/\1/p')
    for size in "$@"; do
        config="$config${config:+, }($x, 0, 1.0, uint32 0, $primary, [('Meta-$n', '$size@60.000', @a{sv} {})])"
        x=$((x + ${size%x*}))
        n=$((n + 1))
        primary=false
    done
    gnome_call org.gnome.Mutter.DisplayConfig /org/gnome/Mutter/DisplayConfig \
        org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig "$serial" 1 "[$config]" "@a{sv} {}" >/dev/null ||
        return 1
    gnome_sizes=("$@")
    wait_for monitors_are "$@"
}

# restart_gnome: the session restarts the shell (session.sh, SIGUSR1); the
# input helper's remote desktop session ends with the old shell, so a new
# one is started.
restart_gnome() {
    stop_input
    kill -USR1 "$compositor_pid"
    gone() { ! eval_is 'global.context.unsafe_mode' true; }
    wait_for gone
    gnome_ready && start_input
}

# --- Input ---
input_pid="" input_fd="" input_sent=0
start_input() {
    rm -f "$work/input.fifo"
    mkfifo -m 0666 "$work/input.fifo"
    : >"$work/input.out"
    start_client input_pid "$work/input.out" "$work/input.err" bash -c 'exec gjs "$0" <"$1"' \
        "$gnome_dir/input.js" "$work/input.fifo"
    exec {input_fd}>"$work/input.fifo"
    input_sent=0
    input_ready() { grep -qx ready "$work/input.out"; }
    if ! wait_for input_ready; then
        echo "input.js: no remote desktop session: $(head -c 600 "$work/input.err")" >&2
        return 1
    fi
    press 0xffe1
}
stop_input() {
    [ -n "$input_fd" ] && exec {input_fd}>&-
    input_fd=""
    [ -n "$input_pid" ] && ended_within "$input_pid" 5
}
# input COMMAND: one command to input.js, waited for until it has sent it.
input() {
    echo "$*" >&"$input_fd"
    input_sent=$((input_sent + 1))
    sent() { grep -qx "done $input_sent" "$work/input.out"; }
    wait_for sent
}
press() { local k; for k in "$@"; do input key "$k" || return 1; done; }
move() { input motion "$1" "$2"; }
click() { input button; }

idle_ms() {
    local reply
    reply=$(gnome_call org.gnome.Mutter.IdleMonitor /org/gnome/Mutter/IdleMonitor/Core \
        org.gnome.Mutter.IdleMonitor.GetIdletime) || return 1
    reply=${reply#"(uint64 "}
    echo "${reply%",)"}"
}

# --- Pictures ---

# below_panel MONITOR: from now on a picture of that monitor's size is
# compared with the reference frames below the top bar only (the part of
# the monitor a wallpaper shows), in the frames' sums and in frame_of.
declare -A frame_region=()
below_panel() {
    local size panel r
    size=$(monitor_size "$1")
    panel=$(gnome_eval 'Main.panel.height') || return 1
    r=(${monitor_rects[$1]})
    frame_region[$size]="0,$panel,${r[2]},$((r[3] - panel))"
    reference_sums "$size" "$work/ref/$size.region.sums" --region "${frame_region[$size]}"
}
# frame_of FILE SIZE: as ../wayland/lib.sh's, over the region below_panel
# set for SIZE.
frame_of() {
    local sum size region=${frame_region[$2]:-}
    [ -n "$region" ] || { read -r sum size _ < <("$png_sums" "$1"); }
    [ -z "$region" ] || read -r sum size _ < <("$png_sums" --region "$region" "$1")
    [ "$size" = "$2" ] || return 0
    frame_clock "$sum" "${3:-$work/ref/$2${region:+.region}.sums}"
}

# grab MONITOR FILE: the shell's screenshot of that monitor's rectangle;
# sets grab_sum, grab_size and grab_lit as ../wayland/lib.sh's does.
grab() {
    local r=(${monitor_rects[$1]})
    grab_sum="" grab_size="" grab_lit=""
    rm -f "$grabs/grab.png"
    gnome_call org.gnome.Shell.Screenshot /org/gnome/Shell/Screenshot org.gnome.Shell.Screenshot.ScreenshotArea \
        "${r[0]}" "${r[1]}" "${r[2]}" "${r[3]}" false "$grabs/grab.png" >/dev/null 2>&1 || return 1
    [ -s "$grabs/grab.png" ] || return 1
    cp "$grabs/grab.png" "$2"
    read -r grab_sum grab_size grab_lit _ < <("$png_sums" "$2")
}

# --- Windows ---

# windows FILTER: how many windows (of the window actors) pass FILTER, a JS
# function of the meta window w, e.g. 'w => w.is_fullscreen()'.
windows() { gnome_eval "global.get_window_actors().map(a => a.meta_window).filter($1).length"; }
