# Sourced by the shellwave-saver end-to-end scripts: timing, lit screenshots
# and the hack's process, over the shared lib.sh (results, polling waits,
# Xvfb, screenshots), which it sources; makes a fresh work folder $work and
# the folder $shots.
#   needs: x11_tool in $x11_tool, the screenshots folder in $shots

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$lib_dir/lib.sh"
work=$(mktemp -d)
mkdir -p "$shots"

# Times come from bash's own clock, read as lib.sh reads them (micros_into).
now() { echo "$EPOCHREALTIME"; }
elapsed_us() { local a b; micros_into a "$EPOCHREALTIME"; micros_into b "$1"; echo $((a - b)); }
since() { local us; us=$(elapsed_us "$1"); printf '%d.%02d' $((us / 1000000)) $((us % 1000000 / 10000)); }
# Waits until SECONDS have passed since a time that now gave.
wait_until_since() { while [ "$(elapsed_us "$1")" -lt "$(micros "$2")" ]; do sleep 0.02; done; }
micros() { local m; micros_into m "$1"; echo "$m"; }

# A grab (lib.sh's shot) of which at least 90 % of the pixels are lit (the
# shells fill the whole frame; a black or partly drawn target fails).
lit_shot() { shot "$@" && [ "${shot_lit:-0}" -ge $((shot_pixels * 9 / 10)) ] && [ "$shot_pixels" -gt 0 ]; }

# lit_and_changing NAME SHOTS_DIR [WINDOW]: a lit grab, then a different lit
# grab; leaves NAME-1.png and NAME-2.png in SHOTS_DIR.
lit_and_changing() {
    local name=$1 dir=$2
    shift 2
    if ! wait_for lit_shot "$dir/$name-1.png" "$@"; then
        fail "$name: no lit picture (${shot_lit:-?} of ${shot_pixels:-?} pixels lit)"
        return 1
    fi
    local first=$shot_sum
    changed() { lit_shot "$dir/$name-2.png" "$@" && [ "$shot_sum" != "$first" ]; }
    if ! wait_for changed "$@"; then
        fail "$name: the picture does not change"
        return 1
    fi
    pass "$name: lit ($shot_lit of $shot_pixels pixels) and changing ($first -> $shot_sum)"
}

# The last frame count the hack reported with -fps ("... N frames").
frames_reported() { grep -o '[0-9]* frames$' "$1" | tail -n1 | awk '{print $1}'; }
