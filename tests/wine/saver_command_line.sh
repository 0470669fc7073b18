#!/bin/bash
# shellwave.scr called from a command line or a script under Wine on Xvfb:
# a mistake in /import or /default is one line on stderr and status 1,
# never a message box that nobody answers; /import takes paths longer than
# MAX_PATH and names in any script (Japanese, Cyrillic) and gives the tool
# the Linux tool's three files; a folder named with a trailing backslash
# reaches the tool as that folder (its own refusal, not its usage hint).
#
#   tests/wine/saver_command_line.sh WIN_BUILD HOST_BUILD
set -uo pipefail
. "$(dirname "$0")/wine_lib.sh"
wine_start saver_command_line "$@"
unpack_app
# Wine takes the command line's bytes in the Unix locale's encoding.
export LC_ALL=C.UTF-8
linux_tool=$host_build/shellwave-assets
if [ ! -x "$linux_tool" ] || [ ! -f "$app/shellwave-assets.exe" ]; then
    fail "the import tools are missing ($linux_tool, $app/shellwave-assets.exe)"
    finish
fi

# A small model without a material: a tetrahedron with texture coordinates.
model_text="v 0 0 0
v 1 0 0
v 0 1 0
v 0 0 1
vt 0 0
vt 1 0
vt 0 1
f 1/1 3/3 2/2
f 1/1 2/2 4/3
f 1/1 4/3 3/3
f 2/2 3/3 4/3"
printf '%s\n' "$model_text" >"$work/tetra.obj"
"$linux_tool" import "$work/tetra.obj" "$work/linux" >/dev/null 2>&1
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
model_dir=$(winepath -u "$appdata\\shellwave\\model" 2>/dev/null)
same_as_linux() {
    local f
    for f in $data_files; do cmp -s "$work/linux/$f" "$model_dir/$f" || return 1; done
}
# One line of the saver's stderr without Wine's notes.
lines_of() { err_of "$1" | grep -v 'debugstr\|^wine'; }
# Runs the saver with ARGS (as `wine` quotes them), or with the command
# line LINE exactly as written; it must end by itself (a box would wait).
call() {
    local tag=$1
    shift
    run_saver "$app" "$tag" "$@"
    wait_up_to 30 exited "$tag" || kill_wine
}
call_line() {
    local tag=$1 line=$2
    rm -f "$work/$tag.rc"
    (cd "$app" && rc=0 && { timeout 30 wine "$win_build/run_command_line.exe" shellwave.scr "$line" \
        >"$work/$tag.out" 2>"$work/$tag.err" || rc=$?; } && echo "$rc" >"$work/$tag.rc")
    exited "$tag" || kill_wine
}

# Mistakes in the command-line calls: one usage line, status 1, no box.
usage_errors=('/import' '/import   ' '/import "unclosed.obj' '/import "a.obj" b' '/import "a\"b.obj"'
              '/default now' '/importx a.obj' '-DEFAULTS')
for line in "${usage_errors[@]}"; do
    call_line usage "$line"
    status=$(status_of usage)
    said=$(lines_of usage)
    [ "$status" = 1 ] && [ "$(printf '%s\n' "$said" | wc -l)" = 1 ] && [[ "$said" == "shellwave: usage: "* ]]
    expect "'$line': status 1 and one usage line, no box (status $status, '$said')"
done

# Long paths (284 and 343 characters) and names in other scripts: imported,
# the Linux tool's three files in the user's model folder.
long_dir() {
    local path=$work/long
    while [ "${#path}" -lt "$1" ]; do path=$path/$(printf 'd%.0s' $(seq 40)); done
    path=${path:0:$1}
    [ "${path: -1}" = / ] && path=${path%/}e
    printf '%s' "$path"
}
# The Windows name of a path under Wine's drive Z: (winepath cuts names
# at MAX_PATH).
windows_of() { printf 'Z:%s' "${1//\//\\}"; }
places=()
for length in 284 343; do
    # The folder's length is chosen so that the model's Windows name
    # (Z: and the path, with "\tetra.obj") has the length wanted.
    places+=("$(long_dir $((length - 2 - 10)))/tetra.obj")
done
places+=("$work/日本/tetra.obj" "$work/Кириллица/модель.obj")
for place in "${places[@]}"; do
    mkdir -p "$(dirname "$place")"
    cp "$work/tetra.obj" "$place"
    windows_name=$(windows_of "$place")
    rm -rf "$model_dir"
    call named /import "$windows_name"
    status=$(status_of named)
    said=$(lines_of named)
    done_line=$(tr -d '\r' <"$work/named.out")
    name=$(basename "$place")
    [ "$status" = 0 ] && same_as_linux && [ -z "$said" ] &&
        [[ "$done_line" == "shellwave: imported $windows_name into "* ]]
    expect "/import of a ${#windows_name}-character name ($name): status 0, the Linux tool's files ($status, '$said')"
done

# A folder with a trailing backslash, as a Unix shell gives it through
# wine (with a blank, Wine quotes it: "...\\"), as written in Windows'
# rules, and as cmd users type it ("...\"): the tool's own refusal.
mkdir -p "$work/models" "$work/my models"
models_win=$(windows_of "$work/models")\\
spaced_win=$(windows_of "$work/my models")\\
folder_calls=("argv|$models_win" "argv|$spaced_win" "line|/import $models_win"
              "line|/import \"${spaced_win}\\\"" "line|/import \"$spaced_win\"")
for folder_call in "${folder_calls[@]}"; do
    IFS='|' read -r how what <<<"$folder_call"
    if [ "$how" = argv ]; then
        call folder /import "$what"
        name=$what
    else
        call_line folder "$what"
        case $what in *"my models"*) name=$spaced_win ;; *) name=$models_win ;; esac
    fi
    status=$(status_of folder)
    said=$(lines_of folder)
    [ "$status" = 1 ] && [ "$(printf '%s\n' "$said" | wc -l)" = 1 ] &&
        [[ "$said" == "shellwave: "*"$name: not a regular file" ]]
    expect "/import ($how) '$what': the tool refuses the folder itself (status $status, '$said')"
done
finish
