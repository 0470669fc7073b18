# Sourced by the Wayland end-to-end scripts (bash): private headless
# compositors (sway, weston) run by an unprivileged user, the clients run as
# that user in the compositor's session, grabs of single outputs and their
# comparison with shellwave-render's reference frames.  Sources the shared
# ../e2e/lib.sh (pass, fail, expect, finish, wait_for, running,
# ended_within, frame_sums, frame_clock) and makes a fresh work folder $work, removed on exit together
# with every process started here.
#   needs: png_sums in $png_sums, shellwave-render in $render (for reference
#   frames), the folder for the grabs kept afterwards in $shots (made here)
#
#   start_sway SIZE...          sway with outputs HEADLESS-1.. of those sizes
#   add_output                  one more output, of the next size in
#                               $spare_sizes (its name in $added_output)
#   start_weston SIZE           weston with one output of that size
#   start_client VAR OUT ERR CMD...
#                               CMD in the session, in the background, in
#                               the folder $client_dir (default $work), its
#                               pid in VAR (stopped on exit)
#   as_user CMD...              CMD in the session, in the foreground
#   press WTYPE_ARGS...         sway: keys typed through wtype
#   grab OUTPUT FILE            sway: one output into FILE (grim)
#   references LAST SIZE...     reference frames 0..LAST at each SIZE
#   shows OUTPUT SIZE           sway: a grab of OUTPUT is a reference frame
#   frame_of FILE SIZE [SUMS]   the clock value whose reference frame FILE
#                               is (from SUMS, default SIZE's), or nothing
#   animated NAME OUTPUT SIZE   grabs of OUTPUT are reference frames, their
#                               clock values never go back and do advance
#   seconds_since TIME          seconds since TIME (an $EPOCHREALTIME)
#   ends_at_once NAME LINE CMD...
#                               CMD in the session ends within 3 s, status
#                               0, LINE alone on stderr

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Every wait is bounded, by 20 s unless $LIMIT says otherwise: what is
# awaited here takes well under a second, and a script with failures must
# still end within its CTest time limit.
wayland_limit=${LIMIT:-20}
. "$lib_dir/../e2e/lib.sh"
LIMIT=$wayland_limit

# The scripts' paths as absolute ones: clients run in other folders.
for name in shellwave wayland data png_sums render shots pointer build fake; do
    [ -n "${!name:-}" ] && printf -v "$name" '%s' "$(realpath -m "${!name}")"
done
# The folder the scripts leave their grabs in for a look afterwards.
mkdir -p "$shots"

work=$(mktemp -d "${TMPDIR:-/tmp}/shellwave-wayland.XXXXXX")
chmod 0755 "$work"
home=$work/home runtime=$work/runtime grabs=$work/grabs
mkdir -p "$home" "$grabs" "$work/ref"
mkdir -m 0700 "$runtime"

# Compositors must not run as root: as root the session belongs to nobody
# (or $SHELLWAVE_TEST_USER), and every client, grab and key press runs as
# that user too; otherwise as the calling user.
session_user=()
if [ "$(id -u)" = 0 ]; then
    test_user=${SHELLWAVE_TEST_USER:-nobody}
    session_user=(setpriv --reuid="$(id -u "$test_user")" --regid="$(id -g "$test_user")" --clear-groups --)
    chown "$test_user:" "$home" "$runtime" "$grabs"
fi

# The session's whole environment: nothing of the caller's (no DISPLAY, no
# WAYLAND_DISPLAY of a desktop, no SHELLWAVE_PLATFORM) except the sanitizers'
# settings of a sanitizer build.
session_env=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8)
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!name:-}" ] && session_env+=("$name=${!name}")
done
as_user() { "${session_user[@]}" env -i "${session_env[@]}" "$@"; }

