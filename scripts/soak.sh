#!/bin/sh
# Soak: renders at least a million frames headlessly through the real frame
# composition, from clock 0 and across the 2^24 plateau, in parallel
# processes, and prints resident memory near the start and at the end of
# each (after 10000 frames, once the driver has warmed up).  Not part of
# the test suite: it takes a while.
#   scripts/soak.sh [BUILD_DIR] [FRAMES_PER_RUN]
set -eu
build=${1:-build}
frames=${2:-250000}
plateau=16777216
cd "$(dirname "$0")/.."
ninja -C "$build" soak default_data >/dev/null
# Mesa's software rasteriser on the rendering thread itself (no rasteriser
# threads): with a separate rasteriser thread it takes about 38 MB more
# working memory once, at a frame that depends on timing, not on the scene.
export LP_NUM_THREADS=${LP_NUM_THREADS:-0}
pids=""
for first in 0 $frames $((plateau - frames / 2)) $plateau; do
    "$build/bench/soak" "$build/data" "$first" "$frames" &
    pids="$pids $!"
done
status=0
for pid in $pids; do wait "$pid" || status=1; done
exit $status
