#!/bin/sh
# Runs the whole test suite: installs what is missing, builds, runs the Linux
# tests, then the 32-bit Windows build and its tests under Wine.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)

./scripts/install-deps.sh --all

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
ctest --test-dir build --output-on-failure -j "$jobs"

./scripts/test-windows.sh build
