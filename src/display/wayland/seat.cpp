// The Wayland platform's seat: its keyboard, pointer and touch, taken as
// they appear and released as they go.  The program ends on Escape, the
// window on Escape or q, the saver on any key, button, touch, scroll or
// pointer motion beyond its slack; the cursor is hidden over every surface.
#include <math.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "src/display/wayland/state.h"

// Turns the seat's events into flags in the shared state, which stop_wanted reads on each pass of
// the frame loop to decide whether to end. The capabilities event drives it: devices are taken or
// released there, and their listeners then do the rest. A keyboard's keymap has to arrive before
// its keys can be told apart, and modifier events keep the key state current between them. The
// flags are only ever set here, never cleared, so a short press between two passes is not lost.
// The any-input flag ends every mode, which is why it is raised in the saver alone.
static void saver_input()
{
    if (wayland_settings.mode == WAYLAND_SAVER)
        way.any_input = true;
}

static void keyboard_keymap(void *, struct wl_keyboard *, uint32_t format, int32_t fd,
                            uint32_t size)
{
    // A zero length cannot be mapped, so an empty keymap is passed over like one of another
    // format; the descriptor is still closed below.
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        // A private mapping, as wl_keyboard requires from version 7 on.
        void *text = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            if (!way.xkb)
                way.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
            // The length is bounded by the mapping, so text without a terminating null is not read
            // past its end.
            struct xkb_keymap *fresh =
                way.xkb ? xkb_keymap_new_from_buffer(
                              way.xkb, (const char *)text, strnlen((const char *)text, size),
                              XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                        : NULL;
            munmap(text, size);
            // A keymap that does not compile leaves the previous one and its state in use.
            if (fresh) {
                if (way.key_state)
                    xkb_state_unref(way.key_state);
                if (way.keymap)
                    xkb_keymap_unref(way.keymap);
                way.keymap = fresh;
                // The new state starts with no modifiers held; the next modifiers event fills them
                // in.
                way.key_state = xkb_state_new(way.keymap);
            }
        }
    }
    // The descriptor is ours once the event arrives, so it is closed on every path, or each keymap
    // would leak one.
    close(fd);
}
static void keyboard_enter(void *, struct wl_keyboard *, uint32_t, struct wl_surface *,
                           struct wl_array *)
{
}
static void keyboard_leave(void *, struct wl_keyboard *, uint32_t, struct wl_surface *) {}
static void keyboard_key(void *, struct wl_keyboard *, uint32_t, uint32_t, uint32_t key,
                         uint32_t state)
{
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED)
        return;
    // Comes before the key state check, so that any key ends the saver even when no keymap could
    // be used.
    saver_input();
    if (!way.key_state)
        return;
    // XKB key codes are the evdev codes plus 8.
    xkb_keysym_t symbol = xkb_state_key_get_one_sym(way.key_state, key + 8);
    if (symbol == XKB_KEY_Escape)
        way.escape_pressed = true;
    // The symbol depends on the modifiers, so q with Shift or Caps Lock arrives as Q; both count.
    if (symbol == XKB_KEY_q || symbol == XKB_KEY_Q)
        way.q_pressed = true;
}
static void keyboard_modifiers(void *, struct wl_keyboard *, uint32_t, uint32_t depressed,
                               uint32_t latched, uint32_t locked, uint32_t group)
{
    // The compositor sends the whole modifier state, not changes. Its group goes in as the locked
    // layout, with the depressed and latched layouts 0.
    if (way.key_state)
        xkb_state_update_mask(way.key_state, depressed, latched, locked, 0, 0, group);
}
static void keyboard_repeat_info(void *, struct wl_keyboard *, int32_t, int32_t) {}
static const struct wl_keyboard_listener keyboard_listener = {
    keyboard_keymap, keyboard_enter,     keyboard_leave,
    keyboard_key,    keyboard_modifiers, keyboard_repeat_info};

