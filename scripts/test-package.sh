#!/bin/bash
# Installs the Debian package on this machine with apt-get, uses it, and
# purges it again, checking that the purge leaves none of its files behind:
#   scripts/test-package.sh [BUILD]        (default: build)
# It builds the package first (ninja -C BUILD package).  Installing changes
# the machine, so it runs only as root (CTest's package_install, alone; CI
# runs as root): otherwise it is not run and exits 77, which CTest counts as
# skipped.  It refuses when a shellwave package or any file the package
# would install is there already, so that it never replaces or removes
# anything it did not put there.  Whatever happens, the package it installed
# is purged at the end.
set -u
cd "$(dirname "$0")/.."
build=${1:-build}
. tests/e2e/lib.sh

if [ "$(id -u)" != 0 ]; then
    echo "test-package.sh: installing and purging a package needs root; not run" >&2
    exit 77
fi
if ! ninja -C "$build" package >/dev/null 2>&1; then
    echo "FAIL: ninja -C $build package" >&2
    exit 1
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$(realpath "$build/shellwave_${version}_amd64.deb")
echo "package: $deb, $(stat -c %s "$deb") bytes"

if dpkg-query -W -f='${Status}\n' shellwave 2>/dev/null | grep -qv '^unknown ok not-installed$'; then
    echo "test-package.sh: a shellwave package is already on this machine ($(dpkg-query -W -f='${Version} ${Status}' shellwave)); it is left alone and nothing is tested: purge it first" >&2
    exit 1
fi
work=$(mktemp -d)
dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's,/$,,' >"$work/package-paths"
while read -r path; do
    if [ -e "$path" ] && [ ! -d "$path" ]; then
        echo "test-package.sh: $path is on this machine already (not from a package); it is left alone and nothing is tested" >&2
        rm -rf "$work"
        exit 1
    fi
done <"$work/package-paths"

installed=0
purge() {
    if [ "$installed" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 shellwave >"$work/purge.log" 2>&1 ||
            { cat "$work/purge.log" >&2; fail "apt-get purge shellwave"; }
        installed=0
    fi
}
trap 'purge; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

# What /usr and /etc hold before, to compare with what they hold after.
snapshot() { find /usr /etc -xdev 2>/dev/null | LC_ALL=C sort; }
snapshot >"$work/before"

installed=1
if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends \
    "$deb" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "apt-get install $deb"
    exit 1
fi
pass "apt-get install $deb"
dpkg -L shellwave >"$work/listed" 2>/dev/null
grep -qx /usr/bin/shellwave "$work/listed" && grep -qx /usr/share/shellwave/kar1.3d "$work/listed"
expect "dpkg -L shellwave lists $(wc -l <"$work/listed") paths"
# The web page, when the build made one.
if grep -q '^SHELLWAVE_WEB:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    cmp -s /usr/share/shellwave/web/shellwave.html "$build/web/shellwave.html"
    expect "/usr/share/shellwave/web/shellwave.html is the build's page"
    if [ -f "$build/web/shellwave-import.js" ]; then
        cmp -s /usr/share/shellwave/web/shellwave-import.js "$build/web/shellwave-import.js"
        expect "/usr/share/shellwave/web/shellwave-import.js is the build's importer"
    fi
fi

# shellwave-render --frame 0 from a folder without data: the installed data,
# and the same picture as the build's tool draws from the build's data.
mkdir "$work/empty"
(cd "$work/empty" && shellwave-render --frame 0 >"$work/out" 2>"$work/err")
[ $? = 0 ] && [ -f "$work/empty/shellwave-00000.png" ] &&
    grep -q 'using the installed default data in /usr/share/shellwave' "$work/err"
expect "shellwave-render --frame 0 from a folder without data: $(cat "$work/err")"
"$build/shellwave-render" --data "$build/data" --frame 0 --out "$work/build-frame.png" 2>/dev/null
cmp -s "$work/empty/shellwave-00000.png" "$work/build-frame.png"
expect "... the same frame as the build's"
[ "$(cd "$work/empty" && shellwave --version)" = "shellwave $version" ]
expect "shellwave --version"
err=$(cd "$work/empty" && env -u DISPLAY -u WAYLAND_DISPLAY shellwave 2>&1 >/dev/null)
[ $? = 1 ] && echo "$err" | grep -qi display
expect "shellwave without a display reaches the program: '$err'"

# MATE's screen saver runs hacks only from the hack folder, so it is tested
# here, with the package installed.
bash tests/e2e/mate_saver.sh "$build/tests/x11_tool" "$build/tests/saver-shots"
expect "MATE's screen saver runs the installed hack (tests/e2e/mate_saver.sh)"

purge
! dpkg-query -W -f='${Status}\n' shellwave 2>/dev/null | grep -qv '^unknown ok not-installed$'
expect "after apt-get purge: no trace in dpkg's database"
left=0
while read -r path; do
    [ -e "$path" ] || continue
    # A folder may stay where other packages own it too.
    if [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
    fail "left behind: $path"
    left=1
done <"$work/listed"
[ "$left" = 0 ]
expect "every path of dpkg -L is gone (or a folder that other packages own)"
snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/diff"
expect "/usr and /etc hold the same paths as before the install"
sed 's/^/  /' "$work/diff"

finish
