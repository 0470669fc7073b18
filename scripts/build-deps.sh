#!/bin/bash
# Builds the import libraries of shellwave-assets for another target, from
# Debian's own source packages, as static libraries in a cached prefix:
#
#   scripts/build-deps.sh TARGET        TARGET: i686-w64-mingw32 or emscripten
#
# Prints the pinned versions on stderr and the prefix on stdout (last line),
# for CMAKE_PREFIX_PATH.  The prefix is
#   ${SHELLWAVE_DEPS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/shellwave-deps}/TARGET-KEY
# where KEY is a hash of the pins, this script, the CMake glue it builds with
# (cmake/deps/) and the compiler's package version, so a change to any of them builds a new
# prefix and a second run with none reuses the first at once.
#
# The sources are the pinned Debian source packages, fetched with apt-get
# source (a deb-src entry for the main archive already used for binaries is
# added if there is none) and unpacked with dpkg-source, which applies
# Debian's own patches; nothing else is changed in them, only build options
# are chosen here.  Debian's repacked assimp leaves out minizip and utfcpp and
# is patched to use the system's draco: those come from their own Debian
# packages too (utfcpp, header only, from its binary package, since the
# archive serves no source for it).
#
# SHELLWAVE_DEPS_JOBS sets the build's parallel jobs (default 6).
set -euo pipefail

usage() { echo "usage: $0 i686-w64-mingw32|emscripten" >&2; exit 2; }
[ $# -eq 1 ] || usage
TARGET=$1
case "$TARGET" in i686-w64-mingw32|emscripten) ;; *) usage ;; esac

HERE=$(cd "$(dirname "$0")/.." && pwd)
GLUE=$HERE/cmake/deps
JOBS=${SHELLWAVE_DEPS_JOBS:-6}
CACHE=${SHELLWAVE_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/shellwave-deps}

# Source packages, exactly these versions.  libpng1.6 and zlib: the main
# archive's versions (the security suite serves no sources).
SOURCES=(
    zlib=1:1.2.13.dfsg-1
    minizip=1.1-8+deb12u1
    libpng1.6=1.6.39-2+deb12u5
    libjpeg-turbo=1:2.1.5-2
    meshoptimizer=0.18+dfsg-2
    draco=1.5.5+dfsg-2
    assimp=5.2.5~ds0-1
)
# Header-only, from its binary package.
HEADERS=(libutfcpp-dev=3.2.3-1)

case "$TARGET" in
    i686-w64-mingw32)
        COMPILER_PKGS="g++-mingw-w64-i686-win32 mingw-w64-i686-dev"
        TOOLCHAIN=$GLUE/mingw32.cmake ;;
    emscripten)
        COMPILER_PKGS="emscripten clang-14"
        TOOLCHAIN=$GLUE/emscripten.cmake
        # Emscripten's JavaScript optimiser needs Debian's acorn module;
        # draco's build asks where Emscripten is.
        export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
        export EMSCRIPTEN=/usr/share/emscripten ;;
esac

say() { echo "build-deps: $*" >&2; }

compiler_versions() {
    local p v
    for p in $COMPILER_PKGS; do
        v=$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null) || {
            say "the compiler package $p is not installed"; exit 1; }
        echo "$p=$v"
    done
}

COMPILERS=$(compiler_versions)
KEY=$( { printf '%s\n' "$TARGET" "${SOURCES[@]}" "${HEADERS[@]}" "$COMPILERS"
         cat "$0" "$TOOLCHAIN" "$GLUE"/zlib/CMakeLists.txt "$GLUE"/minizip/CMakeLists.txt; } |
       sha256sum | cut -c1-16)
PREFIX=$CACHE/$TARGET-$KEY

print_versions() {
    say "target $TARGET, prefix $PREFIX"
    sed 's/^/build-deps:   /' "$PREFIX/versions.txt" >&2
}

if [ -f "$PREFIX/versions.txt" ]; then
    print_versions
    echo "$PREFIX"
    exit 0
fi

mkdir -p "$CACHE"
# One build of a prefix at a time; a second caller waits and then reuses it.
exec 9>"$CACHE/$TARGET-$KEY.lock"
flock 9
if [ -f "$PREFIX/versions.txt" ]; then
    print_versions
    echo "$PREFIX"
    exit 0
fi

for tool in cmake ninja dpkg-source pkg-config; do
    command -v $tool >/dev/null || { say "$tool is missing (scripts/install-deps.sh --all)"; exit 1; }
done

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

# The main archive's URI and suite, as apt already uses them for binaries:
# a deb822 stanza or a one-line entry whose suite is the release's codename.
main_archive() {
    local codename f
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v want="$codename" '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " want " ") && uris != "") {
                    split(uris, u, " "); print u[1], want; found = 1; exit
                }
                types = ""; uris = ""; suites = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^Types:/  { sub(/^Types:[ \t]*/, ""); types = $0 }
            /^URIs:/   { sub(/^URIs:[ \t]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
            END { if (!found) flush() }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v want="$codename" '
            $1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                          if ($(i + 1) == want) { print $i, want; exit } }' "$f"
    done
}

