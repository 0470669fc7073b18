#!/bin/bash
# The man pages made at build time from the commands' --help:
#   test_man_pages.sh PAGES_DIR PAGE.SECTION=TOOL...
# Each page renders without a groff warning, and every option that TOOL's
# --help lists, and every option of each of its subcommands, appears in the
# rendered page, as does each subcommand with a section of its own.  For an
# XScreenSaver hack (a usage line of one-dash options) every option of its
# usage is described under OPTIONS, which is written by hand.  A tool that
# gains an option or a subcommand the page does not show fails here.
set -u
pages=$1
shift
. "$(dirname "$0")/../e2e/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The long options a help text lists (at the start of a line, after the
# short form or alone).
options_of() { grep -oE '^ *(-[a-zA-Z],)?--[a-z][a-z0-9-]*' | sed 's/.*--/--/' | sort -u; }

# The options of a hack's usage: each "-word" in its brackets.
hack_options_of() { sed -n '1,/^ *[A-Z]/p' | grep -oE '(\[|\| )-[a-z][a-z-]*' | sed 's/^[[| ]*//' | sort -u; }

for pair in "$@"; do
    page=${pair%%=*} tool=${pair#*=}
    file="$pages/$page"
    warnings=$(groff -man -Tutf8 -ww "$file" 2>&1 >"$work/page.txt")
    col -b <"$work/page.txt" | tr -s ' \t' ' ' >"$work/$page.txt"
    [ -s "$work/$page.txt" ] && [ -z "$warnings" ]
    expect "$page renders without warnings${warnings:+: $warnings}"

    help=$("$tool" --help)
    missing=""
    if [ "${help#usage:}" != "$help" ]; then
        sed -n '/^OPTIONS/,/^[A-Z]/p' "$work/$page.txt" >"$work/options.txt"
        count=0
        for option in $(echo "$help" | hack_options_of); do
            count=$((count + 1))
            grep -qe "^ *$option\b" "$work/options.txt" || missing="$missing $option"
        done
        name=$(basename "$tool")
        [ -z "$missing" ] && [ "$count" -gt 3 ]
        expect "$page describes under OPTIONS every option of $name's usage ($count)${missing:+; missing:$missing}"
        continue
    fi
    for option in $(echo "$help" | options_of); do
        grep -qe "$option\\b" "$work/$page.txt" || missing="$missing $option"
    done
    subcommands=$(echo "$help" |
        awk '/^Subcommands:/ { list = 1; next } list && /^[^ ]/ { list = 0 } list && NF { print $1 }')
    for sub in $subcommands; do
        grep -q "The $sub command:" "$work/$page.txt" || missing="$missing [$sub]"
        # (-h,--help, which every subcommand has, is said once for the tool.)
        for option in $("$tool" "$sub" --help | options_of | grep -vx -e --help); do
            # The subcommand's section holds the option.
            sed -n "/The $sub command:/,/The [a-z]* command:\\|^[A-Z][A-Z ]*\$/p" "$work/$page.txt" |
                grep -qe "$option\\b" || missing="$missing $sub:$option"
        done
    done
    count=$(echo "$help" | options_of | wc -l)
    subs=$(echo ${subcommands:-none}) name=$(basename "$tool")
    [ -z "$missing" ] && [ "$count" -gt 0 ]
    expect "$page shows every option of $name --help ($count options; subcommands: $subs)${missing:+; missing:$missing}"
done
finish
