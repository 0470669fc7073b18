#!/bin/bash
# Frame-rate caps of shellwave-wayland on a headless sway with two outputs,
# from its --show-rate lines ("shellwave-wayland: OUTPUT: F frames a second,
# N frames"): with --max-fps 10, the saver, the wallpaper and a window show
# at most 10 frames a second (plus a small margin) on every output, by the
# rate each line reports and by the counts over the seconds watched; a
# window without a cap at most the 60 a second of the outputs' refresh.
# Upper bounds only: a loaded machine may lower the rates, never raise them.
#   sway_rates.sh SHELLWAVE_WAYLAND DATA_DIR SHOTS_DIR
set -u
wayland=$1 data=$2 shots=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
start_sway 320x180 256x192 || exit 1

# watch FILE SECONDS: polls FILE's rate lines for SECONDS, noting when each
# new line arrived; prints "OUTPUT TIME N F" for every line.
watch_lines() {
    local file=$1 until_us=$(( ${EPOCHREALTIME/[.,]/} + $2 * 1000000 )) seen=0 count line
    while [ "${EPOCHREALTIME/[.,]/}" -lt "$until_us" ]; do
        count=$(wc -l <"$file")
        if [ "$count" -gt "$seen" ]; then
            tail -n +$((seen + 1)) "$file" | head -n $((count - seen)) | while IFS= read -r line; do
                sed -nE "s/^shellwave-wayland: ([^:]+): ([0-9.]+) frames a second, ([0-9]+) frames$/\1 $EPOCHREALTIME \3 \2/p" <<<"$line"
            done
            seen=$count
        fi
        sleep 0.02
    done
}

# capped NAME CAP OUTPUTS -- ARGS...: runs shellwave-wayland ARGS with
# --show-rate for a few seconds; on each of OUTPUTS (or for the one window
# when OUTPUTS is "any"), every reported rate is at most CAP + 10 % + 1.5
# (a report's second may be a little short and hold one frame of the next
# due time, so 11 frames in 0.98 s at a cap of 10 is within it), and the frames counted between its first and last line watched, over
# the time between their arrival, are at most CAP a second + 10 % + 1.
capped() {
    local name=$1 cap=$2 outputs=$3 output pid=""
    shift 4
    start_client pid "$work/$name.out" "$work/$name.err" "$wayland" --data "$data" --show-rate "$@"
    has_lines() { grep -q 'frames a second' "$work/$name.err"; }
    if ! wait_for has_lines; then
        fail "$name: no --show-rate lines (stderr: $(head -c 600 "$work/$name.err"))"
        kill "$pid" 2>/dev/null
        return
    fi
    watch_lines "$work/$name.err" 4 >"$work/$name.lines"
    kill -TERM "$pid"
    ended_within "$pid" 2 || kill "$pid" 2>/dev/null
    # A window's lines name the output it is on, or "window" before it is
    # on one: one series whatever they name.
    if [ "$outputs" = any ]; then
        outputs=window
        awk '{$1 = "window"; print}' "$work/$name.lines" >"$work/$name.window" &&
            mv "$work/$name.window" "$work/$name.lines"
    fi
    for output in $outputs; do
        awk -v o="$output" -v cap="$cap" -v name="$name" '
            $1 == o { n++; if (n == 1) { t0 = $2; c0 = $3 } t1 = $2; c1 = $3; if ($4 > top) top = $4 }
            END {
                if (n < 3) { printf "FAIL: %s: %d rate lines for %s in 4 s\n", name, n, o; exit 1 }
                rate = (c1 - c0) / (t1 - t0)
                if (top > cap * 1.1 + 1.5 || c1 - c0 > cap * 1.1 * (t1 - t0) + 1 || c1 <= c0) {
                    printf "FAIL: %s: on %s at most %s reported, %d frames in %.2f s (cap %d)\n", name, o, top, c1 - c0, t1 - t0, cap
                    exit 1
                }
                printf "%s: on %s at most %s frames a second reported, %d frames in %.2f s (cap %d)\n", name, o, top, c1 - c0, t1 - t0, cap
            }' "$work/$name.lines" >"$work/verdict" 2>&1
        if [ $? = 0 ]; then pass "$(cat "$work/verdict")"; else fail "$(sed 's/^FAIL: //' "$work/verdict")"; fi
    done
}

capped saver-cap 10 "HEADLESS-1 HEADLESS-2" -- --saver --max-fps 10
capped wallpaper-cap 10 "HEADLESS-1 HEADLESS-2" -- --wallpaper --max-fps 10
capped window-cap 10 any -- --window --max-fps 10
capped window-refresh 60 any -- --window
finish
