// The preferences window, as GNOME Shell 43 and 44 load it; installed as
// prefs.js.  The window itself is preferences.js, shared with the 45 and
// later form.
/* exported init, fillPreferencesWindow */
const ExtensionUtils = imports.misc.extensionUtils;
const Me = ExtensionUtils.getCurrentExtension();

function init() {
}

function fillPreferencesWindow(window) {
    Me.imports.preferences.fillWindow(window, ExtensionUtils.getSettings());
}
