#!/bin/bash
# The README's commands, run as a new user runs them: in a fresh copy of the
# source tree (the files git tracks or would track), block after block, so a
# command that fails as written fails here.
#   run_readme_commands.sh SOURCE_DIR [JOBS]
# A block is run when the line before it (blank lines aside) is
#   <!-- run -->              run from the top of the copy
#   <!-- run in DIR -->       run from DIR of the copy
# Each block runs in bash with -e and pipefail, in the order of the README,
# so later blocks use what earlier ones built.  What the runner changes, and
# only that: ninja builds with JOBS jobs (default 4), `cmake --install` goes
# under the copy's own DESTDIR, and libFuzzer's long runs are cut down to
# one job of a few seconds (-jobs/-workers 1, -runs 100, -max_total_time 3).
# Then, from a folder below the copy, scripts/run.sh without a display must
# print a command that renders a frame from there, and that command must.
set -u
source=$(cd "$1" && pwd) jobs=${2:-4}
. "$source/tests/e2e/lib.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
copy="$scratch/shellwave"

mkdir -p "$copy"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z -co --exclude-standard) | (cd "$source" && tar -c --null -T - -f -) |
        (cd "$copy" && tar -x -f - -p)
else
    (cd "$source" && tar -c --exclude='./build*' -f - .) | (cd "$copy" && tar -x -f - -p)
fi

# ninja with a bounded number of jobs, whoever calls it.
mkdir -p "$scratch/bin"
real_ninja=$(command -v ninja)
printf '#!/bin/sh\nexec %s -j %s "$@"\n' "$real_ninja" "$jobs" >"$scratch/bin/ninja"
chmod +x "$scratch/bin/ninja"
export PATH="$scratch/bin:$PATH" CMAKE_BUILD_PARALLEL_LEVEL=$jobs DESTDIR="$scratch/destdir"

# The marked blocks: "LINE<TAB>DIR" then the block's lines, its indentation
# taken off, then a line "\f" that ends it.
awk '
    function flush() { if (inblock) print "\f"; inblock = 0 }
    /^ *<!-- run( in [^ ]+)? -->$/ {
        flush(); dir = "."
        if (match($0, / in [^ ]+/)) dir = substr($0, RSTART + 4, RLENGTH - 4)
        marked = NR; next
    }
    marked && !inblock && /^[ \t]*$/ { next }
    marked && !inblock {
        match($0, /^ */); indent = RLENGTH
        if (indent < 4) { print "unmarked:" marked > "/dev/stderr"; marked = 0; next }
        print marked "\t" dir; inblock = 1; marked = 0
    }
    inblock && /^[ \t]*$/ { pending = pending "\n"; next }
    inblock {
        match($0, /^ */)
        if (RLENGTH < indent) { flush(); pending = ""; next }
        printf "%s", pending; pending = ""
        print substr($0, indent + 1)
    }
    END { flush() }
' "$copy/README.md" >"$scratch/blocks"

# libFuzzer's long runs, cut down.
bound() {
    sed -E -e 's/-jobs=[0-9]+/-jobs=1/g' -e 's/-workers=[0-9]+/-workers=1/g' \
        -e 's/-runs=[0-9]+/-runs=100/g' -e 's/-max_total_time=[0-9]+/-max_total_time=3/g'
}

count=0
run_block() {
    local line=$1 dir=$2 file=$3
    count=$((count + 1))
    local first
    first=$(grep -m1 . "$file")
    if (cd "$copy/$dir" && timeout 1200 bash -e -o pipefail "$file") >"$scratch/block.log" 2>&1; then
        pass "README line $line (in $dir): $first"
    else
        fail "README line $line (in $dir): $first; output ends:"
        tail -n 15 "$scratch/block.log" | sed 's/^/    /' >&2
    fi
}
block="" header=""
while IFS= read -r text; do
    if [ -z "$header" ]; then
        header=$text block="$scratch/block.sh"
        : >"$block"
    elif [ "$text" = $'\f' ]; then
        bound <"$block" >"$block.bounded"
        run_block "${header%%$'\t'*}" "${header#*$'\t'}" "$block.bounded"
        header=""
    else
        printf '%s\n' "$text" >>"$block"
    fi
done <"$scratch/blocks"
[ "$count" -gt 0 ]
expect "the README marks $count blocks to run"

# scripts/run.sh without a display, from a folder below the copy: one line
# with a command that works from there.
mkdir -p "$copy/docs/here"
said=$(cd "$copy/docs/here" && env -u DISPLAY -u WAYLAND_DISPLAY "$copy/scripts/run.sh" 2>&1 >/dev/null)
status=$?
command=${said##*: }
[ "$status" = 1 ] && [ "$(echo "$said" | grep -c .)" = 1 ] && [ -n "$command" ]
expect "run.sh without a display: status 1 and one line ($said)"
(cd "$copy/docs/here" && eval "$command" >/dev/null 2>&1) && [ -s "$copy/docs/here/frame.png" ]
expect "the command it prints renders frame.png from where it was run: $command"
finish
