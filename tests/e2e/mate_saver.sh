#!/bin/bash
# shellwave-saver under MATE's screen saver (mate-screensaver), as the
# installed package leaves it: MATE lists the hacks whose entries lie in
# share/applications/screensavers and runs only those in the XScreenSaver
# hack folder, so this runs with the package installed (scripts/
# test-package.sh calls it between the install and the purge).  On a private
# Xvfb screen, with shellwave chosen (theme screensavers-shellwave-saver):
# MATE resolves the theme to the installed hack's command; activated, the
# hack, started from the daemon's folder /, finds the installed data and
# draws into MATE's window (which MATE marks as the virtual root for
# --root), and the screen is lit and changing; deactivated, the hack is gone
# within a second.
#   mate_saver.sh X11_TOOL SHOTS_DIR
set -u
x11_tool=$1 shots=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/saver_lib.sh"
hack=/usr/libexec/xscreensaver/shellwave-saver
daemon=""
cleanup() {
    if [ -n "$daemon" ]; then
        kill "$daemon" 2>/dev/null
        wait "$daemon" 2>/dev/null
    fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

for tool in mate-screensaver mate-screensaver-command dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done
[ -x "$hack" ] && [ -f /usr/share/applications/screensavers/shellwave-saver.desktop ] ||
    { echo "FAIL: the package is not installed ($hack, its entry)" >&2; exit 1; }

# The daemon's settings through GLib's keyfile back end, in the test's own
# home: nothing of a desktop's dconf is read or written.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime GSETTINGS_BACKEND=keyfile
mkdir -p "$HOME" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
start_xvfb 640x480x24 "$work" || exit 1

# One session bus for the daemon and the commands that talk to it: the
# session runs a shell that starts the daemon and then reads commands from
# a pipe, so that every command runs on that bus.
mkfifo "$work/commands"
session() {
    gsettings set org.mate.screensaver mode single
    gsettings set org.mate.screensaver themes "['screensavers-shellwave-saver']"
    gsettings set org.mate.screensaver lock-enabled false
    (cd / && exec mate-screensaver --no-daemon --debug) >"$work/daemon.log" 2>&1 &
    while read -r command; do
        eval "$command" >>"$work/commands.log" 2>&1
    done <"$work/commands"
    kill $! 2>/dev/null
    wait
}
export -f session
export work
dbus-run-session -- bash -c session >"$work/session.log" 2>&1 &
daemon=$!
exec 5>"$work/commands"
tell() { echo "$*" >&5; }

daemon_up() { grep -q 'turning watcher: ON' "$work/daemon.log"; }
if ! wait_for daemon_up; then
    fail "mate-screensaver did not start: $(tail -n 5 "$work/daemon.log")"
    exit 1
fi
pass "mate-screensaver $(mate-screensaver-command --version 2>/dev/null | awk '{print $NF}') up"

hack_pid() { pgrep -f "^$hack " | head -n1; }
hack_running() {
    local pid
    pid=$(hack_pid)
    [ -n "$pid" ] && running "$pid"
}

tell mate-screensaver-command --activate
if ! wait_for hack_running; then
    fail "activated, but the hack never ran: $(grep 'Setting command' "$work/daemon.log")"
    exit 1
fi
command=$(sed -n "s/.*Setting command for job: '\(.*\)'$/\1/p" "$work/daemon.log" | tail -n1)
[ "$command" = "$hack --root" ]
expect "MATE runs the entry's command: '$command'"
pid=$(hack_pid)
cwd=$(readlink "/proc/$pid/cwd")
[ "$cwd" = /usr/share/shellwave ]
expect "the hack (pid $pid), started by MATE from /, found the installed data itself: it runs in $cwd"
lit_and_changing mate "$shots"

deactivated_at=$(now)
tell mate-screensaver-command --deactivate
while hack_running && [ "$(elapsed_us "$deactivated_at")" -lt 3000000 ]; do sleep 0.01; done
took=$(since "$deactivated_at")
if ! hack_running && [ "$(elapsed_us "$deactivated_at")" -le 1000000 ]; then
    pass "deactivated: the hack was gone $took s after the request"
else
    fail "deactivated: the hack still ran $took s after the request"
fi
said=$(grep '^shellwave-saver:' "$work/daemon.log")
[ -z "$said" ]
expect "the hack said nothing${said:+: $said}"
exec 5>&-
finish
