#!/bin/bash
# The frame rate of shellwave-saver on -root of a private Xvfb screen, at
# 1280x720 and 1920x1080, paced as XScreenSaver runs it (the default, 60 a
# second) and unpaced (-delay 0).  A measurement, not a test: it prints the
# median of the hack's own once-a-second reports, the first one left out.
#   bench/saver_rate.sh [BUILD] [SECONDS]
set -u
build=${1:-build} seconds=${2:-8}
here=$(cd "$(dirname "$0")" && pwd)
saver="$build/shellwave-saver" data="$build/data"
for size in 1280x720 1920x1080; do
    for delay in 16667 0; do
        rates=$(bash "$here/../tests/e2e/with_xvfb.sh" --screen "${size}x24" \
            timeout -s TERM "$seconds" "$saver" -root -fps -delay "$delay" -data "$data" 2>&1 |
            sed -n 's/^shellwave-saver: \([0-9.]*\) frames a second.*/\1/p' | tail -n +2 | sort -n)
        count=$(echo "$rates" | grep -c .)
        median=$(echo "$rates" | awk -v n="$count" 'NR == int((n + 1) / 2) {print}')
        label=$([ "$delay" = 0 ] && echo "unpaced (-delay 0)" || echo "default pace (-delay $delay)")
        echo "$size $label: median ${median:-?} frames a second over $count reports ($(echo $rates | tr ' ' ','))"
    done
done
