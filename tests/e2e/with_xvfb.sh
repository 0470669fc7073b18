#!/bin/bash
# Runs a command on a private Xvfb server with GLX and returns its status.
#   with_xvfb.sh [--screen WIDTHxHEIGHTxDEPTH] [--hidpi] COMMAND [ARGS...]
# --screen: the screen (default 800x600x24); --hidpi: desktop scaling of 2,
# announced the way X desktops announce it (Xft.dpi 192 in the root window's
# resources).
set -u
screen=800x600x24 hidpi=0
while [ $# -gt 0 ]; do
    case "$1" in
        --screen) screen=$2; shift 2 ;;
        --hidpi) hidpi=1; shift ;;
        *) break ;;
    esac
done
work=$(mktemp -d)
. "$(dirname "$0")/lib.sh"
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb "$screen" "$work" || exit 1
if [ "$hidpi" = 1 ]; then
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192" || exit 1
fi
"$@"
status=$?
exit $status
