#!/bin/sh
# Runs `shellwave-assets import` over every model file of a folder of test
# models (Debian's assimp-testmodels by default), in parallel, and prints a
# Markdown table per format: files, imported, refused (the tool printed one
# line naming the file and the reason), crashed (the tool died or printed no
# such line) and hung (no end within the sweep's time limit).  Exit status 1
# if anything crashed or hung.
#
#   scripts/sweep-testmodels.sh BUILD [OUT] [MODELS]
#
# BUILD is a build folder (with shellwave-assets and tools/model-extensions),
# OUT a folder for the records (default: a new temporary folder), MODELS the
# folder of models (default: /usr/share/assimp/models).  Model files are
# those whose extension the import library lists as one of its formats.
# SWEEP_JOBS sets the parallel jobs (default: the processor count),
# SWEEP_FILES a file listing the models to take (a subset, one path a line,
# relative to MODELS).
set -eu

if [ "${1:-}" = "--one" ]; then
    # One model: --one TOOL OUT MODELS FILE (FILE relative to MODELS).
    tool=$2 out=$3 models=$4 file=$5
    work=$(mktemp -d "$out/work.XXXXXX")
    name=$(basename "$file" | tr 'A-Z' 'a-z')
    case "$name" in
        *.mesh.xml) format=mesh.xml ;;
        *) format=${name##*.} ;;
    esac
    status=0
    (cd "$work" && ulimit -c 0 && exec timeout -s KILL 120 "$tool" import "$models/$file" data \
        >stdout.txt 2>stderr.txt) || status=$?
    clear_line=$(grep -F "shellwave-assets: $models/$file: " "$work/stderr.txt" | tail -n 1 || true)
    if [ $status = 0 ] && [ -s "$work/data/kar1.3d" ]; then
        result=imported
        detail=$(grep -F "data/kar1.3d: " "$work/stdout.txt" | sed 's/^.*kar1\.3d: //')
        if grep -q "simplified with" "$work/stdout.txt"; then detail="$detail, simplified"; fi
    elif [ $status = 137 ]; then
        result=hung detail="no end after 120 s"
    elif [ $status = 1 ] && [ -n "$clear_line" ]; then
        result=refused detail=${clear_line#"shellwave-assets: $models/$file: "}
    else
        result=crashed detail="exit status $status: $(head -c 300 "$work/stderr.txt" | tr '\n\t' '  ')"
    fi
    if ls "$work" | grep -q '^core'; then result=crashed detail="core dump; $detail"; fi
    # A sanitizer build's tool reports memory errors and undefined behaviour
    # in our code before its error line: such a run counts as a crash.
    if grep -q -e 'ERROR: AddressSanitizer' -e 'ERROR: LeakSanitizer' -e 'runtime error:' "$work/stderr.txt"; then
        result=crashed detail="sanitizer report: $(grep -m 1 -e 'ERROR: ' -e 'runtime error:' "$work/stderr.txt")"
    fi
    printf '%s\t%s\t%s\t%s\n' "$format" "$result" "$file" "$detail" >"$work.tsv"
    rm -rf "$work"
    exit 0
fi

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD [OUT] [MODELS]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
out=${2:-$(mktemp -d "${TMPDIR:-/tmp}/shellwave-sweep.XXXXXX")}
models=${3:-/usr/share/assimp/models}
tool=$build/shellwave-assets
jobs=${SWEEP_JOBS:-$(nproc)}
for f in "$tool" "$build/tools/model-extensions"; do
    if [ ! -x "$f" ]; then echo "$0: $f missing (build it first)" >&2; exit 2; fi
done
if [ ! -d "$models" ]; then
    echo "$0: $models: no such folder (apt-get install assimp-testmodels)" >&2
    exit 2
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/work.*.tsv

# The model files: every file whose (lower-case) extension is a format.
"$build/tools/model-extensions" >"$out/extensions.txt"
if [ -n "${SWEEP_FILES:-}" ]; then
    cp "$SWEEP_FILES" "$out/files.txt"
else
    (cd "$models" && find . -type f | sed 's|^\./||' | sort) | awk -v list="$out/extensions.txt" '
        BEGIN { while ((getline e < list) > 0) ext[e] = 1 }
        { n = tolower($0); sub(/.*\//, "", n)
          if (n ~ /\.mesh\.xml$/) { print; next }
          k = n; sub(/.*\./, "", k); if (n != k && (k in ext)) print }' >"$out/files.txt"
fi

start=$(date +%s)
tr '\n' '\0' <"$out/files.txt" |
    xargs -0 -P "$jobs" -n 1 sh "$0" --one "$tool" "$out" "$models"
seconds=$(( $(date +%s) - start ))
cat "$out"/work.*.tsv | sort >"$out/records.tsv"
rm -f "$out"/work.*.tsv

# The table: per format, then the reasons for refusals (numbers folded).
awk -F '\t' -v seconds="$seconds" -v jobs="$jobs" '
    { files[$1]++; n[$1, $2]++; total[$2]++; all++
      if ($2 == "refused") { r = $4; gsub(/[0-9]+(\.[0-9]+)?/, "N", r); reasons[$1 "\t" r]++ } }
    END {
        print "| format | files | imported | refused | crashed | hung |"
        print "|---|---|---|---|---|---|"
        for (f in files) line[f] = sprintf("| %s | %d | %d | %d | %d | %d |", f, files[f], n[f, "imported"],
                                            n[f, "refused"], n[f, "crashed"], n[f, "hung"])
        count = 0; for (f in line) keys[++count] = f
        for (i = 2; i <= count; i++) { k = keys[i]; for (j = i - 1; j >= 1 && keys[j] > k; j--) keys[j + 1] = keys[j]; keys[j + 1] = k }
        for (i = 1; i <= count; i++) print line[keys[i]]
        printf "| **all** | %d | %d | %d | %d | %d |\n", all, total["imported"], total["refused"], total["crashed"], total["hung"]
        print ""
        printf "%d files in %d s on %d jobs.\n", all, seconds, jobs
    }' "$out/records.tsv" >"$out/sweep.md"
awk -F '\t' '$2 == "refused" { r = $4; gsub(/[0-9]+(\.[0-9]+)?/, "N", r); print $1 ": " r }' "$out/records.tsv" |
    sort | uniq -c | sort -k2,2 -k1,1nr >"$out/reasons.txt"
cat "$out/sweep.md"
echo "records: $out/records.tsv; reasons for refusals: $out/reasons.txt"
bad=$(awk -F '\t' '$2 == "crashed" || $2 == "hung"' "$out/records.tsv")
if [ -n "$bad" ]; then
    echo "crashed or hung:"
    echo "$bad"
    exit 1
fi
exit 0
