#!/bin/bash
# The Debian package, made by CPack from the install rules into a private
# folder (no root needed), as Debian wants it:
#   test_package_contents.sh BUILD VERSION [WEB_PAGE]
# Checks: its name, its control fields (Depends computed by dpkg-shlibdeps,
# Suggests ffmpeg, Enhances xscreensaver), the files under /usr with their
# owners and modes (with WEB_PAGE, the page the build installs, as
# usr/share/shellwave/web/shellwave.html), stripped binaries, and lintian
# with no error.  Lintian's
# whole output (informational tags included) is printed.
set -u
build=$1 version=$2 web_page=${3:-}
# The page's model importer lies beside the page when the build made it.
web_importer=
if [ -n "$web_page" ] && [ -f "$(dirname "$web_page")/shellwave-import.js" ]; then
    web_importer=$(dirname "$web_page")/shellwave-import.js
fi
# And the files the web build makes beside the page, when it made them.
web_extras=
if [ -n "$web_page" ] && [ -f "$(dirname "$web_page")/shellwave-lively.zip" ]; then
    web_extras="shellwave.webmanifest shellwave-sw.js shellwave-192.png shellwave-512.png
        shellwave-wallpaper-engine.zip shellwave-lively.zip wallpaper-engine/shellwave/project.json
        wallpaper-engine/shellwave/shellwave.html wallpaper-engine/shellwave/preview.png"
fi
web_extra_paths=
for f in $web_extras; do web_extra_paths="$web_extra_paths usr/share/shellwave/web/$f"; done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../e2e/lib.sh"

if ! cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
fi
deb="$work/shellwave_${version}_amd64.deb"
size=$(stat -c %s "$deb" 2>/dev/null)
[ -f "$deb" ]
expect "package file shellwave_${version}_amd64.deb ($size bytes)"
[ -f "$deb" ] || exit 1

field() { dpkg-deb -f "$deb" "$1"; }
depends=$(field Depends)
echo "Depends: $depends"
# Each library the binaries link, named by the package dpkg-shlibdeps finds.
for library in libc6 libglfw3 libpng16-16 libegl1 libstdc++6; do
    echo "$depends" | grep -q "\\b$library\\b"
    expect "Depends names $library"
done
[ "$(field Package)" = shellwave ] && [ "$(field Version)" = "$version" ] && [ "$(field Architecture)" = amd64 ]
expect "Package shellwave, Version $version, Architecture amd64"
[ "$(field Suggests)" = ffmpeg ] && [ "$(field Enhances)" = xscreensaver ]
expect "Suggests ffmpeg, Enhances xscreensaver"
maintainer=$(field Maintainer) section=$(field Section)
echo "$maintainer" | grep -q '^[^<]* <[^@>]*@[^>]*>$' && [ -n "$section" ]
expect "Maintainer '$maintainer', Section '$section'"

dpkg-deb -c "$deb" >"$work/contents"
# The GNOME Shell extension's files.
gnome_paths=
for f in metadata.json extension.js prefs.js wallpaper.js renderer.js preferences.js schemas/org.gnome.shell.extensions.shellwave.gschema.xml schemas/gschemas.compiled; do
    gnome_paths="$gnome_paths usr/share/gnome-shell/extensions/shellwave-wallpaper@shellwave/$f"
done
for f in usr/bin/shellwave usr/bin/shellwave-render usr/bin/shellwave-assets usr/libexec/shellwave/shellwave; do
    grep -q "^-rwxr-xr-x root/root .* \./$f\$" "$work/contents"
    expect "$f: 0755 root/root"
done
for f in usr/share/shellwave/sp_txt1.raw usr/share/shellwave/kar.raw usr/share/shellwave/kar1.3d \
    usr/share/man/man1/shellwave.1.gz usr/share/man/man1/shellwave-render.1.gz \
    usr/share/man/man1/shellwave-assets.1.gz usr/share/man/man6/shellwave-saver.6.gz \
    usr/share/applications/shellwave.desktop usr/share/applications/screensavers/shellwave-saver.desktop \
    usr/share/icons/hicolor/256x256/apps/shellwave.png usr/share/doc/shellwave/copyright \
    usr/share/doc/shellwave/changelog.gz ${web_page:+usr/share/shellwave/web/shellwave.html} \
    ${web_importer:+usr/share/shellwave/web/shellwave-import.js} $web_extra_paths $gnome_paths; do
    grep -q "^-rw-r--r-- root/root .* \./$f\$" "$work/contents"
    expect "$f: 0644 root/root"
