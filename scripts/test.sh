#!/bin/sh
# Runs the whole test suite: installs what is missing, then
#   1. the Linux build (GCC) and its CTest suite (as root including the
#      Debian package installed, used and purged: scripts/test-package.sh),
#      then the import over every model of Debian's assimp-testmodels,
#   2. the same suite built with clang, AddressSanitizer and UBSan, with the
#      fuzz targets run for a bounded time, and the import over the test
#      models again with that build's tool,
#   3. the web page built with Emscripten, its numbers digest under node
#      against the Linux build's, and the page in headless Chromium,
#   4. the 32-bit Windows build and its tests under Wine.
# Build folders: build/, build-sanitize/, build/win32/, build-web/.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0

./scripts/install-deps.sh --all

echo "== Linux build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
ctest --test-dir build --output-on-failure -j "$jobs" || status=1

echo "== import over the test models (assimp-testmodels): no crash, no hang"
./scripts/sweep-testmodels.sh build build/sweep || status=1

echo "== sanitizer build, tests and fuzzing"
# The sanitizers' run-times cannot work under an address-space limit, so
# memory is bounded by resident size instead: the asset tool watches its
# isolated children itself (2 GiB), and every other process is ended by
# AddressSanitizer past 3.5 GiB, so that no run of this suite can take a
# machine's memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=3584"
CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSHELLWAVE_SANITIZE=ON -DSHELLWAVE_FUZZ=ON >/dev/null
ninja -C build-sanitize
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" || status=1
./scripts/sweep-testmodels.sh build-sanitize build-sanitize/sweep || status=1

echo "== web page (Emscripten) and its tests in headless Chromium"
npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
emcmake cmake -S . -B build-web -G Ninja -DSHELLWAVE_LINUX_BUILD="$PWD/build" >/dev/null
ninja -C build-web
ctest --test-dir build-web --output-on-failure || status=1

echo "== Windows build and tests under Wine (the zip and the installer with the web page)"
SHELLWAVE_WEB_PAGE="$PWD/build-web/shellwave.html" ./scripts/test-windows.sh build || status=1

exit $status
