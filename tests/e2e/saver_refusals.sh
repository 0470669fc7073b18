#!/bin/bash
# shellwave-saver's command line and data, without a display: what it
# refuses (status 1, one line, and for an option the usage) happens before it
# looks for a window; where it finds its data when given no -data (the
# installed layout, the build folder's data beside it).
# And the options of its XScreenSaver settings file are options it takes,
# and -version names the project's version.
#   saver_refusals.sh SAVER DATA_DIR SETTINGS_XML VERSION
set -u
saver=$1 data=$2 settings=$3 version=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/lib.sh"

# run EXPECTED_STATUS EXPECTED_TEXT ARGS...: no display; stderr's first line
# must hold the text.
run() {
    local expected=$1 text=$2
    shift 2
    env -u DISPLAY -u XSCREENSAVER_WINDOW timeout 20 "$@" >"$work/out" 2>"$work/err"
    local status=$?
    local first
    first=$(head -n1 "$work/err")
    if [ "$status" = "$expected" ] && [[ "$first" == *"$text"* ]]; then
        pass "$(basename "$1") ${*:2}: status $status, '$first'"
    else
        fail "$(basename "$1") ${*:2}: status $status, stderr: $(cat "$work/err")"
    fi
}

# Options: each refusal names what is wrong and is followed by the usage.
while IFS='|' read -r text args; do
    # shellcheck disable=SC2086
    run 1 "$text" "$saver" -data "$data" $args
    grep -q '^usage: shellwave-saver' "$work/err" || fail "$args: no usage after the message"
done <<'CASES'
unknown option: -bogus|-bogus
unknown option: --frobnicate|--frobnicate
missing value for: -delay|-delay
-delay takes|-delay soon
-delay takes|-delay -5
-window-id takes|-window-id 0
-window-id takes|-window-id 12abc
missing value for: -data|-data
-geometry takes|-geometry big
-geometry takes|-geometry 0x100
CASES
env -u DISPLAY "$saver" --help >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] && grep -q -- '-delay USECS' "$work/out" && [ ! -s "$work/err" ] &&
    pass "--help: usage on stdout, status 0" || fail "--help: status $status"
for option in -version --version; do
    out=$(env -u DISPLAY "$saver" "$option" 2>"$work/err")
    status=$?
    [ "$status" = 0 ] && [ "$out" = "shellwave-saver $version" ] && [ ! -s "$work/err" ]
    expect "$option: 'shellwave-saver $version' on stdout, status 0 (got status $status, '$out')"
done

# Each data file missing: one line naming it, before any display is wanted.
for missing in sp_txt1.raw kar.raw kar1.3d; do
    dir=$(mktemp -d "$work/data.XXXX")
    cp "$data/sp_txt1.raw" "$data/kar.raw" "$data/kar1.3d" "$dir/"
    rm "$dir/$missing"
    run 1 "$missing" "$saver" -data "$dir"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "without $missing: more than one line"
done
# A FIFO in a data file's place: refused by name at once, not waited on.
dir=$(mktemp -d "$work/data.XXXX")
cp "$data/sp_txt1.raw" "$data/kar1.3d" "$dir/"
mkfifo "$dir/kar.raw"
run 1 "kar.raw: not a regular file" "$saver" -data "$dir"
run 1 "cannot enter the data folder" "$saver" -data "$work/nowhere"

# With good data and no display, it gets as far as the display.
run 1 "cannot open the display" "$saver" -data "$data" -root

# The command line that XScreenSaver's settings make from the settings file
# (its command, each slider at its default, each option set) is taken.
args=$(sed -n 's/.*<command arg="\([^"]*\)".*/\1/p' "$settings")
while IFS='|' read -r arg default; do
    args="$args ${arg/\%/$default}"
done < <(tr '\n' ' ' <"$settings" | grep -o '<number [^>]*>' |
    sed -n 's/.* arg="\([^"]*\)".* default="\([^"]*\)".*/\1|\2/p')
args="$args $(grep -o 'arg-set="[^"]*"' "$settings" | sed 's/arg-set="\(.*\)"/\1/' | tr '\n' ' ')"
case "$args" in
    *--root*--delay\ 16667*--fps*) ;;
    *) fail "settings file: command line '$args' lacks the root, the delay slider or the frame rate" ;;
esac
# shellcheck disable=SC2086
run 1 "cannot open the display" "$saver" -data "$data" $args

# No -data: the installed layout (PREFIX/libexec/xscreensaver/ and
# PREFIX/share/shellwave/), moved to any prefix; then the data folder beside
# the hack, as in the build folder.
prefix="$work/prefix with space"
mkdir -p "$prefix/libexec/xscreensaver" "$prefix/share/shellwave"
cp "$saver" "$prefix/libexec/xscreensaver/shellwave-saver"
run 1 "sp_txt1.raw" "$prefix/libexec/xscreensaver/shellwave-saver"
cp "$data/sp_txt1.raw" "$data/kar.raw" "$data/kar1.3d" "$prefix/share/shellwave/"
run 1 "cannot open the display" "$prefix/libexec/xscreensaver/shellwave-saver"
build="$work/build"
mkdir -p "$build/data"
cp "$saver" "$build/shellwave-saver"
cp "$data/sp_txt1.raw" "$data/kar.raw" "$data/kar1.3d" "$build/data/"
run 1 "cannot open the display" "$build/shellwave-saver"
finish