done
# The Plasma wallpaper, when the build made its plugin.
if [ -f "$build/qml/org/shellwave/wallpaper/libshellwavewallpaper.so" ]; then
    for f in usr/lib/x86_64-linux-gnu/qt5/qml/org/shellwave/wallpaper/libshellwavewallpaper.so \
        usr/lib/x86_64-linux-gnu/qt5/qml/org/shellwave/wallpaper/qmldir \
        usr/share/plasma/wallpapers/org.shellwave.wallpaper/metadata.json \
        usr/share/plasma/wallpapers/org.shellwave.wallpaper/contents/ui/main.qml \
        usr/share/plasma/wallpapers/org.shellwave.wallpaper/contents/ui/ShellwaveView.qml \
        usr/share/plasma/wallpapers/org.shellwave.wallpaper/contents/ui/config.qml \
        usr/share/plasma/wallpapers/org.shellwave.wallpaper/contents/config/main.xml; do
        grep -q "^-rw-r--r-- root/root .* \./$f\$" "$work/contents"
        expect "$f: 0644 root/root"
    done
fi
! grep -v ' \./usr/' "$work/contents" | grep -q . && ! grep -v ' root/root ' "$work/contents" | grep -q .
expect "every path under /usr, owned by root"

mkdir "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
for f in usr/bin/shellwave usr/bin/shellwave-render usr/bin/shellwave-assets usr/libexec/shellwave/shellwave; do
    ! readelf -S "$work/tree/$f" | grep -Eq '\.(symtab|debug_)'
    expect "$f is stripped"
done
grep -qx 'Exec=/usr/libexec/xscreensaver/shellwave-saver --root' \
    "$work/tree/usr/share/applications/screensavers/shellwave-saver.desktop"
expect "MATE's entry runs the hack in XScreenSaver's hack folder"
if [ -n "$web_page" ]; then
    cmp -s "$work/tree/usr/share/shellwave/web/shellwave.html" "$web_page"
    expect "the packaged web page is the build's"
fi
if [ -n "$web_importer" ]; then
    cmp -s "$work/tree/usr/share/shellwave/web/shellwave-import.js" "$web_importer"
    expect "the packaged importer is the build's"
fi
for f in $web_extras; do
    cmp -s "$work/tree/usr/share/shellwave/web/$f" "$(dirname "$web_page")/$f"
    expect "the packaged web/$f is the build's"
done

lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
lintian_status=$?
echo "lintian (status $lintian_status):"
grep -v 'running with root privileges is not recommended' "$work/lintian" | sed 's/^/  /'
[ "$lintian_status" = 0 ] && ! grep -q '^E: ' "$work/lintian"
expect "lintian reports no error"

# Depends that cannot be computed (a dpkg-shlibdeps that finds nothing, as
# when dpkg-dev is missing) fail the package instead of making one without.
mkdir -p "$work/no-shlibdeps/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/no-shlibdeps/bin/dpkg-shlibdeps"
chmod +x "$work/no-shlibdeps/bin/dpkg-shlibdeps"
PATH="$work/no-shlibdeps/bin:$PATH" cpack --config "$build/CPackConfig.cmake" -B "$work/no-shlibdeps/out" \
    >"$work/no-shlibdeps/log" 2>&1
status=$?
[ "$status" != 0 ] && tr -s ' \n' ' ' <"$work/no-shlibdeps/log" | grep -q 'Depends could not be computed.*dpkg-dev' &&
    ! ls "$work/no-shlibdeps/out"/*.deb >/dev/null 2>&1
expect "without computed Depends the package fails (status $status), names dpkg-dev and leaves no .deb"

finish
