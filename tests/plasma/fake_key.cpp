// A key press for the KDE tests, through KWin's fake input protocol
// (org_kde_kwin_fake_input, which KWin offers any client when it runs with
// KWIN_WAYLAND_NO_PERMISSION_CHECKS=1), on the compositor in
// $WAYLAND_DISPLAY:
//   fake_key [KEYCODE]
// presses and releases the key of that Linux key code (default 30, A).
// Status 1 with a line if the compositor offers no fake input.
#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

static org_kde_kwin_fake_input *fake_input;

static void global(void *, wl_registry *registry, uint32_t name, const char *interface,
                   uint32_t version)
{
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = (org_kde_kwin_fake_input *)wl_registry_bind(
            registry, name, &org_kde_kwin_fake_input_interface, 4);
}
static void global_remove(void *, wl_registry *, uint32_t) {}
static const wl_registry_listener registry_listener = {global, global_remove};

int main(int argc, char **argv)
{
    uint32_t key = argc > 1 ? (uint32_t)atoi(argv[1]) : KEY_A;
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        fprintf(stderr, "fake_key: no Wayland compositor\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr,
                "fake_key: the compositor offers no org_kde_kwin_fake_input of version 4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "fake_key", "a key press for the tests");
    org_kde_kwin_fake_input_keyboard_key(fake_input, key, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(fake_input, key, WL_KEYBOARD_KEY_STATE_RELEASED);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
