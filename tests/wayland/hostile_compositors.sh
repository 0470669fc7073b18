#!/bin/bash
# The Wayland front-end against compositors that are not right
# (fake_compositor): one that accepts and never answers, one whose first
# message has length 0, one that sends garbage.  The idle daemon, held in
# its first roundtrip by the one that never answers, ends within a second
# of SIGTERM, SIGINT or SIGHUP with status 0.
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
