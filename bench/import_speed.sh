#!/bin/bash
# How long `shellwave-assets import` takes on small models, beside
# `assimp info` (the import library's own command-line tool, Debian's
# assimp-utils) reading the same file.  A measurement, not a test: each
# command runs RUNS times, the two taking turns, every import into a fresh
# folder (so the shell image is written each time); the medians are printed
# with their ratio.  The goal is a ratio of at most 2.
#   bench/import_speed.sh [BUILD] [RUNS]
# The models come from Debian's assimp-testmodels.
set -u
build=${1:-build} runs=${2:-15}
tool="$build/shellwave-assets"
models=/usr/share/assimp/models
[ -x "$tool" ] || { echo "no $tool: build first" >&2; exit 1; }
command -v assimp >/dev/null || { echo "no assimp command: apt-get install assimp-utils" >&2; exit 1; }
[ -d "$models" ] || { echo "no $models: apt-get install assimp-testmodels" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

now_us() { local t; t=$(date +%s%N); echo $((t / 1000)); }

# The median of the numbers on standard input.
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

printf '%-48s %10s %10s %7s\n' model "import ms" "assimp ms" ratio
worst=0
for model in OBJ/box.obj OBJ/WusonOBJ.obj FBX/box.fbx glTF2/BoxTextured-glTF-Binary/BoxTextured.glb \
    Collada/duck.dae STL/Spider_binary.stl PLY/cube.ply 3DS/fels.3ds; do
    file="$models/$model"
    [ -f "$file" ] || { echo "$model: not there, left out"; continue; }
    : >"$scratch/import" && : >"$scratch/assimp"
    for ((k = 0; k < runs; k++)); do
        rm -rf "$scratch/data"
        t0=$(now_us)
        "$tool" import "$file" "$scratch/data" >/dev/null 2>&1 || { echo "$model: the import failed" >&2; exit 1; }
        t1=$(now_us)
        assimp info "$file" >/dev/null 2>&1
        t2=$(now_us)
        echo $((t1 - t0)) >>"$scratch/import"
        echo $((t2 - t1)) >>"$scratch/assimp"
    done
    mi=$(median <"$scratch/import") ma=$(median <"$scratch/assimp")
    ratio=$(awk -v a="$mi" -v b="$ma" 'BEGIN {printf "%.2f", a / b}')
    worst=$(awk -v a="$worst" -v b="$ratio" 'BEGIN {print (b > a) ? b : a}')
    printf '%-48s %10.1f %10.1f %6sx\n' "$model" "$(awk -v v="$mi" 'BEGIN {print v / 1000}')" \
        "$(awk -v v="$ma" 'BEGIN {print v / 1000}')" "$ratio"
done
echo "largest ratio ${worst}x (goal: at most 2x); $runs runs each, medians"