SRC_LIST=/etc/apt/sources.list.d/shellwave-deb-src.sources
ensure_deb_src() {
    if apt-get source --print-uris "${SOURCES[0]}" >/dev/null 2>&1; then return; fi
    local line uri suite
    line=$(main_archive | head -n 1)
    [ -n "$line" ] || { say "no main archive among apt's sources to take sources from"; exit 1; }
    read -r uri suite <<<"$line"
    say "adding the source entry $SRC_LIST for $uri $suite"
    printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$uri" "$suite" | $SUDO tee "$SRC_LIST" >/dev/null
    # Only the new entry's index is fetched; the others are left as they are.
    $SUDO apt-get update -qq -o Dir::Etc::sourcelist="$SRC_LIST" \
        -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0
}

# The source packages, downloaded once into the cache (apt checks them
# against the archive's signed index, dpkg-source against the .dsc).
DOWNLOADS=$CACHE/downloads
fetch_sources() {
    mkdir -p "$DOWNLOADS"
    local pin name version dsc need=()
    for pin in "${SOURCES[@]}"; do
        name=${pin%%=*}; version=${pin#*=}
        dsc="$DOWNLOADS/${name}_${version#*:}.dsc"
        [ -f "$dsc" ] || need+=("$pin")
    done
    for pin in "${HEADERS[@]}"; do
        name=${pin%%=*}; version=${pin#*=}
        compgen -G "$DOWNLOADS/${name}_${version#*:}_*.deb" >/dev/null || need+=("$pin")
    done
    [ ${#need[@]} -eq 0 ] && return
    ensure_deb_src
    local sources=() headers=()
    for pin in "${need[@]}"; do
        case " ${HEADERS[*]} " in *" $pin "*) headers+=("$pin") ;; *) sources+=("$pin") ;; esac
    done
    (cd "$DOWNLOADS"
     if [ ${#sources[@]} -gt 0 ]; then apt-get source -qq --download-only "${sources[@]}" >&2; fi
     if [ ${#headers[@]} -gt 0 ]; then apt-get download -qq "${headers[@]}" >&2; fi) 2> >(grep -v "unsandboxed" >&2)
}

START=$(date +%s)
fetch_sources

WORK=$CACHE/work/$TARGET-$KEY
# Built in place (the installed CMake and pkg-config files name it); it
# counts as done once versions.txt is written, last.
STAGE=$PREFIX
rm -rf "$WORK" "$STAGE"
mkdir -p "$WORK/src" "$STAGE"
export SHELLWAVE_DEPS_STAGE=$STAGE
# pkg-config sees only the prefix being built, never the build machine's .pc files.
export PKG_CONFIG_LIBDIR=$STAGE/lib/pkgconfig PKG_CONFIG_PATH=
LOG=$WORK/build.log
: >"$LOG"

source_dir() {  # the unpacked folder of source package $1
    local pin name version
    for pin in "${SOURCES[@]}"; do
        name=${pin%%=*}; version=${pin#*=}
        if [ "$name" = "$1" ]; then
            version=${version#*:}
            echo "$WORK/src/$name-${version%-*}"
            return
        fi
    done
    exit 1
}

for pin in "${SOURCES[@]}"; do
    name=${pin%%=*}; version=${pin#*=}
    dpkg-source -q -x "$DOWNLOADS/${name}_${version#*:}.dsc" "$(source_dir "$name")" >>"$LOG" 2>&1
done
dpkg-deb -x "$DOWNLOADS"/libutfcpp-dev_*.deb "$WORK/utfcpp"
UTF8CPP_INCLUDE=$WORK/utfcpp/usr/include/utf8cpp

# Debian builds with CMAKE_BUILD_TYPE=None and -O2: no NDEBUG, the same
# asserts as the Linux libraries.  The flags go in the None configuration's
# variables, so the toolchain's own (CMAKE_<LANG>_FLAGS_INIT) stay.
CMAKE_COMMON=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=None
    -DCMAKE_C_FLAGS_NONE=-O2 -DCMAKE_CXX_FLAGS_NONE=-O2
    -DCMAKE_INSTALL_PREFIX="$STAGE" -DCMAKE_PREFIX_PATH="$STAGE" -DCMAKE_INSTALL_LIBDIR=lib
    -DBUILD_SHARED_LIBS=OFF -DZLIB_INCLUDE_DIR="$STAGE/include" -DZLIB_LIBRARY="$STAGE/lib/libz.a")

build() {  # build NAME SOURCE_DIR CMAKE_OPTIONS...
    local name=$1 src=$2 t0=$SECONDS
    shift 2
    say "building $name"
    if ! { cd "$WORK" && cmake -S "$src" -B "$WORK/build-$name" "${CMAKE_COMMON[@]}" "$@" &&
           ninja -C "$WORK/build-$name" -j "$JOBS" install; } >>"$LOG" 2>&1; then
        tail -n 40 "$LOG" >&2
        say "building $name failed; the whole log is $LOG"
        exit 1
    fi
    say "  $name: $((SECONDS - t0)) s"
}

build zlib "$GLUE/zlib" -DZLIB_SOURCE="$(source_dir zlib)"

minizip_version=${SOURCES[1]#*=}
build minizip "$GLUE/minizip" -DMINIZIP_SOURCE="$(source_dir minizip)" -DMINIZIP_VERSION="${minizip_version%-*}"

png_opts=(-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF)
# Emscripten calls its processor x86, but it has no SSE2 for libpng's filters.
[ "$TARGET" = emscripten ] && png_opts+=(-DPNG_HARDWARE_OPTIMIZATIONS=OFF)
build libpng "$(source_dir libpng1.6)" "${png_opts[@]}"

# No SIMD: the accurate integer DCT the decoder uses gives the same pixels
# with and without it, and neither target has NASM here.
# Its own GNUInstallDirs takes a relative library folder from the current
# folder, not the prefix.
jpeg_opts=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON -DWITH_SIMD=OFF -DWITH_JAVA=OFF
    -DCMAKE_INSTALL_LIBDIR="$STAGE/lib")
# CMake's type-size check misreads Emscripten's optimised output (it found
# a 7-byte size_t); both types are 4 bytes on wasm32.
[ "$TARGET" = emscripten ] && jpeg_opts+=(-DHAVE_SIZE_T=TRUE -DSIZE_T=4
    -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4)
build libjpeg-turbo "$(source_dir libjpeg-turbo)" "${jpeg_opts[@]}"

# meshoptimizer builds with -Werror; GCC 12 for i686 warns falsely about a
# bounded memcpy in its SIMD filters, which the tools do not use.
meshopt_opts=(-DMESHOPT_BUILD_SHARED_LIBS=OFF)
[ "$TARGET" = i686-w64-mingw32 ] &&
    meshopt_opts+=(-DCMAKE_CXX_FLAGS_NONE="-O2 -Wno-array-bounds -Wno-stringop-overflow")
build meshoptimizer "$(source_dir meshoptimizer)" "${meshopt_opts[@]}"

# Debian's assimp reads Draco-compressed glTF through the system's draco.
# Only the library is needed: no JavaScript glue, no transcoder, no tests.
build draco "$(source_dir draco)" -DDRACO_JS_GLUE=OFF -DDRACO_TESTS=OFF \
    -DDRACO_TRANSCODER_SUPPORTED=OFF

# assimp with Debian's configuration (draco enabled, the system's zlib,
# minizip and utfcpp) and every importer; no exporters, tools, tests or docs,
# which the tools do not use.
build assimp "$(source_dir assimp)" \
    -DCMAKE_CXX_FLAGS_NONE="-O2 -DASSIMP_ENABLE_DRACO=1 -I$UTF8CPP_INCLUDE" \
    -DCMAKE_C_FLAGS_NONE="-O2 -DASSIMP_ENABLE_DRACO=1" \
    -Ddraco_DIR="$STAGE/share/cmake/draco" \
    -DASSIMP_BUILD_ZLIB=OFF -DASSIMP_BUILD_DRACO=OFF -DASSIMP_NO_EXPORT=ON \
    -DASSIMP_BUILD_ASSIMP_TOOLS=OFF -DASSIMP_BUILD_SAMPLES=OFF -DASSIMP_BUILD_TESTS=OFF \
    -DASSIMP_BUILD_DOCS=OFF -DASSIMP_WARNINGS_AS_ERRORS=OFF -DASSIMP_INSTALL_PDB=OFF \
    -DASSIMP_BUILD_ASSIMP_VIEW=OFF -DASSIMP_DOUBLE_PRECISION=OFF

mkdir -p "$STAGE/include/utf8cpp"
cp -r "$UTF8CPP_INCLUDE/." "$STAGE/include/utf8cpp/"
# The libraries' own programs, manuals and documents are not needed.
rm -rf "$STAGE/bin" "$STAGE/share/man" "$STAGE/share/doc"
for lib in libassimp.a libdraco.a libmeshoptimizer.a libminizip.a libpng16.a libjpeg.a libturbojpeg.a libz.a; do
    [ -f "$STAGE/lib/$lib" ] || { say "the prefix lacks lib/$lib"; exit 1; }
done

# Nothing in the prefix may name the build machine's own libraries.
if grep -rIl -e '/usr/lib/x86_64-linux-gnu' -e '/usr/include' "$STAGE"/lib/cmake "$STAGE"/lib/pkgconfig \
        "$STAGE"/share 2>/dev/null | grep -q .; then
    say "the prefix refers to the build machine's libraries:"
    grep -rIl -e '/usr/lib/x86_64-linux-gnu' -e '/usr/include' "$STAGE"/lib/cmake "$STAGE"/lib/pkgconfig \
        "$STAGE"/share >&2 || true
    exit 1
fi

{
    printf '%s\n' "${SOURCES[@]}" "${HEADERS[@]}" | sed 's/^/source /'
    echo "$COMPILERS" | sed 's/^/compiler /'
    echo "built in $(($(date +%s) - START)) s with $JOBS jobs"
} >"$STAGE/versions.txt.new"
mv "$STAGE/versions.txt.new" "$STAGE/versions.txt"
rm -rf "$WORK"
print_versions
echo "$PREFIX"
