#!/bin/bash
# The extension's GNOME 45-and-later form loaded under gjs against stand-ins
# of the shell's modules (modules_form.js): the extension in one run, the
# preferences window (Gtk 4, on a private Xvfb) in another, since mutter's
# typelib takes Gtk 3.  The stand-ins become a GResource here, at the
# shell's own resource paths.
#   modules_form.sh EXTENSION_DIR
set -u
extension=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/shellwave-modules-form.XXXXXX")
trap 'rm -rf "$work"' EXIT
glib-compile-resources --sourcedir="$here/stand-ins" --target="$work/stand-ins.gresource" \
    "$here/stand-ins/stand-ins.gresource.xml" || exit 1
# mutter's typelibs (Meta, Clutter) live in a folder of their own.
typelibs=$(ls -d /usr/lib/*/mutter-* 2>/dev/null | head -n1)
[ -n "$typelibs" ] || { echo "FAIL: no mutter typelibs (the gnome-shell package)" >&2; exit 1; }
status=0
GSETTINGS_BACKEND=memory GI_TYPELIB_PATH=$typelibs \
    gjs -m "$here/modules_form.js" extension "$work/stand-ins.gresource" "$extension" || status=1
GSETTINGS_BACKEND=memory bash "$here/../e2e/with_xvfb.sh" \
    gjs -m "$here/modules_form.js" prefs "$work/stand-ins.gresource" "$extension" || status=1
exit $status
