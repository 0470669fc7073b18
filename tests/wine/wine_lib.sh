# shellcheck shell=bash
# What the Wine end-to-end scripts share, over the one shell library
# (tests/e2e/lib.sh, sourced here): the arguments every script takes, a
# private X server and Wine prefix per script, and the saver's helpers.
#
#   wine_start NAME WIN_BUILD HOST_BUILD
#       sets win_build, host_build, work (a fresh WIN_BUILD/wine-tests/NAME),
#       data (the host build's data folder), data_files, frame_check,
#       version (the project's, from CMakeLists.txt); starts
#       Xvfb (1024x768) and a Wine prefix of this script's own, copied from
#       the build's shared one (made on first use); ends both on exit.
#   unpack_app          the release zip unpacked into $work; sets app
#   expect_was STATUS MESSAGE
#                       expect with the check's status given (ok=$?), for a
#                       message with command substitutions
#   wait_up_to S CMD... wait_for with a limit of S seconds
#   exited TAG          TAG's background run has ended (TAG.rc written)
#   status_of TAG       its status, or "none, still running"
#   ended_with TAG S N  it ends within S seconds with status N
#   err_of TAG          its stderr without Wine's debug and fixme lines
#   run_saver FOLDER TAG ARGS...
#                       shellwave.scr of FOLDER run from there in the
#                       background, with its frame reports on stderr
#   saver_windows       the visible windows of the saver
#   box_says TAG ARGS...
#                       runs the saver, reads its message box into TAG.box,
#                       answers it; $box_folder (default $app) is where
#   rate_capped FILE    the frame reports in FILE show at most 60 a second
#   kill_wine           ends every Wine process of this script's prefix
#   start_xephyr WxH... an Xephyr on the script's Xvfb with those screens
#                       side by side (Xinerama on, RandR off: Wine sees one
#                       monitor per screen), DISPLAY exported to it; ended
#                       on exit
#   frames_presented TAG
#                       the count of TAG's last frame report (0 before one)
#   grab TAG NAME       a grab of the screen, $work/NAME.xwd, with the frame
#                       counts TAG reported just before and after it
#   reference_frames SIZE FIRST LAST
#                       shellwave-render's frames FIRST..LAST at SIZE in
#                       $work/SIZE
#   shows_frame NAME X Y SIZE
#                       the part of grab NAME at X,Y is the reference frame
#                       at SIZE of a clock value that the saver had reached
#                       around the grab, within MATCH_LEVELS; sets
#                       shown_clock and shown (frame_check's line)
# Grabs of the screen are lib.sh's shot: shot FILE.xwd for frame_check.

# shellcheck source=../e2e/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

XEPHYR_PID=""
wine_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
    if [ -n "$XEPHYR_PID" ]; then
        kill "$XEPHYR_PID" 2>/dev/null || true
        wait "$XEPHYR_PID" 2>/dev/null || true
    fi
    stop_xvfb
}

