// The extension's preferences window, shared by both forms of the
// extension (prefs.js for GNOME 45 and later, prefs-legacy.js for 43 and
// 44): the frame-rate cap and the monitors to cover, written to the
// extension's settings, which the running extension follows at once.
import Adw from 'gi://Adw';
import Gdk from 'gi://Gdk?version=4.0';
import Gtk from 'gi://Gtk?version=4.0';

export function fillWindow(window, settings) {
    const page = new Adw.PreferencesPage();
    window.add(page);

    const pace = new Adw.PreferencesGroup({
        title: 'Frame rate',
        description: 'A cap saves battery; the animation then plays slower, one step a frame.',
    });
    page.add(pace);
    const cap = new Adw.ActionRow({
        title: 'Frames a second at most, on each monitor',
        subtitle: '0: as often as the shell shows a frame',
    });
    const spin = Gtk.SpinButton.new_with_range(0, 240, 5);
    spin.valign = Gtk.Align.CENTER;
    settings.bind('max-fps', spin, 'value', 0);
    cap.add_suffix(spin);
    cap.activatable_widget = spin;
    pace.add(cap);

    const which = new Adw.PreferencesGroup({
        title: 'Monitors',
        description: 'With none chosen, every monitor shows the animation.',
    });
    page.add(which);
    const monitors = Gdk.Display.get_default().get_monitors();
    const connectors = [];
    for (let i = 0; i < monitors.get_n_items(); i++)
        connectors.push(monitors.get_item(i));
    for (const monitor of connectors) {
        const connector = monitor.get_connector() ?? '';
        const geometry = monitor.get_geometry();
        const row = new Adw.ActionRow({
            title: connector,
            subtitle: `${monitor.get_model() ?? ''} ${geometry.width}x${geometry.height}`.trim(),
        });
        const toggle = new Gtk.Switch({valign: Gtk.Align.CENTER});
        const chosen = () => settings.get_strv('monitors');
        toggle.active = chosen().length === 0 || chosen().includes(connector);
        toggle.connect('notify::active', () => {
            // The list names the monitors kept; all of them again is the
            // empty list, which also covers monitors plugged in later.
            const all = connectors.map(m => m.get_connector() ?? '');
            let kept = chosen().length === 0 ? all : chosen();
            kept = toggle.active ? [...new Set([...kept, connector])]
                : kept.filter(name => name !== connector);
            const everyOne = all.every(name => kept.includes(name));
            settings.set_strv('monitors', everyOne ? [] : kept);
        });
        row.add_suffix(toggle);
        row.activatable_widget = toggle;
        which.add(row);
    }
}
