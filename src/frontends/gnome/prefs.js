// The preferences window, as GNOME Shell 45 and later load it; the window
// itself is preferences.js, shared with the 43 and 44 form.
import {ExtensionPreferences} from 'resource:///org/gnome/Shell/Extensions/js/extensions/prefs.js';

import {fillWindow} from './preferences.js';

export default class ShellwavePreferences extends ExtensionPreferences {
    fillPreferencesWindow(window) {
        fillWindow(window, this.getSettings());
    }
}