wine_start() {
    if [ $# -ne 3 ]; then
        echo "usage: $0 WIN_BUILD HOST_BUILD" >&2
        exit 2
    fi
    local name=$1
    win_build=$(cd "$2" && pwd)
    host_build=$(cd "$3" && pwd)
    data=$host_build/data
    data_files="sp_txt1.raw kar.raw kar1.3d"
    frame_check=$host_build/tests/frame_check
    version=$(sed -n 's/^project(shellwave VERSION \([0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")
    work=$win_build/wine-tests/$name
    rm -rf "$work"
    mkdir -p "$work"
    trap wine_stop EXIT
    start_xvfb 1024x768x24 "$work" || exit 1
    # The build's shared prefix, made once (tests/wine/wine_run.sh), then
    # copied: this script's processes, registry changes and wineserver -k
    # stay its own.
    "$(dirname "${BASH_SOURCE[0]}")/wine_run.sh" "$win_build/wineprefix" "$work/prefix" || exit 1
    export WINEPREFIX=$work/prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

unpack_app() {
    mkdir -p "$work/unzipped"
    (cd "$work/unzipped" && unzip -q "$win_build/shellwave-win32.zip")
    app=$work/unzipped/shellwave-win32
}

# expect's status is that of the last command before it, and a command
# substitution in its message is such a command: a check whose message
# shows $(...) keeps its status first (ok=$?) and passes it here.
expect_was() {
    [ "$1" = 0 ]
    expect "$2"
}

wait_up_to() {
    local limit=$1
    shift
    LIMIT=$limit wait_for "$@"
}

kill_wine() { wineserver -k 2>/dev/null || true; }
exited() { [ -s "$work/$1.rc" ]; }
status_of() { cat "$work/$1.rc" 2>/dev/null || echo "none, still running"; }
ended_with() { wait_up_to "$2" exited "$1" && [ "$(cat "$work/$1.rc")" = "$3" ]; }
err_of() { grep -v ':debugstr:\|^[0-9.]*:[0-9a-f]*:fixme:' "$work/$1.err" | tr -d '\r'; }

saver_title="shellwave screen saver"
saver_windows() { xdotool search --onlyvisible --name "^$saver_title\$"; }

run_saver() {
    local folder=$1 tag=$2
    shift 2
    rm -f "$work/$tag.rc"
    (cd "$folder" && rc=0 && {
        WINEDEBUG=-all,+timestamp,+debugstr timeout 120 wine shellwave.scr "$@" \
            >"$work/$tag.out" 2>"$work/$tag.err" || rc=$?; } && echo "$rc" >"$work/$tag.rc") &
}

box_says() {
    local tag=$1
    shift
    run_saver "${box_folder:-$app}" "$tag" "$@"
    (cd "$work" && timeout 90 wine "$win_build/message_box_reader.exe" "$saver_title" | tr -d '\r' >"$work/$tag.box") || true
    wait_up_to 30 exited "$tag" || kill_wine
}

# Frames reported on the debug output: "SECONDS FRAMES" per report.
frame_reports() {
    sed -n 's/^\([0-9.]*\):.*"shellwave: \([0-9]*\) frames presented.*/\1 \2/p' "$1" | tr -d '\r'
}
# Exit 0 if the reports in FILE show no more than 60 frames a second (plus
# three frames: the saver may present a frame a quarter period early, and a
# report is stamped a moment after its frame) between the first and the
# last; prints the rate.
start_xephyr() {
    local screens=() size
    for size; do screens+=(-screen "$size"); done
    : >"$work/xephyr.display"
    Xephyr -displayfd 3 "${screens[@]}" +xinerama -extension RANDR -nolisten tcp -noreset \
        3>"$work/xephyr.display" 2>"$work/xephyr.log" &
    XEPHYR_PID=$!
    if ! wait_up_to 60 grep -q '^[0-9][0-9]*$' "$work/xephyr.display"; then
        echo "Xephyr did not start:" >&2
        cat "$work/xephyr.log" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$work/xephyr.display")"
}

frames_presented() {
    local n
    n=$(frame_reports "$work/$1.err" | tail -n1 | cut -d' ' -f2)
    echo "${n:-0}"
}

grab() {
    local before
    before=$(frames_presented "$1")
    shot "$work/$2.xwd"
    echo "$before $(frames_presented "$1")" >"$work/$2.counts"
}

reference_frames() {
    mkdir -p "$work/$1"
    "$host_build/shellwave-render" --data "$data" --size "$1" --frames "$2..$3" --jobs 4 \
        --out "$work/$1/%05d.png" >/dev/null
}

# Mean difference in levels (0 to 255, over every channel of every pixel)
# that a monitor's part of a grab may have from the reference frame: the
# program's frames under Wine differ from shellwave-render's in a handful
# of pixels by a level (0.0001 at 640x480); a frame drawn at another size
# and stretched is 17 to 20 levels off.
MATCH_LEVELS=0.5
shows_frame() {
    local name=$1 before after
    read -r before after <"$work/$name.counts"
    shown=$("$frame_check" match "$work/$name.xwd" "$2" "$3" "$work/$4" "$MATCH_LEVELS") || return 1
    shown_clock=$(echo "$shown" | sed -n 's/.*nearest frame clock \([0-9]*\),.*/\1/p')
    # The frame on the screen at the grab came at most a report (60 frames)
    # after the last count, and before it by the frame or two that the
    # other monitors and the server take.
    [ "$shown_clock" -ge $((before - 3)) ] && [ "$shown_clock" -le $((after + 60)) ]
}

rate_capped() {
    frame_reports "$1" | awk '
        NR == 1 { t0 = $1; n0 = $2 } { t = $1; n = $2 }
        END {
            if (NR < 3) { print "too few frame reports (" NR ")"; exit 1 }
            printf "%d frames in %.2f s, %.1f a second\n", n - n0, t - t0, (n - n0) / (t - t0)
            exit !(n - n0 <= 60 * (t - t0) + 3)
        }'
}