# Processes to stop on exit: compositors last, so that clients see their
# own signal rather than the compositor going away.
client_pids=() compositor_pids=()
start_client() {
    local var=$1 out=$2 err=$3
    shift 3
    (cd "${client_dir:-$work}" && exec "${session_user[@]}" env -i "${session_env[@]}" "$@" >"$out" 2>"$err") &
    printf -v "$var" '%s' "$!"
    client_pids+=("$!")
}
stop_all() {
    # Only children not yet collected: a pid already waited for may belong
    # to another process by now.
    local pid live
    live=" $(jobs -p | tr '\n' ' ') "
    for pid in "${client_pids[@]}" "${compositor_pids[@]}"; do
        [[ $live == *" $pid "* ]] && kill "$pid" 2>/dev/null
    done
    for pid in "${client_pids[@]}" "${compositor_pids[@]}"; do
        [[ $live == *" $pid "* ]] && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap stop_all EXIT
# Ended by a signal (a CTest time limit, Ctrl-C), still clean up.
trap 'exit 143' TERM HUP
trap 'exit 130' INT

# --- Compositors ---

compositor_pid=""
socket_ready() { [ -S "$runtime/$1" ]; }

# start_sway SIZE...: headless sway, pixman renderer, no input devices, with
# a configuration of its own: no bar, no wallpaper, no borders, outputs
# HEADLESS-1.. of the sizes given side by side (HEADLESS-1 is the one the
# backend makes; the rest are created here), then those of $spare_sizes for
# the outputs add_output makes later.  Sets WAYLAND_DISPLAY and SWAYSOCK in
# the session.
spare_sizes=${spare_sizes:-}
sway_sizes=() sway_outputs=0
start_sway() {
    local size n=0 x=0
    sway_sizes=("$@" $spare_sizes)
    {
        echo "xwayland disable"
        echo "default_border none"
        echo "default_floating_border none"
        echo "focus_follows_mouse no"
        for size in "${sway_sizes[@]}"; do
            n=$((n + 1))
            echo "output HEADLESS-$n mode $size position $x 0"
            x=$((x + ${size%x*}))
        done
    } >"$home/sway.config"
    chmod 0644 "$home/sway.config"
    (exec "${session_user[@]}" env -i "${session_env[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 sway -c "$home/sway.config" >"$work/sway.log" 2>&1) &
    compositor_pid=$!
    compositor_pids+=("$!")
    sway_ipc() { local s; s=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null | head -n1); [ -S "$s" ]; }
    if ! wait_for sway_ipc || ! wait_for socket_ready wayland-1; then
        echo "sway did not start:" >&2
        cat "$work/sway.log" >&2
        return 1
    fi
    session_env+=(WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$(ls "$runtime"/sway-ipc.*.sock | head -n1)")
    sway_outputs=1
    has_output() { as_user swaymsg -t get_outputs -r | jq -e --arg n "$1" --arg s "$2" \
        'any(.[]; .name == $n and .active and "\(.current_mode.width)x\(.current_mode.height)" == $s)'; }
    wait_for has_output HEADLESS-1 "$1" || { echo "sway: no HEADLESS-1 of $1" >&2; return 1; }
    for ((n = 1; n < $#; n++)); do
        add_output || return 1
    done
}

# add_output: one more headless output, HEADLESS-N with the size that the
# configuration gives it; its name in $added_output, its size in
# $added_size.
added_output="" added_size=""
add_output() {
    as_user swaymsg create_output >/dev/null || { echo "sway: create_output failed" >&2; return 1; }
    added_size=${sway_sizes[$sway_outputs]}
    sway_outputs=$((sway_outputs + 1))
    added_output=HEADLESS-$sway_outputs
    wait_for has_output "$added_output" "$added_size" || { echo "sway: no $added_output of $added_size" >&2; return 1; }
}

# press ARGS...: wtype ARGS (text, or -k KEY).  wtype's virtual keyboard
# exists only while it runs, and the seat announces it to clients only then;
# it waits half a second before the keys, so that clients have their
# keyboard when the keys come, as with a keyboard plugged in for good.
press() { as_user wtype -s 500 "$@"; }

# A plain client that draws an opaque picture of its own: weston's
# fullscreen demo (clipped by sway to whatever size its window is given).
# start_plain VAR: starts it, its pid in VAR; plain_shown: it is on screen.
plain_app_id=org.freedesktop.weston.fullscreen
plain="[app_id=\"$plain_app_id\"]"
start_plain() { start_client "$1" "$work/plain.out" "$work/plain.err" weston-fullscreen; }
plain_shown() { sway_tree --arg id "$plain_app_id" 'any(.. | objects; .app_id? == $id and .visible == true)'; }

# sway_tree FILTER: jq FILTER over sway's tree of containers.
sway_tree() { as_user swaymsg -t get_tree -r | jq -e "$@"; }

# start_weston SIZE: headless weston with one output of SIZE, the pixman
# renderer and no seat; its desktop shell with no panel over a black
# background, so that only clients light pixels; --debug lets
# weston-screenshooter take shots.  Sets WAYLAND_DISPLAY in the session.
start_weston() {
    local size=$1
    printf '[core]\nidle-time=0\n[shell]\npanel-position=none\nbackground-image=\nbackground-color=0xff000000\n' \
        >"$home/weston.ini"
    chmod 0644 "$home/weston.ini"
    (exec "${session_user[@]}" env -i "${session_env[@]}" weston --backend=headless-backend.so \
        --socket=weston-test --width="${size%x*}" --height="${size#*x}" --use-pixman \
        --config="$home/weston.ini" --debug >"$work/weston.log" 2>&1) &
    compositor_pid=$!
    compositor_pids+=("$!")
    if ! wait_for socket_ready weston-test; then
        echo "weston did not start:" >&2
        cat "$work/weston.log" >&2
        return 1
    fi
    session_env+=(WAYLAND_DISPLAY=weston-test)
}

# --- Processes ---

# seconds_since TIME: the seconds (two decimals) since TIME, a value of
# $EPOCHREALTIME.
seconds_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.2f", b - a}'; }

# none_for MS CMD...: CMD (output discarded) fails every time it is tried
# for MS milliseconds.
none_for() {
    local until_us=$(( ${EPOCHREALTIME/[.,]/} + $1 * 1000 ))
    shift
    while [ "${EPOCHREALTIME/[.,]/}" -lt "$until_us" ]; do
        "$@" >/dev/null 2>&1 && return 1
    done
    return 0
}

# The saver of a script: start_saver ARGS... starts $wayland --saver with
# the data and the script's $FPS cap, its pid in $saver_pid and its stderr
# in $work/saver.err; saver_ended NAME passes when it then ends within a
# second with status 0 (else it is killed).
saver_pid=""
start_saver() {
    start_client saver_pid "$work/saver.out" "$work/saver.err" "$wayland" --data "$data" --saver --max-fps "$FPS" "$@"
}
saver_ended() {
    if ! ended_within "$saver_pid" 1 || [ "$end_status" != 0 ]; then
        fail "$1: ${end_status:+status $end_status after }$ended_after s$( [ -z "$end_status" ] && echo ", still running"); stderr: $(head -c 600 "$work/saver.err")"
        kill "$saver_pid" 2>/dev/null
        return 1
    fi
    pass "$1: ended after $ended_after s with status 0"
}
saver_signals() {
    local signal
    for signal in TERM INT HUP; do
        start_saver
        if ! wait_for shows "$1" "$2"; then
            fail "SIG$signal: the saver shows no frame (stderr: $(head -c 600 "$work/saver.err"))"
            kill "$saver_pid" 2>/dev/null
            continue
        fi
        kill -"$signal" "$saver_pid"
        saver_ended "SIG$signal"
    done
}

# ticks PID: processor time used so far (user + system), in clock ticks; 0
# for no process.  cpu_percent PID SECONDS: its use over SECONDS, in % of
# one core.
ticks() { { [ -n "$1" ] && awk '{print $14 + $15}' "/proc/$1/stat"; } 2>/dev/null || echo 0; }
cpu_percent() {
    local before after
    before=$(ticks "$1")
    sleep "$2"
    after=$(ticks "$1")
    awk -v d=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$2" 'BEGIN {printf "%.1f", d / hz / s * 100}'
}

# A copy of the data files in a folder of its own that the session user
# can read: the program reads them from its current folder.
data_copy() {
    local dir
    dir=$(mktemp -d "$work/data.XXXX")
    cp "$data/sp_txt1.raw" "$data/kar.raw" "$data/kar1.3d" "$dir/"
    chmod 0755 "$dir"
    chmod 0644 "$dir"/*
    echo "$dir"
}

# no_surface_run NAME STATUS LINE_PATTERN CMD...: CMD in the session (in
# $client_dir, default $work) ends with STATUS and one line on stderr
# matching the extended LINE_PATTERN, prints nothing on stdout, and asks the
# compositor for no surface (WAYLAND_DEBUG shows every request it makes;
# its own lines are the others).
no_surface_run() {
    local name=$1 want=$2 pattern=$3 status lines surfaces
    shift 3
    (cd "${client_dir:-$work}" && as_user WAYLAND_DEBUG=client timeout 20 "$@" >"$work/run.out" 2>"$work/run.debug")
    status=$?
    grep -vE '^\[ *[0-9]+\.[0-9]+\] ' "$work/run.debug" >"$work/run.err"
    lines=$(wc -l <"$work/run.err")
    surfaces=$(grep -c 'create_surface' "$work/run.debug")
    if [ "$status" = "$want" ] && [ "$lines" = 1 ] && grep -qE "$pattern" "$work/run.err" &&
        [ "$surfaces" = 0 ] && [ ! -s "$work/run.out" ]; then
        pass "$name: status $status, no surface, '$(cat "$work/run.err")'"
    else
        fail "$name: status $status, $surfaces surfaces made, stderr: $(head -c 600 "$work/run.err")"
    fi
}

# ends_at_once NAME LINE CMD...: CMD in the session ends within 3 s with
# status 0 and LINE alone on stderr (a second saver or daemon, say).
ends_at_once() {
    local name=$1 line=$2 pid said
    shift 2
    start_client pid "$work/once.out" "$work/once.err" "$@"
    ended_within "$pid" 3
    said=$(cat "$work/once.err")
    if [ "$end_status" = 0 ] && [ "$said" = "$line" ]; then
        pass "$name: status 0 after $ended_after s, '$said'"
    else
        fail "$name: status ${end_status:-none (still running)} after $ended_after s, stderr: $(head -c 600 "$work/once.err")"
        kill -KILL "$pid" 2>/dev/null
    fi
}

# connected PID: process PID holds a socket (its compositor connection).
connected() { ls -l "/proc/$1/fd" 2>/dev/null | grep -q 'socket:'; }

# compositor_gone NAME PID ERR: kills the compositor under client PID,
# which must end within 5 s with status 1, and the lines it writes to ERR
# from then on, other than --show-rate lines, must be the one that says so.
compositor_gone() {
    local before
    before=$(wc -l <"$3")
    kill -KILL "$compositor_pid"
    wait "$compositor_pid" 2>/dev/null
    ended_within "$2" 5
    tail -n +$((before + 1)) "$3" | grep -v ' frames a second, ' >"$work/gone.err"
    if [ "$end_status" = 1 ] && [ "$(cat "$work/gone.err")" = "shellwave-wayland: lost the Wayland connection" ]; then
        pass "$1: the compositor killed: status 1 after $ended_after s, '$(cat "$work/gone.err")'"
    else
        fail "$1: the compositor killed: status ${end_status:-none (still running)} after $ended_after s, stderr: $(head -c 600 "$work/gone.err")"
    fi
}

# --- Pictures ---

# grab OUTPUT FILE: grim's picture of one sway output; sets grab_sum,
# grab_size and grab_lit.
grab_sum="" grab_size="" grab_lit=""
grab() {
    grab_sum="" grab_size="" grab_lit=""
    as_user grim -o "$1" "$grabs/grab.png" 2>/dev/null || return 1
    cp "$grabs/grab.png" "$2"
    read -r grab_sum grab_size grab_lit _ < <("$png_sums" "$2")
}

# references LAST SIZE...: shellwave-render's frames for clock values
# 0..LAST at each SIZE, as "SUM CLOCK" lines in $work/ref/SIZE.sums; the
# sizes in parallel, each with a few render jobs, so that it shares the
# machine with the other tests.  LAST must cover the run: a grab beyond it
# is no frame (a script cannot tell a late frame from a wrong picture, so
# it does not render more on demand).
render_frames() {
    local size=$1 last=$2
    mkdir -p "$work/ref/$size" &&
        "$render" --data "$data" --frames "0..$last" --size "$size" --jobs 2 \
            --out "$work/ref/$size/%05d.png" >/dev/null &&
        reference_sums "$size" "$work/ref/$size.sums"
}
references() {
    local last=$1 size pids=() pid ok=0
    shift
    for size in "$@"; do
        render_frames "$size" "$last" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || ok=1
    done
    [ "$ok" = 0 ] || fail "shellwave-render: reference frames at $*"
    return $ok
}
# reference_sums SIZE FILE [--region|--outside RECT]: sums of SIZE's frames.
reference_sums() {
    local size=$1 file=$2
    shift 2
    frame_sums "$work/ref/$size" "$png_sums" "$@" >"$file"
}

# frame_of FILE SIZE [SUMS]: the clock value whose reference frame (from
# SUMS, default SIZE's) a picture is, or nothing; a picture of another size
# is none.
frame_of() {
    local sum size
    read -r sum size _ < <("$png_sums" "$1")
    [ "$size" = "$2" ] || return 0
    frame_clock "$sum" "${3:-$work/ref/$2.sums}"
}

# frame_grab OUTPUT SIZE FILE: a grab that is a reference frame; its clock
# value in $frame.
frame=""
frame_grab() {
    grab "$1" "$3" || return 1
    frame=$(frame_of "$3" "$2")
    [ -n "$frame" ]
}

# shows OUTPUT SIZE: a grab of OUTPUT is a reference frame at SIZE (in
# $frame).
shows() { frame_grab "$1" "$2" "$grabs/shows.png"; }

# animated NAME OUTPUT SIZE [COUNT [GAP]]: waits for a grab of OUTPUT that
# is a reference frame at SIZE, then COUNT (default 6) more grabs GAP
# seconds apart (default 0.3) must be reference frames too, with clock values that never go
# back and that advance at least once.  Leaves NAME-first.png and
# NAME-last.png in $shots.
animated() {
    local name=$1 output=$2 size=$3 count=${4:-6} gap=${5:-0.3} clocks previous ok=1 advanced=0
    if ! wait_for frame_grab "$output" "$size" "$shots/$name-first.png"; then
        fail "$name: no grab of $output is a frame at $size (last: $grab_size, $grab_lit lit, sum $grab_sum)"
        return 1
    fi
    clocks=$frame previous=$frame
    for ((i = 0; i < count; i++)); do
        sleep "$gap"
        if ! frame_grab "$output" "$size" "$shots/$name-last.png"; then
            fail "$name: a grab of $output ($grab_size, $grab_lit lit, sum $grab_sum) is no frame at $size"
            return 1
        fi
        clocks="$clocks $frame"
        if [ "$frame" -lt "$previous" ]; then
            fail "$name: the clock went back on $output ($clocks)"
            ok=0
        fi
        [ "$frame" -gt "$previous" ] && advanced=1
        previous=$frame
    done
    if [ "$ok" = 1 ] && [ "$advanced" = 1 ]; then
        pass "$name: every grab of $output is the frame at $size for clock $clocks"
    elif [ "$ok" = 1 ]; then
        fail "$name: the clock did not advance on $output ($clocks)"
    fi
    [ "$ok" = 1 ] && [ "$advanced" = 1 ]
}

# --- Lines ---

# The last frame count shellwave-wayland reported for OUTPUT in FILE with
# --show-rate ("shellwave-wayland: OUTPUT: F frames a second, N frames").
frames_shown() {
    sed -nE "s/^shellwave-wayland: $2: [0-9.]+ frames a second, ([0-9]+) frames$/\1/p" "$1" | tail -n1
}
