// Stand-in of GNOME Shell 45's
// resource:///org/gnome/Shell/Extensions/js/extensions/prefs.js.
import {settingsOf} from 'resource:///org/gnome/shell/extensions/extension.js';

export class ExtensionPreferences {
    constructor(metadata) {
        this.metadata = metadata;
        this.uuid = metadata.uuid;
        this.path = metadata.path;
    }

    getSettings(schema) {
        return settingsOf(this.path, schema ?? this.metadata['settings-schema']);
    }
}
