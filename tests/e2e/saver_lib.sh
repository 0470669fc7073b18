# Sourced by the shellwave-saver end-to-end scripts: results, polling waits,
# timing, screenshots and the hack's process.
#   needs: x11_tool in $x11_tool, a work folder in $work

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# Times come from bash's own clock ($EPOCHREALTIME, microseconds), so that
# measuring forks nothing that a loaded machine could hold up.
now() { echo "$EPOCHREALTIME"; }
# Microseconds from a time that now gave, or from seconds such as "1.5".
micros() {
    local t=${1/,/.} fraction=000000
    [[ $t == *.* ]] && fraction="${t#*.}000000"
    echo $((10#${t%.*} * 1000000 + 10#${fraction:0:6}))
}
elapsed_us() { echo $(($(micros "$EPOCHREALTIME") - $(micros "$1"))); }
since() { local us; us=$(elapsed_us "$1"); printf '%d.%02d' $((us / 1000000)) $((us % 1000000 / 10000)); }
# Waits until SECONDS have passed since a time that now gave.
wait_until_since() { while [ "$(elapsed_us "$1")" -lt "$(micros "$2")" ]; do sleep 0.02; done; }

# Polls a command until it succeeds, every 0.1 s; false after LIMIT seconds
# (generous: a loaded machine only makes a test slower).
LIMIT=${LIMIT:-60}
wait_for() {
    local deadline=$(($(date +%s) + LIMIT))
    until "$@"; do
        [ "$(date +%s)" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# Polls for the end of process $1 for up to $2 seconds (fractions allowed);
# prints how long it took.  True if it ended in time.
ended_within() {
    local pid=$1 limit started
    limit=$(micros "$2")
    started=$(now)
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$(elapsed_us "$started")" -gt "$limit" ]; then
            since "$started"
            return 1
        fi
        sleep 0.01
    done
    since "$started"
}

# shot FILE [WINDOW]: sets shot_lit, shot_sum, shot_size and shot_pixels.
shot() {
    read -r shot_size _ shot_lit _ shot_sum < <("$x11_tool" shot "$@")
    shot_pixels=$(echo "${shot_size:-0x0}" | awk -Fx '{print $1 * $2}')
}
# A grab of which at least 90 % of the pixels are lit (the shells fill the
# whole frame; a black or partly drawn target fails).
lit_shot() { shot "$@" && [ "${shot_lit:-0}" -ge $((shot_pixels * 9 / 10)) ] && [ "$shot_pixels" -gt 0 ]; }

# lit_and_changing NAME SHOTS_DIR [WINDOW]: a lit grab, then a different lit
# grab; leaves NAME-1.png and NAME-2.png in SHOTS_DIR.
lit_and_changing() {
    local name=$1 dir=$2
    shift 2
    if ! wait_for lit_shot "$dir/$name-1.png" "$@"; then
        fail "$name: no lit picture (${shot_lit:-?} of ${shot_pixels:-?} pixels lit)"
        return 1
    fi
    local first=$shot_sum
    changed() { lit_shot "$dir/$name-2.png" "$@" && [ "$shot_sum" != "$first" ]; }
    if ! wait_for changed "$@"; then
        fail "$name: the picture does not change"
        return 1
    fi
    pass "$name: lit ($shot_lit of $shot_pixels pixels) and changing ($first -> $shot_sum)"
}

# The last frame count the hack reported with -fps ("... N frames").
frames_reported() { grep -o '[0-9]* frames$' "$1" | tail -n1 | awk '{print $1}'; }
