# The one shell library of the end-to-end scripts (bash): results, polling
# waits, a private Xvfb server and screenshots.  Source it; every function
# is below.
#
#   pass WHAT / fail WHAT   one line each; $failures counts the fails
#   expect WHAT             pass or fail WHAT by the status of the last command
#   finish                  prints "N passed, N failed" and exits 0 or 1
#   wait_for COMMAND...     polls COMMAND (output discarded) every 0.1 s until it
#                           succeeds; false after $LIMIT seconds (default 60:
#                           generous, a loaded machine only makes a test slower)
#   running PID             whether process PID runs (exists, and has not ended)
#   ended_within PID SECONDS
#                           whether PID, a child of this shell, ends within
#                           SECONDS (fractions allowed); how long it took in
#                           $ended_after, its exit status in $end_status
#   micros_into VAR T       the microseconds in T (seconds, "1.5", or a time
#                           from $EPOCHREALTIME) into VAR
#   start_xvfb WxHxD WORK   a private Xvfb with GLX on a free display, DISPLAY
#                           exported; stop_xvfb ends it (call it from a trap)
#   shot FILE [WINDOW]      a grab of WINDOW (default: the root window) into
#                           FILE; a .png through x11_tool ($x11_tool), which
#                           also sets shot_size (WxH), shot_lit (lit pixels),
#                           shot_sum (a checksum) and shot_pixels; a .xwd is
#                           X's own dump (xwd) of the root window, which
#                           frame_check reads
#   frame_sums DIR SUM_TOOL...
#                           "SUM CLOCK" lines for the frames DIR/NNNNN.png (as
#                           shellwave-render's --out DIR/%05d.png names them),
#                           SUM the first field SUM_TOOL prints for each
#                           picture (x11_tool sum, png_sums)
#   frame_clock SUM SUMS    the clock value of the frame of that sum in SUMS,
#                           a file of those lines, or nothing

failures=0
passes=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; passes=$((passes + 1)); }
expect() { if [ $? = 0 ]; then pass "$1"; else fail "$1"; fi; }
finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" = 0 ]
    exit
}

LIMIT=${LIMIT:-60}
wait_for() {
    local deadline=$((SECONDS + LIMIT))
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# Times come from bash's own clock ($EPOCHREALTIME, microseconds), so that
# measuring forks nothing that a loaded machine could hold up.
micros_into() {
    local t=${2/,/.} fraction=000000
    [[ $t == *.* ]] && fraction="${t#*.}000000"
    printf -v "$1" '%d' $((10#${t%.*} * 1000000 + 10#${fraction:0:6}))
}

# An ended child that its parent has not collected yet is a zombie (state
# Z): it no longer runs.
running() {
    local stat
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    stat=${stat##*) }
    [[ ${stat:0:1} != [ZX] ]]
}

# Polls every 10 ms; $end_status stays empty while the child runs.
ended_after="" end_status=""
ended_within() {
    local pid=$1 limit_us start_us now_us us late=""
    micros_into limit_us "$2"
    micros_into start_us "$EPOCHREALTIME"
    end_status=""
    while running "$pid"; do
        micros_into now_us "$EPOCHREALTIME"
        if [ $((now_us - start_us)) -gt "$limit_us" ]; then
            late=1
            break
        fi
        sleep 0.01
    done
    [ -n "$late" ] || micros_into now_us "$EPOCHREALTIME"
    us=$((now_us - start_us))
    printf -v ended_after '%d.%02d' $((us / 1000000)) $((us % 1000000 / 10000))
    [ -z "$late" ] || return 1
    wait "$pid"
    end_status=$?
}

XVFB_PID=""
start_xvfb() {
    local screen=$1 work=$2
    # -displayfd: the server picks a free display itself and writes its
    # number to the descriptor once it accepts connections.  -noreset keeps
    # root window properties when the last client disconnects.
    : >"$work/xvfb.display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset +extension GLX \
        3>"$work/xvfb.display" 2>"$work/xvfb.log" &
    XVFB_PID=$!
    local waited=0
    until grep -q '^[0-9][0-9]*$' "$work/xvfb.display" 2>/dev/null; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null; then
            echo "Xvfb did not start:" >&2
            cat "$work/xvfb.log" >&2
            return 1
        fi
        if [ "$waited" -ge 600 ]; then
            echo "Xvfb gave no display number within 60 s" >&2
            return 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n1 "$work/xvfb.display")"
}
stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
    fi
}

shot() {
    local file=$1
    case $file in
    *.xwd)
        xwd -root -silent >"$file"
        ;;
    *)
        # Plain sh too (the package test sources this library under sh).
        shot_size="" shot_lit="" shot_sum=""
        read -r shot_size _ shot_lit _ shot_sum <<SHOT
$("$x11_tool" shot "$@")
SHOT
        shot_pixels=$(echo "${shot_size:-0x0}" | awk -Fx '{print $1 * $2}')
        ;;
    esac
}

frame_sums() {
    local dir=$1
    shift
    "$@" "$dir"/*.png | sed -E 's|^([0-9a-f]+) .*/0*([0-9]+)\.png$|\1 \2|'
}
frame_clock() { awk -v s="$1" '$1 == s {print $2; exit}' "$2"; }
