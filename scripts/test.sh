#!/bin/sh
# Runs the whole test suite: installs what is missing, then
#   1. the Linux build (GCC), which builds the web page and its model
#      importer with Emscripten into build/web too, and its CTest suite (as
#      root including the Debian package installed, used and purged:
#      scripts/test-package.sh; the page's numbers digest under node, the
#      page and its import in headless Chromium, label web), then the import
#      over every model of Debian's assimp-testmodels,
#   2. the same suite built with clang, AddressSanitizer and UBSan, with the
#      fuzz targets run for a bounded time, and the import over the test
#      models again with that build's tool,
#   3. the 32-bit Windows build and its tests under Wine, the zip and the
#      installer with the Linux build's web page.
# Build folders: build/ (build/web/), build-sanitize/, build/win32/.  The
# import libraries of the Windows tool and of the page's importer
# (scripts/build-deps.sh) are built once and cached.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)
status=0

./scripts/install-deps.sh --all

# The Windows tool's import libraries build (or are found cached) beside the
# Linux build, whose web page needs the WebAssembly ones first; the Windows
# step below waits for them (build-deps.sh builds a prefix once, under a lock).
mkdir -p build
./scripts/build-deps.sh i686-w64-mingw32 >build/build-deps-i686.log 2>&1 &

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

echo "== Windows build and tests under Wine (the zip and the installer with the web page)"
./scripts/test-windows.sh build || status=1

exit $status
