#!/bin/sh
# The numbers digest of the wasm core (under node) against the Linux build's,
# byte for byte, both run in the default data folder.
#   compare_digest.sh LINUX_NUMBERS_DIGEST WASM_NUMBERS_DIGEST_JS DATA_DIR WORK_DIR
set -eu
linux=$1 wasm=$2 data=$3 work=$4
mkdir -p "$work"
(cd "$data" && "$linux") >"$work/linux.txt"
(cd "$data" && node "$wasm") >"$work/wasm.txt"
lines=$(wc -l <"$work/linux.txt")
if [ "$lines" -lt 400 ]; then
    echo "the Linux digest has only $lines lines" >&2
    exit 1
fi
if ! cmp -s "$work/linux.txt" "$work/wasm.txt"; then
    echo "the wasm digest differs from the Linux one:" >&2
    diff "$work/linux.txt" "$work/wasm.txt" | head -20 >&2
    exit 1
fi
echo "numbers digest: wasm and Linux agree on all $lines lines"
