#!/bin/sh
# The text help2man makes a man page from:
#   help_for_man.sh TOOL --version    TOOL's own --version
#   help_for_man.sh TOOL --help       TOOL's --help, then, for a tool with
#                                     subcommands, each subcommand's --help
#                                     as a section of its own
#   help_for_man.sh TOOL --help OTHER the same, then the options TOOL passes
#                                     on to OTHER, from OTHER's --help (all
#                                     but those TOOL has itself)
# The usage lines name the tool without the build folder it was run from,
# and CLI11's type words (TEXT, INT, REQUIRED) are left out of the option
# lists and its choices shown as A|B, so the page shows what a user types.  Subcommands are taken from
# the tool's own "Subcommands:" list, so a new one appears in the page
# without anyone touching this script.
set -eu
tool=$1 option=$2 other=${3:-}
name=$(basename "$tool")

if [ "$option" = --version ]; then
    exec "$tool" --version
fi

plain() {
    sed -e "s|^Usage: [^ ]*/$name|Usage: $name|" \
        -e 's/ \(TEXT\|INT\|UINT\|FLOAT\)\( \|$\)/\2/' \
        -e 's/ REQUIRED$//' -e 's/ REQUIRED / /' \
        -e 's/ TEXT:{/ {/' \
        -e '/ENUM:value in/{s/ ENUM:value in {\([^}]*\)} OR {[^}]*}/ \1/;s/->[0-9]*,/|/g;s/->[0-9]*//}'
}

help=$("$tool" --help)
case "$help" in
    usage:*)
        # An XScreenSaver hack's usage, one dash to an option: its synopsis
        # (over several lines) as the usage line; the options are described
        # in the page's hand-written OPTIONS.
        printf '%s\n' "$help" | awk '
            NR == 1 { sub(/^usage:/, "Usage:"); line = $0; next }
            /^        +\[/ { sub(/^ +/, " "); line = line $0; next }
            { exit }
            END { print line }'
        exit 0 ;;
esac
printf '%s\n' "$help" | plain

# The subcommands: the first word of each line of the "Subcommands:" list.
subcommands=$(printf '%s\n' "$help" |
    awk '/^Subcommands:/ { list = 1; next } list && /^[^ ]/ { list = 0 } list && NF { print $1 }')
for sub in $subcommands; do
    sub_help=$("$tool" "$sub" --help)
    usage=$(printf '%s\n' "$sub_help" | sed -n "s|^Usage: [^ ]*$name $sub|$name $sub|p")
    # A heading line of its own (help2man makes it a subsection), the
    # subcommand's description, then its arguments and options without the
    # list headings and the -h line that every subcommand has.
    printf '\nThe %s command:\n' "$sub"
    printf '  %s\n' "$usage"
    printf '%s\n' "$sub_help" | sed -n '1p' | sed 's/^/    /'
    printf '%s\n' "$sub_help" | sed -e '1,/^Usage:/d' -e '/^Positionals:$/d' -e '/^Options:$/d' \
        -e '/^  -h,--help /d' -e '/^$/d' | plain
done

# The options passed on to another command, as a section of their own.
if [ -n "$other" ]; then
    other_name=$(basename "$other")
    printf '\nPassed on to %s:\n' "$other_name"
    # Each option is its line and the lines of its description under it;
    # the ones TOOL has itself are left out.
    "$other" --help | sed -e '1,/^Options:$/d' -e '/^$/,$d' |
        awk '/^  -/ { keep = $1 !~ /^(-h,--help|--version|--data|--window)$/ } keep' | plain
fi
