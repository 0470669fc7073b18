#!/bin/bash
# The Wayland front-end against compositors that are not right
# (fake_compositor): one that accepts and never answers, one whose first
# message has length 0, one that sends garbage.  A compositor that does not
# answer within 2 s counts as none: the program's own choice goes on to X11
# (none here: X11's line, status 1), and with Wayland forced the program and
# every mode of shellwave-wayland end with one line saying so, status 1, no
# surface.  The idle daemon, held in its first roundtrip by the one that
# never answers, ends within a second of SIGTERM, SIGINT or SIGHUP with
# status 0.
#   hostile_compositors.sh SHELLWAVE SHELLWAVE_WAYLAND DATA_DIR FAKE_COMPOSITOR SHOTS_DIR
set -u
shellwave=$1 wayland=$2 data=$3 fake=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

# start_fake MODE: a fake compositor at $runtime/MODE, listening.
start_fake() {
    local pid
    start_client pid "$work/fake-$1.out" "$work/fake-$1.err" "$fake" "$1" "$runtime/$1"
    listening() { grep -q '^listening$' "$work/fake-$1.out"; }
    wait_for listening "$1" || { fail "fake_compositor $1 did not start: $(cat "$work/fake-$1.err")"; return 1; }
}
for mode in silent zero garbage; do
    start_fake $mode || finish
done

# --- No answer: X11 when the choice is the program's, else one line. ---
no_answer="cannot connect to a Wayland compositor: the compositor at $runtime/[a-z]+ did not answer within 2 s\$"
# compositor|command|status|the line's pattern
cases=(
    "silent|shellwave|1|^shellwave: cannot open the display \(X11"
    "garbage|shellwave|1|^shellwave: cannot open the display \(X11"
    "silent|SHELLWAVE_PLATFORM=wayland shellwave|1|^shellwave: $no_answer"
    "garbage|SHELLWAVE_PLATFORM=wayland shellwave|1|^shellwave: $no_answer"
    "silent|shellwave-wayland --saver|1|^shellwave-wayland: $no_answer"
    "silent|shellwave-wayland --wallpaper|1|^shellwave-wayland: $no_answer"
    "silent|shellwave-wayland --window|1|^shellwave-wayland: $no_answer"
    "silent|shellwave-wayland --idle 300|1|^shellwave-wayland: $no_answer"
)
client_dir=$(data_copy)
for entry in "${cases[@]}"; do
    IFS='|' read -r compositor command status pattern <<<"$entry"
    words=()
    for word in $command; do
        case $word in
            shellwave) words+=("$shellwave") ;;
            shellwave-wayland) words+=("$wayland") ;;
            *) words+=("$word") ;;
        esac
    done
    started=$EPOCHREALTIME
    no_surface_run "$compositor: $command" "$status" "$pattern" env WAYLAND_DISPLAY="$compositor" "${words[@]}"
    took=$(seconds_since "$started")
    awk -v t="$took" 'BEGIN {exit !(t < 6)}'
    expect "$compositor: $command: ended after $took s"
done
client_dir=""

# --- The idle daemon, held in its first roundtrip: a signal ends it. ---
for signal in TERM INT HUP; do
    start_client daemon_pid "$work/daemon.out" "$work/daemon.err" env WAYLAND_DISPLAY=silent \
        "$wayland" --data "$data" --idle 300
    wait_for connected "$daemon_pid"
    sleep 0.3
    kill -"$signal" "$daemon_pid"
    if ended_within "$daemon_pid" 1 && [ "$end_status" = 0 ]; then
        pass "--idle, a compositor that never answers: SIG$signal ended it after $ended_after s, status 0"
    else
        fail "--idle, a compositor that never answers: SIG$signal: status ${end_status:-none (still running)} after $ended_after s (stderr: $(head -c 600 "$work/daemon.err"))"
        kill -KILL "$daemon_pid" 2>/dev/null
    fi
done
finish
