#!/bin/bash
# The Wayland front-end against compositors that are not right
# (fake_compositor): one that accepts and never answers, one whose first
# message has length 0, one that sends garbage, one whose outputs carry no
# names (where --wallpaper --output can never match: one line, status 1);
# and sockets that cannot be
# had (a relative XDG_RUNTIME_DIR, a name too long for a socket path).  A
# compositor that does not answer within 2 s counts as none, as does one
# that breaks the connection: the program's own choice goes on to X11 (none
# here: X11's line, status 1), and with Wayland forced the program and
# every mode of shellwave-wayland end with one line that says what is
# wrong (libwayland's own log adds none), status 1, no surface.  The idle daemon, held in its first roundtrip by the one that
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
for mode in silent zero garbage nameless; do
    start_fake $mode || finish
done

# --- No answer, no socket to be had: X11 when the choice is the
# program's, else one line (libwayland's own log adds none), status 1. ---
no_answer="cannot connect to a Wayland compositor: the compositor at $runtime/[a-z]+ did not answer within 2 s\$"
broke="cannot connect to a Wayland compositor: the compositor at $runtime/zero broke the connection: message too short"
relative='cannot connect to a Wayland compositor: XDG_RUNTIME_DIR is "run/user", not an absolute path$'
long_name=$(printf 'w%.0s' {1..120})
too_long="cannot connect to a Wayland compositor: the socket path $runtime/w+\\.\\.\\. is [0-9]+ bytes long, more than the 107 a socket path can hold\$"
x11='cannot open the display \(X11'
nameless="this compositor's outputs carry no names \(wl_output before version 4\), so --output can match none; leave it out to cover every output\$"
# the session's WAYLAND_DISPLAY|other variables|command|the line's pattern
cases=(
    "silent||shellwave|^shellwave: $x11"
    "garbage||shellwave|^shellwave: $x11"
    "zero||shellwave|^shellwave: $x11"
    "wayland-1|XDG_RUNTIME_DIR=run/user|shellwave|^shellwave: $x11"
    "$long_name||shellwave|^shellwave: $x11"
    "silent|SHELLWAVE_PLATFORM=wayland|shellwave|^shellwave: $no_answer"
    "garbage|SHELLWAVE_PLATFORM=wayland|shellwave|^shellwave: $no_answer"
    "zero|SHELLWAVE_PLATFORM=wayland|shellwave|^shellwave: $broke"
    "wayland-1|SHELLWAVE_PLATFORM=wayland XDG_RUNTIME_DIR=run/user|shellwave|^shellwave: $relative"
    "$long_name|SHELLWAVE_PLATFORM=wayland|shellwave|^shellwave: $too_long"
    "silent||shellwave-wayland --saver|^shellwave-wayland: $no_answer"
    "silent||shellwave-wayland --wallpaper|^shellwave-wayland: $no_answer"
    "silent||shellwave-wayland --window|^shellwave-wayland: $no_answer"
    "silent||shellwave-wayland --idle 300|^shellwave-wayland: $no_answer"
    "zero||shellwave-wayland --idle 300|^shellwave-wayland: $broke"
    "zero||shellwave-wayland --saver|^shellwave-wayland: $broke"
    "wayland-1|XDG_RUNTIME_DIR=run/user|shellwave-wayland --saver|^shellwave-wayland: $relative"
    "$long_name||shellwave-wayland --idle 300|^shellwave-wayland: $too_long"
    "nameless||shellwave-wayland --wallpaper --output DP-1|^shellwave-wayland: $nameless"
)
client_dir=$(data_copy)
for entry in "${cases[@]}"; do
    IFS='|' read -r display variables command pattern <<<"$entry"
    words=()
    for word in $command; do
        case $word in
            shellwave) words+=("$shellwave") ;;
            shellwave-wayland) words+=("$wayland") ;;
            *) words+=("$word") ;;
        esac
    done
    name="${display:0:16}${variables:+ $variables}: $command"
    started=$EPOCHREALTIME
    # shellcheck disable=SC2086
    no_surface_run "$name" 1 "$pattern" env WAYLAND_DISPLAY="$display" $variables "${words[@]}"
    took=$(seconds_since "$started")
    awk -v t="$took" 'BEGIN {exit !(t < 6)}'
    expect "$name: ended after $took s"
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
