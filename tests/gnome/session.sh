#!/bin/bash
# One headless GNOME Shell session for a test, run by lib.sh's start_gnome
# as root inside a mount namespace of its own (unshare -m):
#   session.sh WORK MONITOR_SIZE...
# Over /run/systemd it mounts an empty tmpfs, so the shell finds no logind
# and takes its stand-in login manager (with /run/systemd/seats there and no
# logind answering, GNOME Shell 43 dies at start), and over /run/dbus one
# with a private system bus, on which the shell's system services (UPower,
# NetworkManager, ...) are simply missing.  Then, as the session user
# ($session_uid:$session_gid, else the caller): a session bus at
# WORK/runtime/bus, GNOME's settings the tests need, and the shell with one
# virtual monitor per size on the Wayland socket WORK/runtime/gnome-test.
#
# XDG_DATA_DIRS, when set, is the session's (where the shell looks for
# system extensions).
#
# SIGUSR1 restarts the shell (it is stopped, then started again with the
# same monitors); SIGTERM, SIGINT or SIGHUP end the session: the shell, the
# session bus (its activated services leave with it) and the system bus,
# each waited for.  The session also ends when the shell ends by itself, and
# when the test that started it has gone (killed, so that its own clean-up
# could not run): a watcher looks once a second.
# The shell's output goes to WORK/shell.log, the buses' to WORK/bus.log.
set -u
work=$1
shift
home=$work/home runtime=$work/runtime

user=()
if [ -n "${session_uid:-}" ]; then
    user=(setpriv --reuid="$session_uid" --regid="$session_gid" --clear-groups --)
fi
env=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8
    DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS XDG_DATA_DIRS; do
    [ -n "${!name:-}" ] && env+=("$name=${!name}")
done
as_user() { "${user[@]}" env -i "${env[@]}" "$@"; }

# Waits up to 20 s for COMMAND to succeed.
settle() {
    local tries=0
    until "$@" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -ge 200 ] && return 1
        sleep 0.1
    done
}
# Ends PID with SIGTERM, then SIGKILL after 5 s, and collects it.
end_process() {
    local pid=$1 tries=0
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null
    while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 50 ]; do
        # A child of this script that has ended is collected by wait.
        if ! [ -d "/proc/$pid" ] || grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; then
            break
        fi
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

system_bus="" session_bus="" shell="" watcher=""
cleanup() {
    [ -n "$watcher" ] && kill "$watcher" 2>/dev/null
    end_process "$shell"
    end_process "$session_bus"
    [ -n "$system_bus" ] && kill "$system_bus" 2>/dev/null
}
trap cleanup EXIT

# (unshare makes the namespace's mounts private: none of this is seen
# outside it.)  Where the machine has no /run/dbus, a tmpfs over the whole of
# /run gives one.
if [ -d /run/dbus ]; then
    mount -t tmpfs -o mode=0755 tmpfs /run/dbus || exit 1
    if [ -d /run/systemd ]; then
        mount -t tmpfs -o mode=0755 tmpfs /run/systemd || exit 1
    fi
else
    mount -t tmpfs -o mode=0755 tmpfs /run && mkdir /run/dbus || exit 1
fi
if [ "$(id -u)" = 0 ]; then
    # The system bus forks; its pid comes on descriptor 3.
    dbus-daemon --system --fork --print-pid=3 3>"$work/system-bus.pid" 2>>"$work/bus.log" || exit 1
    system_bus=$(cat "$work/system-bus.pid")
fi

(exec "${user[@]}" env -i "${env[@]}" dbus-daemon --session --address="unix:path=$runtime/bus" \
    --nofork --nopidfile >>"$work/bus.log" 2>&1) &
session_bus=$!
settle test -S "$runtime/bus" || { echo "the session bus did not start" >&2; exit 1; }
# Programs the bus starts (the extensions' preferences app) are clients of
# this shell.
as_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.UpdateActivationEnvironment \
    "{'WAYLAND_DISPLAY': 'gnome-test', 'XDG_RUNTIME_DIR': '$runtime', 'HOME': '$home'}" >/dev/null ||
    { echo "the session bus took no activation environment" >&2; exit 1; }

# What the tests need of GNOME's settings, in the session's dconf: the
# tests' own extension (unsafe mode, for screenshots and Eval) and those the
# test asked for in $extensions; no notification banners over the
# monitors; no animations, so that windows and the overview settle at once;
# no blanking and no lock of GNOME's own during a test.
enabled="'unsafe@tests.shellwave'"
for uuid in ${extensions:-}; do enabled="$enabled, '$uuid'"; done
as_user gsettings set org.gnome.shell disable-user-extensions false &&
    as_user gsettings set org.gnome.shell enabled-extensions "[$enabled]" &&
    as_user gsettings set org.gnome.desktop.notifications show-banners false &&
    as_user gsettings set org.gnome.desktop.interface enable-animations false &&
    as_user gsettings set org.gnome.desktop.session idle-delay 0 &&
    as_user gsettings set org.gnome.desktop.screensaver lock-enabled false ||
    { echo "gsettings failed" >&2; exit 1; }
# And the test's own: each line of WORK/settings the words of one gsettings
# command (such as --schemadir DIR set SCHEMA KEY VALUE).
if [ -f "$work/settings" ]; then
    while read -r -a words; do
        [ ${#words[@]} -gt 0 ] || continue
        as_user gsettings "${words[@]}" || { echo "gsettings ${words[*]} failed" >&2; exit 1; }
    done <"$work/settings"
fi

monitors=()
for size in "$@"; do monitors+=(--virtual-monitor "$size"); done
start_shell() {
    echo "--- gnome-shell starts ---" >>"$work/shell.log"
    (exec "${user[@]}" env -i "${env[@]}" gnome-shell --headless --wayland --no-x11 "${monitors[@]}" \
        --wayland-display=gnome-test >>"$work/shell.log" 2>&1) &
    shell=$!
}

shell_gone() {
    as_user gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.gnome.Shell | grep -q false
}

test_pid=$PPID
(while kill -0 "$test_pid" 2>/dev/null; do sleep 1; done; kill -TERM $$) &
watcher=$!

request=""
trap 'request=restart' USR1
trap 'request=stop' TERM INT HUP
start_shell
while true; do
    wait "$shell"
    case $request in
    restart)
        request=""
        end_process "$shell"
        # The bus lets the old shell's names go a moment after it ended;
        # the new one asks for them without replacing.
        settle shell_gone || { echo "the old shell's name stays on the bus" >&2; exit 1; }
        start_shell
        ;;
    stop)
        exit 0
        ;;
    *)
        # The shell ended by itself.
        if ! kill -0 "$shell" 2>/dev/null; then
            echo "--- gnome-shell ended by itself ---" >>"$work/shell.log"
            shell=""
            exit 1
        fi
        ;;
    esac
done
