#!/bin/bash
# `shellwave --add-to-xscreensaver` as a user does it, under the real
# XScreenSaver daemon on a private Xvfb screen: the install tree under a
# /usr/local prefix (in a private DESTDIR), a home whose ~/.xscreensaver is
# the one XScreenSaver's settings tool writes (tests/fixtures/xscreensaver),
# the daemon already running as an unprivileged user (nobody, when run as
# root: it runs no hacks as root).  Added, the entry is the list's last, and
# the running daemon runs it when told to show that entry: the installed
# hack draws the animation into XScreenSaver's window.  Removed, the file is
# byte for byte what it was.
#   saver_daemon_added.sh BUILD X11_TOOL SHOTS_DIR FIXTURES_DIR
set -u
build=$1 x11_tool=$2 shots=$3 fixtures=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/saver_lib.sh"
daemon_shell=""
cleanup() {
    if [ -n "$daemon_shell" ]; then
        "${as_user[@]}" env HOME="$home" DISPLAY="$DISPLAY" xscreensaver-command -exit >/dev/null 2>&1
        sleep 0.2
        [ -s "$home/daemon.pid" ] && kill "$(cat "$home/daemon.pid")" 2>/dev/null
        kill "$daemon_shell" 2>/dev/null
        wait "$daemon_shell" 2>/dev/null
    fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
as_user=()
[ "$(id -u)" = 0 ] && as_user=(runuser -u nobody --)

chmod 755 "$work"
# The install tree's path holds a blank and a quote: the entry's command
# goes through the daemon's shell, so it must quote the path.
dest="$work/dest with a blank's quote"
if ! DESTDIR="$dest" cmake --install "$build" --prefix /usr/local >"$work/install.log" 2>&1; then
    fail "cmake --install: $(tail -n 3 "$work/install.log")"
    finish
fi
chmod -R a+rX "$dest"
launcher="$dest/usr/local/bin/shellwave" hack="$dest/usr/local/libexec/xscreensaver/shellwave-saver"
home="$work/home"
mkdir -p "$home"
# The settings tool's file, with its splash and fades off so that the
# daemon shows a hack at once.
sed -e 's/^splash:.*/splash:\t\tFalse/' -e 's/^fade:.*/fade:\t\tFalse/' -e 's/^unfade:.*/unfade:\t\tFalse/' \
    "$fixtures/settings-written.xscreensaver" >"$home/.xscreensaver"
cp "$home/.xscreensaver" "$work/before"
[ "$(id -u)" = 0 ] && chown -R nobody "$home"
as() { "${as_user[@]}" env HOME="$home" DISPLAY="${DISPLAY:-}" "$@"; }

start_xvfb 640x480x24 "$work" || exit 1
as sh -c 'echo $$ >"$0"; exec xscreensaver -no-splash' "$home/daemon.pid" >"$work/daemon.log" 2>&1 &
daemon_shell=$!
daemon_up() { as xscreensaver-command -version; }
if ! wait_for daemon_up; then
    fail "the daemon did not start: $(cat "$work/daemon.log")"
    finish
fi
pass "daemon up as $(ps -o user= -p "$(cat "$home/daemon.pid")")"

said=$(as "$launcher" --add-to-xscreensaver 2>&1)
status=$?
first=$(echo "$said" | head -n 1)
[ "$status" = 0 ] && echo "$said" | grep -q 'added to the programs list' && echo "$said" | grep -q '"Shellwave"'
expect "added while the daemon runs: status $status: $first"
# The entry's number in the list (from 1, as the daemon counts).
entries=$(sed -n '/^programs:/,/^$/p' "$home/.xscreensaver" | grep -c '\\n\\$')
index=$(sed -n '/^programs:/,/^$/p' "$home/.xscreensaver" | grep '\\n\\$\|shellwave-saver' |
    grep -n 'shellwave-saver' | head -n 1 | cut -d: -f1)
[ -n "$index" ] && [ "$index" = "$entries" ] && grep -q "\"Shellwave\"" "$home/.xscreensaver" &&
    diff <(grep -v shellwave-saver "$home/.xscreensaver" | grep -v '"Shellwave"' | grep -v '^[[:space:]]*--root') \
        "$work/before" >/dev/null
expect "the entry is the last of $entries, named \"Shellwave\", and no other line changed"

# The running daemon shows that entry: the installed hack, in its window.
as xscreensaver-command -select "$index" >/dev/null
hack_pid() { pgrep -f "^$hack " | head -n1; }
hack_running() { local pid; pid=$(hack_pid); [ -n "$pid" ] && running "$pid"; }
if wait_for hack_running; then
    pid=$(hack_pid)
    window=$(tr '\0' '\n' <"/proc/$pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
    name=$(xwininfo -id "$window" 2>/dev/null | sed -n 's/^xwininfo: Window id: [^ ]* "\(.*\)"$/\1/p')
    [ "$name" = XScreenSaver ] && [ "$(ps -o user= -p "$pid")" = "$(ps -o user= -p "$(cat "$home/daemon.pid")")" ]
    expect "entry $index runs the installed hack (pid $pid) in XScreenSaver's window '$name'"
    lit_and_changing daemon-added "$shots"
else
    fail "entry $index selected, but the hack never ran: $(tail -n 5 "$work/daemon.log")"
fi
as xscreensaver-command -deactivate >/dev/null

said=$(as "$launcher" --remove-from-xscreensaver 2>&1)
status=$?
[ "$status" = 0 ] && cmp -s "$home/.xscreensaver" "$work/before"
expect "removed: status $status, the file byte for byte as before: $said"
finish
