#!/bin/bash
# Runs a command on a private Xvfb server (800x600, 24 bits, GLX) and
# returns its status.
#   with_xvfb.sh COMMAND [ARGS...]
set -u
work=$(mktemp -d)
. "$(dirname "$0")/xvfb.sh"
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 800x600x24 "$work" || exit 1
"$@"
status=$?
exit $status
