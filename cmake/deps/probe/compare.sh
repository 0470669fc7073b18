#!/bin/bash
# Imports each model with the Linux tool and with a cross-built one, and
# compares the three data files byte for byte; prints a line per model and a
# table per format.
#
#   cmake/deps/probe/compare.sh LINUX_TOOL KIND CROSS_TOOL OUT < MODEL_LIST
#
# MODEL_LIST: one model path a line (names may hold spaces).
# KIND is wine (CROSS_TOOL an .exe) or node (CROSS_TOOL the .js of an
# Emscripten build).  COMPARE_JOBS sets the parallel runs (default 6).
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 LINUX_TOOL wine|node CROSS_TOOL OUT < MODEL_LIST" >&2; exit 2; }
linux=$(realpath "$1") kind=$2 cross=$(realpath "$3") out=$4
mkdir -p "$out"
out=$(realpath "$out")
export WINEDEBUG=-all WINEPREFIX=${WINEPREFIX:-$out/wineprefix}

one() {
    local model=$1 dir
    dir=$out/$(echo "$model" | tr '/ ()' '____')
    rm -rf "$dir"
    mkdir -p "$dir/linux" "$dir/cross"
    local ls=0 cs=0
    (cd "$dir/linux" && timeout 120 "$linux" import "$model" data >out.txt 2>err.txt) || ls=$?
    case "$kind" in
        # The model by its Windows name: CLI11 on Windows reads /x as an option.
        wine) (cd "$dir/cross" && timeout 300 wine "$cross" import "Z:${model//\//\\}" data >out.txt 2>err.txt) || cs=$? ;;
        node) (cd "$dir/cross" && timeout 300 node --no-experimental-fetch --stack-size=4000 "$cross" import "$model" data \
                   >out.txt 2>err.txt) || cs=$? ;;
    esac
    local verdict
    if [ $ls != 0 ] && [ $cs != 0 ]; then verdict="both-refused"
    elif [ $ls != 0 ]; then verdict="only-cross-imports"
    elif [ $cs != 0 ]; then verdict="only-linux-imports"
    else
        verdict=identical
        for f in kar1.3d kar.raw sp_txt1.raw; do
            cmp -s "$dir/linux/data/$f" "$dir/cross/data/$f" || verdict="differs:$f${verdict#identical}"
        done
    fi
    local name ext
    name=$(basename "$model" | tr 'A-Z' 'a-z'); ext=${name##*.}
    printf '%s\t%s\t%s\t%s\n' "$ext" "$verdict" "$model" \
        "$(tail -n 1 "$dir/cross/err.txt" | tr '\t' ' ' | cut -c1-160)" >"$dir.tsv"
    [ "$verdict" = identical ] && rm -rf "$dir"
    return 0
}
export -f one
export linux kind cross out

# Wine makes its prefix once, before the parallel runs.
[ "$kind" = wine ] && wine cmd /c exit >/dev/null 2>&1 || true
tr '\n' '\0' | xargs -0 -P "${COMPARE_JOBS:-6}" -n 1 bash -c 'one "$1"' _
cat "$out"/*.tsv | sort >"$out/results.tsv"
awk -F'\t' '{print $2 "\t" $3 "\t" $4}' "$out/results.tsv" | grep -v "^identical" || true
echo
echo "| format | models | identical | both refused | differ | only one imports |"
echo "|---|---|---|---|---|---|"
awk -F'\t' '{n[$1]++; if ($2=="identical") i[$1]++; else if ($2=="both-refused") r[$1]++;
             else if ($2 ~ /^differs/) d[$1]++; else o[$1]++}
            END {for (f in n) printf "| %s | %d | %d | %d | %d | %d |\n", f, n[f], i[f], r[f], d[f], o[f]}' \
    "$out/results.tsv" | sort
