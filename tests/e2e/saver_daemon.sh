#!/bin/bash
# shellwave-saver under a real XScreenSaver daemon on a private Xvfb screen.
# The daemon refuses to run hacks as root, so as root it runs as the
# unprivileged user nobody, with a home folder of its own whose .xscreensaver
# selects only this hack (mode one; no lock, splash or fade), started as the
# settings file starts it.  The hack and the data are copied into a
# world-readable folder for it, laid out as installed.  Activated, the
# screen shows the animation, lit and changing, drawn by the hack into
# XScreenSaver's own window; deactivated, the hack is gone within a second.
#   saver_daemon.sh SAVER DATA_DIR X11_TOOL SHOTS_DIR
set -u
saver=$1 data=$2 x11_tool=$3 shots=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/saver_lib.sh"
daemon_shell=""
cleanup() {
    if [ -n "$daemon_shell" ]; then
        xscreensaver-command -exit >/dev/null 2>&1
        sleep 0.2
        [ -s "$work/home/daemon.pid" ] && kill "$(cat "$work/home/daemon.pid")" 2>/dev/null
        kill "$daemon_shell" 2>/dev/null
        wait "$daemon_shell" 2>/dev/null
    fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

for tool in xscreensaver xscreensaver-command; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (package xscreensaver)" >&2; exit 1; }
done
as_user=()
if [ "$(id -u)" = 0 ]; then
    as_user=(runuser -u nobody --)
fi

# What the daemon's user reads: the hack and the data, laid out as an
# install lays them out (so the hack finds its data itself); and its home.
chmod 755 "$work"
prefix="$work/prefix"
mkdir -p "$prefix/libexec/xscreensaver" "$prefix/share/shellwave" "$work/home"
cp "$saver" "$prefix/libexec/xscreensaver/shellwave-saver"
cp "$data/sp_txt1.raw" "$data/kar.raw" "$data/kar1.3d" "$prefix/share/shellwave/"
chmod -R a+rX "$prefix"
hack="$prefix/libexec/xscreensaver/shellwave-saver"
cat >"$work/home/.xscreensaver" <<CONFIG
timeout:	0:30:00
cycle:		0:00:00
lock:		False
mode:		one
selected:	0
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
verbose:	True
programs:	$hack --root --fps \\n
CONFIG
[ "$(id -u)" = 0 ] && chown -R nobody "$work/home"

start_xvfb 640x480x24 "$work" || exit 1
"${as_user[@]}" env HOME="$work/home" DISPLAY="$DISPLAY" \
    sh -c 'echo $$ >"$HOME/daemon.pid"; exec xscreensaver -no-splash' >"$work/daemon.log" 2>&1 &
daemon_shell=$!
daemon_up() { xscreensaver-command -version >/dev/null 2>&1; }
if ! wait_for daemon_up; then
    fail "the daemon did not start: $(cat "$work/daemon.log")"
    exit 1
fi
pass "daemon up as $(ps -o user= -p "$(cat "$work/home/daemon.pid")"): $(xscreensaver-command -version 2>&1 | tr -s ' \n' ' ')"

# The hack's process: the one running the copied hack (state Z: ended).
hack_pid() { pgrep -f "^$hack " | head -n1; }
hack_running() {
    local pid
    pid=$(hack_pid)
    [ -n "$pid" ] && running "$pid"
}

xscreensaver-command -activate >/dev/null
if ! wait_for hack_running; then
    fail "activated, but the hack never ran: $(cat "$work/daemon.log")"
    exit 1
fi
pid=$(hack_pid)
user=$(ps -o user= -p "$pid")
window=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
name=$(xwininfo -id "$window" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
if [ "$name" = XScreenSaver ]; then
    pass "hack running as $user (pid $pid) in XScreenSaver's window $window"
else
    fail "hack pid $pid: XSCREENSAVER_WINDOW='$window', a window named '$name'"
fi
lit_and_changing daemon "$shots"

deactivated_at=$(now)
xscreensaver-command -deactivate >/dev/null
gone() { ! hack_running; }
while hack_running && [ "$(elapsed_us "$deactivated_at")" -lt 3000000 ]; do sleep 0.01; done
took_us=$(elapsed_us "$deactivated_at")
took=$(since "$deactivated_at")
if gone && [ "$took_us" -le 1000000 ]; then
    pass "deactivated: the hack was gone $took s after the request"
else
    fail "deactivated: the hack still ran $took s after the request"
fi
said=$(grep '^shellwave-saver:' "$work/daemon.log")
if echo "$said" | grep -v -E '^shellwave-saver: ([0-9.]+ frames a second, )?[0-9]+ frames$' | grep -q .; then
    fail "the hack said: $said"
else
    pass "the hack reported only its frames: $(echo "$said" | tail -n1)"
fi
finish
