# Sourced by the KDE end-to-end scripts (bash): a private KWin 5.27 on its
# virtual backend with a session bus of its own, plasmashell in it, grabs of
# its workspace, Plasma's desktop scripting and processor use.  Sources the
# Wayland tests' library (../wayland/lib.sh: the unprivileged session user,
# $work, start_client, as_user, references, ended_within, ...).
#   needs: what ../wayland/lib.sh needs, and kwin_shot in $kwin_shot
#
#   start_kwin W H OUTPUTS    KWin with OUTPUTS virtual outputs of W x H side
#                             by side (WAYLAND_DISPLAY, the bus in the session)
#   start_plasma [ENV...]     plasmashell in that session, with ENV; its pid
#                             in $plasma_pid, its log $work/plasma.log; waits
#                             until its desktop scripting answers
#   plasma_eval SCRIPT        runs SCRIPT in Plasma's desktop scripting,
#                             prints what it printed
#   workspace_grab FILE [X,Y,W,H]
#                             a grab of the whole workspace (or that part)
#   cpu_percent PID SECONDS   processor use of PID over SECONDS, in per cent
#                             of one core
#   press_key                 a key pressed and released (fake_key in $fake_key)
lib_dir_kde=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$lib_dir_kde/../wayland/lib.sh"
for name in kwin_shot fake_key frame_match; do
    [ -n "${!name:-}" ] && printf -v "$name" '%s' "$(realpath -m "${!name}")"
done

# KWin's binary carries file capabilities, which an unprivileged exec (or a
# sandbox) refuses; a copy has none.
kwin_copy=$work/kwin_wayland
cp /usr/bin/kwin_wayland "$kwin_copy" && chmod 0755 "$kwin_copy"

# The session bus, then KWin on it.  No lock screen; screenshots and fake
# input allowed to any client (the grabs and key presses below).
start_kwin() {
    local width=$1 height=$2 outputs=$3
    (exec "${session_user[@]}" env -i "${session_env[@]}" dbus-daemon --session --nofork \
        --address="unix:path=$runtime/bus" >"$work/dbus.log" 2>&1) &
    compositor_pids+=("$!")
    wait_for socket_ready bus || { echo "no session bus: $(cat "$work/dbus.log")" >&2; return 1; }
    session_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
    (exec "${session_user[@]}" env -i "${session_env[@]}" KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
        "$kwin_copy" --virtual --no-lockscreen --width "$width" --height "$height" \
        --output-count "$outputs" -s kwin-test >"$work/kwin.log" 2>&1) &
    compositor_pid=$!
    compositor_pids+=("$!")
    if ! wait_for socket_ready kwin-test; then
        echo "KWin did not start:" >&2
        tail -n 20 "$work/kwin.log" >&2
        return 1
    fi
    session_env+=(WAYLAND_DISPLAY=kwin-test QT_QPA_PLATFORM=wayland)
    as_user dbus-update-activation-environment WAYLAND_DISPLAY QT_QPA_PLATFORM HOME XDG_RUNTIME_DIR
}

plasma_pid=""
plasma_eval() {
    as_user gdbus call --session --dest org.kde.plasmashell --object-path /PlasmaShell \
        --method org.kde.PlasmaShell.evaluateScript "$1" | sed -E "s/^\('(.*)',\)$/\1/"
}
plasma_answers() { plasma_eval 'print(desktops().length)' | grep -q '^[1-9]'; }
start_plasma() {
    start_client plasma_pid "$work/plasma.out" "$work/plasma.log" env KDE_DEBUG=1 "$@" plasmashell
    if ! wait_for plasma_answers; then
        echo "plasmashell did not start:" >&2
        tail -n 20 "$work/plasma.log" >&2
        return 1
    fi
}
stop_plasma() {
    kill "$plasma_pid" 2>/dev/null
    ended_within "$plasma_pid" 10 || kill -KILL "$plasma_pid" 2>/dev/null
}

workspace_grab() { as_user "$kwin_shot" "$@"; }
press_key() { as_user "$fake_key"; }

cpu_percent() {
    local pid=$1 seconds=$2 before after
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    awk -v a="$before" -v b="$after" -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
        'BEGIN {printf "%.1f", (b - a) * 100 / hz / s}'
}
