// Stand-in of GNOME Shell 45's resource:///org/gnome/shell/extensions/extension.js:
// the Extension base class with the metadata, the folder and getSettings
// as the shell gives them (the schema from the extension's schemas/).
import Gio from 'gi://Gio';

export function settingsOf(path, schemaId) {
    const source = Gio.SettingsSchemaSource.new_from_directory(`${path}/schemas`,
        Gio.SettingsSchemaSource.get_default(), false);
    const schema = source.lookup(schemaId, true);
    if (!schema)
        throw new Error(`no schema ${schemaId} in ${path}/schemas`);
    return new Gio.Settings({settings_schema: schema});
}

export class Extension {
    constructor(metadata) {
        this.metadata = metadata;
        this.uuid = metadata.uuid;
        this.path = metadata.path;
        this.dir = Gio.File.new_for_path(metadata.path);
    }

    getSettings(schema) {
        return settingsOf(this.path, schema ?? this.metadata['settings-schema']);
    }
}
