#!/bin/bash
# shellwave-wayland --saver on a headless sway with more outputs than it
# covers (65 tiny ones, 64 covered): every one of the first 64 draws the
# program's frames (each counts frames in its --show-rate lines, the first
# and the last of them show reference frames), the 65th is left uncovered
# and named in the one line that is not a rate line.
#   sway_outputs.sh SHELLWAVE_WAYLAND DATA_DIR PNG_SUMS RENDER SHOTS_DIR
set -u
wayland=$1 data=$2 png_sums=$3 render=$4 shots=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"

COVERED=64 SIZE=32x32
# One clock for every output: it advances by the cap on each.
FPS=1 LAST=1999
references $LAST $SIZE || exit 1
sizes=()
for ((n = 0; n <= COVERED; n++)); do sizes+=($SIZE); done
start_sway "${sizes[@]}" || exit 1
last=HEADLESS-$((COVERED + 1))

saver_pid=""
start_client saver_pid "$work/saver.out" "$work/saver.err" "$wayland" --data "$data" --saver \
    --max-fps $FPS --show-rate
# Every covered output has said its rate at least once.
counted() { local n; n=$(grep -oE '^shellwave-wayland: HEADLESS-[0-9]+: ' "$work/saver.err" | sort -u | wc -l); [ "$n" -ge $COVERED ]; }
if wait_for counted; then
    pass "$COVERED outputs draw frames ($(grep -c ' frames a second, ' "$work/saver.err") rate lines)"
else
    fail "not every output draws: $(grep -oE '^shellwave-wayland: HEADLESS-[0-9]+: ' "$work/saver.err" | sort -u | wc -l) of $COVERED"
fi
animated outputs-HEADLESS-1 HEADLESS-1 $SIZE 2 1
animated outputs-HEADLESS-$COVERED HEADLESS-$COVERED $SIZE 2 1
grab "$last" "$shots/outputs-$last.png"
[ -z "$(frame_of "$shots/outputs-$last.png" $SIZE)" ] && ! grep -q "^shellwave-wayland: $last: " "$work/saver.err"
expect "$last shows no frame of the saver and counts none"
grep -v ' frames a second, ' "$work/saver.err" >"$work/other.err"
said=$(cat "$work/other.err")
[ "$said" = "shellwave-wayland: $last is left uncovered: at most $COVERED outputs are covered" ]
expect "one line names the output left uncovered: '$said'"
finish