// The cursor is hidden over every surface of ours: a null cursor at each
// enter.
static void pointer_enter(void *, struct wl_pointer *p, uint32_t serial, struct wl_surface *,
                          wl_fixed_t x, wl_fixed_t y)
{
    wl_pointer_set_cursor(p, serial, NULL, 0, 0);
    // Coordinates are relative to the surface entered, so the origin is taken anew at each enter;
    // appearing under the pointer is not motion.
    way.pointer_origin_x = wl_fixed_to_double(x);
    way.pointer_origin_y = wl_fixed_to_double(y);
    way.pointer_origin_set = true;
}
static void pointer_leave(void *, struct wl_pointer *, uint32_t, struct wl_surface *)
{
    way.pointer_origin_set = false;
}
static void pointer_motion(void *, struct wl_pointer *, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    double dx = wl_fixed_to_double(x) - way.pointer_origin_x;
    double dy = wl_fixed_to_double(y) - way.pointer_origin_y;
    if (!way.pointer_origin_set) {
        way.pointer_origin_x = wl_fixed_to_double(x);
        way.pointer_origin_y = wl_fixed_to_double(y);
        // Without an origin, this first position becomes it and the distances above go unused.
        way.pointer_origin_set = true;
    } else if (sqrt(dx * dx + dy * dy) > wayland_settings.motion_slack) {
        saver_input();
    }
}
static void pointer_button(void *, struct wl_pointer *, uint32_t, uint32_t, uint32_t,
                           uint32_t state)
{
    // Letting go of a button already held when the saver came up does not end it.
    if (state == WL_POINTER_BUTTON_STATE_PRESSED)
        saver_input();
}
static void pointer_axis(void *, struct wl_pointer *, uint32_t, uint32_t, wl_fixed_t)
{
    saver_input();
}
static void pointer_frame(void *, struct wl_pointer *) {}
static void pointer_axis_source(void *, struct wl_pointer *, uint32_t) {}
static void pointer_axis_stop(void *, struct wl_pointer *, uint32_t, uint32_t) {}
static void pointer_axis_discrete(void *, struct wl_pointer *, uint32_t, int32_t) {}
// Designated: the listener structs grow with each libwayland; events of
// versions newer than the one bound are never sent.
static const struct wl_pointer_listener pointer_listener = {
    .enter = pointer_enter,
    .leave = pointer_leave,
    .motion = pointer_motion,
    .button = pointer_button,
    .axis = pointer_axis,
    .frame = pointer_frame,
    .axis_source = pointer_axis_source,
    .axis_stop = pointer_axis_stop,
    .axis_discrete = pointer_axis_discrete,
    .axis_value120 = NULL,
};

static void touch_down(void *, struct wl_touch *, uint32_t, uint32_t, struct wl_surface *, int32_t,
                       wl_fixed_t, wl_fixed_t)
{
    // Each touch begins with a down, so the motion and up handlers can stay empty.
    saver_input();
}
static void touch_up(void *, struct wl_touch *, uint32_t, uint32_t, int32_t) {}
static void touch_motion(void *, struct wl_touch *, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
static void touch_frame(void *, struct wl_touch *) {}
static void touch_cancel(void *, struct wl_touch *) {}
static const struct wl_touch_listener touch_listener = {
    .down = touch_down,
    .up = touch_up,
    .motion = touch_motion,
    .frame = touch_frame,
    .cancel = touch_cancel,
    .shape = NULL,
    .orientation = NULL,
};

// The seat's devices come and go: a virtual keyboard exists only while the
// program typing into it runs.  Each device is taken when it appears and
// released when it goes.
static void seat_capabilities(void *, struct wl_seat *s, uint32_t caps)
{
    // Each event carries the full set of capabilities, so it is compared with the proxies held: a
    // repeated set changes nothing, and no device is taken twice.
    bool has_keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    bool has_pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    bool has_touch = caps & WL_SEAT_CAPABILITY_TOUCH;
    if (has_keyboard && !way.keyboard) {
        way.keyboard = wl_seat_get_keyboard(s);
        wl_keyboard_add_listener(way.keyboard, &keyboard_listener, NULL);
    } else if (!has_keyboard && way.keyboard) {
        wl_keyboard_release(way.keyboard);
        // Null marks the keyboard as gone, so that a later one is taken. The keymap and key state
        // stay until another keymap replaces them.
        way.keyboard = NULL;
    }
    if (has_pointer && !way.pointer) {
        way.pointer = wl_seat_get_pointer(s);
        wl_pointer_add_listener(way.pointer, &pointer_listener, NULL);
    } else if (!has_pointer && way.pointer) {
        wl_pointer_release(way.pointer);
        way.pointer = NULL;
        // The origin belonged to the pointer that went; a later one must not be measured against
        // it.
        way.pointer_origin_set = false;
    }
    if (has_touch && !way.touch) {
        way.touch = wl_seat_get_touch(s);
        wl_touch_add_listener(way.touch, &touch_listener, NULL);
    } else if (!has_touch && way.touch) {
        wl_touch_release(way.touch);
        way.touch = NULL;
    }
}
static void seat_name(void *, struct wl_seat *, const char *) {}
const struct wl_seat_listener wayland_seat_listener = {seat_capabilities, seat_name};
