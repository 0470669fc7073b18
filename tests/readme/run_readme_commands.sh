#!/bin/bash
# The manual's commands, run as a new user runs them: in a fresh copy of the
# source tree (the files git tracks or would track), block after block, so a
# command that fails as written fails here.
#   run_readme_commands.sh SOURCE_DIR [JOBS]
# The pages are the README, then each page under docs/ that it links, then
# the pages those link, each once, in the order the links come.  A link to a
# page of docs/ that is not there fails, and so does a page of docs/ with
# marked blocks that no link reaches.  A block is run when the line before
# it (blank lines aside) is
#   <!-- run -->              run from the top of the copy
#   <!-- run in DIR -->       run from DIR of the copy
# and such a marker with no indented block after it, or a line that begins
# "<!-- run" in another form, fails.  Each block runs in bash with -e and
# pipefail, page after page in that order, so later blocks use what earlier
# ones built.  What the runner changes, and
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

# The pages, README.md first: each page's links to pages (the target up to
# "#"), resolved from the page's folder, kept when they lie under docs/.
pages=(README.md)
for ((i = 0; i < ${#pages[@]}; i++)); do
    page=${pages[$i]}
    while IFS= read -r target; do
        path=$(realpath -m --relative-to="$copy" "$copy/$(dirname "$page")/$target")
        case $path in docs/*.md) ;; *) continue ;; esac
        if [ ! -f "$copy/$path" ]; then
            fail "$page links $target, which is not there"
            continue
        fi
        case " ${pages[*]} " in *" $path "*) ;; *) pages+=("$path") ;; esac
    done < <(grep -oE '\]\([^)#[:space:]]+\.md(#[^)[:space:]]*)?\)' "$copy/$page" |
        sed -E -e 's/^\]\(//' -e 's/(#[^)]*)?\)$//')
done
while IFS= read -r marked; do
    path=${marked#"$copy/"}
    case " ${pages[*]} " in *" $path "*) ;; *) fail "$path marks blocks to run, and no link from the README reaches it" ;; esac
done < <(find "$copy/docs" -name '*.md' -exec grep -l '^ *<!-- run' {} + 2>/dev/null | sort)

# The marked blocks of every page: "PAGE<TAB>LINE<TAB>DIR" then the block's
# lines, its indentation taken off, then a line "\f" that ends it.  A marker
# without a block, or a malformed one, goes to the list of bad markers.
: >"$scratch/blocks"
: >"$scratch/bad_markers"
for page in "${pages[@]}"; do
    awk -v page="$page" -v bad="$scratch/bad_markers" '
        function flush() { if (inblock) print "\f"; inblock = 0 }
        function unmarked() { print page " line " marked ": a run marker with no indented block after it" > bad; marked = 0 }
        /^ *<!-- run( in [^ ]+)? -->$/ {
            flush(); if (marked) unmarked()
            dir = "."
            if (match($0, / in [^ ]+/)) dir = substr($0, RSTART + 4, RLENGTH - 4)
            marked = NR; next
        }
        /^ *<!-- run/ { print page " line " NR ": not a run marker: " $0 > bad; next }
        marked && !inblock && /^[ \t]*$/ { next }
        marked && !inblock {
            match($0, /^ */); indent = RLENGTH
            if (indent < 4) { unmarked(); next }
            print page "\t" marked "\t" dir; inblock = 1; marked = 0
        }
        inblock && /^[ \t]*$/ { pending = pending "\n"; next }
        inblock {
            match($0, /^ */)
            if (RLENGTH < indent) { flush(); pending = ""; next }
            printf "%s", pending; pending = ""
            print substr($0, indent + 1)
        }
        END { flush(); if (marked) unmarked() }
    ' "$copy/$page" >>"$scratch/blocks"
done
while IFS= read -r complaint; do
    fail "$complaint"
done <"$scratch/bad_markers"

# libFuzzer's long runs, cut down.
bound() {
    sed -E -e 's/-jobs=[0-9]+/-jobs=1/g' -e 's/-workers=[0-9]+/-workers=1/g' \
        -e 's/-runs=[0-9]+/-runs=100/g' -e 's/-max_total_time=[0-9]+/-max_total_time=3/g'
}

count=0
run_block() {
    local page=$1 line=$2 dir=$3 file=$4
    count=$((count + 1))
    local first
    first=$(grep -m1 . "$file")
    if (cd "$copy/$dir" && timeout 1200 bash -e -o pipefail "$file") >"$scratch/block.log" 2>&1; then
        pass "$page line $line (in $dir): $first"
    else
        fail "$page line $line (in $dir): $first; output ends:"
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
        IFS=$'\t' read -r page line dir <<<"$header"
        run_block "$page" "$line" "$dir" "$block.bounded"
        header=""
    else
        printf '%s\n' "$text" >>"$block"
    fi
done <"$scratch/blocks"
[ "$count" -gt 0 ]
expect "the README and the $((${#pages[@]} - 1)) pages of docs/ it reaches mark $count blocks to run: ${pages[*]}"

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
