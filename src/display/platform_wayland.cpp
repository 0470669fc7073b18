// The Wayland platform: libwayland-client for the surfaces and the input,
// wayland-egl and EGL with the desktop OpenGL API for the context, so the
// GL 1.1 and GLU calls of the scene run unchanged (libGL's dispatch follows
// the context EGL makes current).
//
// Four modes (platform_wayland.h): the program full screen, an ordinary
// window, the screen saver and the live wallpaper.  The first two draw into
// one xdg-shell toplevel.  The saver and the wallpaper cover several outputs
// from one process with one EGL context: each output has a layer surface, a
// wl_egl_window and an EGLSurface of its own, and each pass of the one frame
// loop draws the next due output into its surface.  Which output is due:
// one whose previous frame the compositor has taken (its frame callback
// came) and whose frame-rate cap allows a frame now; of those, the one that
// has waited longest, so no output starves.  Every picture is a whole frame
// of the animation at that output's size, and since the clock only grows,
// the clock values an output shows never go back.  An output the compositor
// does not show (covered by a full-screen window) sends no frame callbacks,
// so it costs nothing; when no output is due, the loop waits inside
// await_frame on the connection.
//
// The colour config is 8-8-8-8, chosen by its sizes: Mesa lists 10-bit
// configs first, and some compositors show those black.
#include "src/display/platform_wayland.h"

#include <errno.h>
#include <stdint.h>
#include <fcntl.h>
#include <math.h>
#include <poll.h>
#include <sys/mman.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <wayland-client.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon.h>

#include "src/common/shellwave.h"
#include "src/display/pacer.h"
#include "src/display/stop_request.h"
// The generated layer-shell header names a parameter "namespace", a C++
// keyword.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-shell-client-protocol.h"

WaylandSettings wayland_settings = {WAYLAND_PROGRAM, "shellwave", {}, 0, 0, false, 0.0};

// The window's size until the compositor picks one.
static const int WINDOW_WIDTH = 1280, WINDOW_HEIGHT = 720;

// ---- State ----

static struct wl_display *display;
static struct wl_registry *registry;
static struct wl_compositor *compositor;
static struct xdg_wm_base *wm_base;
static struct zwlr_layer_shell_v1 *layer_shell;
static struct wl_seat *seat;
static struct wl_keyboard *keyboard;
static struct wl_pointer *pointer;
static struct wl_touch *touch;
// The keyboard's keymap: a key is Escape or q by what the keymap makes of
// it, since a keyboard's key codes are its own (a virtual keyboard may give
// any code to any key).
static struct xkb_context *xkb;
static struct xkb_keymap *keymap;
static struct xkb_state *key_state;

static EGLDisplay egl_display = EGL_NO_DISPLAY;
static EGLConfig egl_config;
static EGLContext egl_context = EGL_NO_CONTEXT;
static bool present_opaque;  // EGL_EXT_present_opaque

// The outputs the compositor announces.
const int MAX_OUTPUTS = 16;
struct Output {
    bool used;
    uint32_t global;        // its registry name
    struct wl_output *output;
    char name[64];          // wl_output.name (version 4), else "output-GLOBAL"
    bool described;         // its first done event came
    bool removed;           // its global went away
    int target;             // the surface covering it, or -1
    int scale;              // its buffer scale (2 on a HiDPI output)
    bool refused;           // the compositor closed our surface on it
};
static Output outputs[MAX_OUTPUTS];

// The surfaces drawn into: the toplevel (the program, the window) or one
// layer surface per output.
const int MAX_TARGETS = MAX_OUTPUTS;
struct Target {
    bool used;
    int output;             // index into outputs, -1 for the toplevel
    struct wl_surface *surface;
    struct xdg_surface *xdg_surface;
    struct xdg_toplevel *toplevel;
    struct zwlr_layer_surface_v1 *layer;
    struct wl_egl_window *egl_window;
    EGLSurface egl_surface;
    int width, height;                    // the size being drawn, in buffer pixels
    int logical_width, logical_height;    // the surface's size, in its own units
    int scale;                            // buffer pixels per unit
    int entered_scale;                    // the toplevel's output's scale
    int pending_width, pending_height;    // the size of the last configure
    uint32_t pending_serial;
    bool configure_pending;
    bool configured;                      // a configure has been acknowledged
    bool closed;                          // the compositor closed it
    struct wl_callback *frame;            // the frame callback awaited, or null
    Pacer pacer;                          // the frame-rate cap, the frames, the rate line
    long long last_drawn;                 // ns: when it was last picked
    char entered_output[64];              // the toplevel's output, for the rate line
};
static Target targets[MAX_TARGETS];
static int current = -1;          // the target the loop is drawing into
static int viewport_target = -1;  // the target whose size the viewport has
static int viewport_width, viewport_height;

static bool escape_pressed, q_pressed, any_input, close_requested;
static double pointer_origin_x, pointer_origin_y;
static bool pointer_origin_set;

// ---- Helpers ----

static void fail(const char *what)
{
    fprintf(stderr, "%s: %s\n", wayland_settings.command_name, what);
    exit(1);
}

static void fail_egl(const char *what)
{
    fprintf(stderr, "%s: %s (EGL error 0x%04x)\n", wayland_settings.command_name, what,
            (unsigned)eglGetError());
    exit(1);
}

static void lost_connection()
{
    fail("lost the Wayland connection");
}


static bool layered()
{
    return wayland_settings.mode == WAYLAND_SAVER || wayland_settings.mode == WAYLAND_WALLPAPER;
}

// The program draws unpaced, as on every platform; the other modes draw a
// surface again only once the compositor has asked for its next frame.
static bool paced_by_frame_callbacks()
{
    return wayland_settings.mode != WAYLAND_PROGRAM;
}

// ---- Input ----

static void saver_input()
{
    if (wayland_settings.mode == WAYLAND_SAVER)
        any_input = true;
}

static void keyboard_keymap(void *, struct wl_keyboard *, uint32_t format, int32_t fd,
                            uint32_t size)
{
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void *text = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            if (!xkb)
                xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
            struct xkb_keymap *fresh =
                xkb ? xkb_keymap_new_from_buffer(xkb, (const char *)text, strnlen((const char *)text, size),
                                                 XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                    : NULL;
            munmap(text, size);
            if (fresh) {
                if (key_state)
                    xkb_state_unref(key_state);
                if (keymap)
                    xkb_keymap_unref(keymap);
                keymap = fresh;
                key_state = xkb_state_new(keymap);
            }
        }
    }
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
    saver_input();
    if (!key_state)
        return;
    // XKB key codes are the evdev codes plus 8.
    xkb_keysym_t symbol = xkb_state_key_get_one_sym(key_state, key + 8);
    if (symbol == XKB_KEY_Escape)
        escape_pressed = true;
    if (symbol == XKB_KEY_q || symbol == XKB_KEY_Q)
        q_pressed = true;
}
static void keyboard_modifiers(void *, struct wl_keyboard *, uint32_t, uint32_t depressed,
                               uint32_t latched, uint32_t locked, uint32_t group)
{
    if (key_state)
        xkb_state_update_mask(key_state, depressed, latched, locked, 0, 0, group);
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
    pointer_origin_x = wl_fixed_to_double(x);
    pointer_origin_y = wl_fixed_to_double(y);
    pointer_origin_set = true;
}
static void pointer_leave(void *, struct wl_pointer *, uint32_t, struct wl_surface *)
{
    pointer_origin_set = false;
}
static void pointer_motion(void *, struct wl_pointer *, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    double dx = wl_fixed_to_double(x) - pointer_origin_x;
    double dy = wl_fixed_to_double(y) - pointer_origin_y;
    if (!pointer_origin_set) {
        pointer_origin_x = wl_fixed_to_double(x);
        pointer_origin_y = wl_fixed_to_double(y);
        pointer_origin_set = true;
    } else if (sqrt(dx * dx + dy * dy) > wayland_settings.motion_slack) {
        saver_input();
    }
}
static void pointer_button(void *, struct wl_pointer *, uint32_t, uint32_t, uint32_t,
                           uint32_t state)
{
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

static void touch_down(void *, struct wl_touch *, uint32_t, uint32_t, struct wl_surface *,
                       int32_t, wl_fixed_t, wl_fixed_t)
{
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
    bool has_keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    bool has_pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    bool has_touch = caps & WL_SEAT_CAPABILITY_TOUCH;
    if (has_keyboard && !keyboard) {
        keyboard = wl_seat_get_keyboard(s);
        wl_keyboard_add_listener(keyboard, &keyboard_listener, NULL);
    } else if (!has_keyboard && keyboard) {
        wl_keyboard_release(keyboard);
        keyboard = NULL;
    }
    if (has_pointer && !pointer) {
        pointer = wl_seat_get_pointer(s);
        wl_pointer_add_listener(pointer, &pointer_listener, NULL);
    } else if (!has_pointer && pointer) {
        wl_pointer_release(pointer);
        pointer = NULL;
        pointer_origin_set = false;
    }
    if (has_touch && !touch) {
        touch = wl_seat_get_touch(s);
        wl_touch_add_listener(touch, &touch_listener, NULL);
    } else if (!has_touch && touch) {
        wl_touch_release(touch);
        touch = NULL;
    }
}
static void seat_name(void *, struct wl_seat *, const char *) {}
static const struct wl_seat_listener seat_listener = {seat_capabilities, seat_name};

// ---- Outputs ----

static void output_geometry(void *, struct wl_output *, int32_t, int32_t, int32_t, int32_t,
                            int32_t, const char *, const char *, int32_t)
{
}
static void output_mode(void *, struct wl_output *, uint32_t, int32_t, int32_t, int32_t) {}
static void output_done(void *data, struct wl_output *)
{
    outputs[(long)data].described = true;
}
static void output_scale(void *data, struct wl_output *, int32_t scale)
{
    outputs[(long)data].scale = scale > 0 ? scale : 1;
}
static void output_name(void *data, struct wl_output *, const char *name)
{
    snprintf(outputs[(long)data].name, sizeof outputs[0].name, "%s", name);
}
static void output_description(void *, struct wl_output *, const char *) {}
static const struct wl_output_listener output_listener = {
    output_geometry, output_mode, output_done, output_scale, output_name, output_description};

static void add_output(uint32_t global, uint32_t version)
{
    for (int i = 0; i < MAX_OUTPUTS; i++) {
        if (outputs[i].used)
            continue;
        Output &o = outputs[i];
        memset(&o, 0, sizeof o);
        o.used = true;
        o.global = global;
        o.target = -1;
        o.scale = 1;
        snprintf(o.name, sizeof o.name, "output-%u", (unsigned)global);
        o.output = (struct wl_output *)wl_registry_bind(registry, global, &wl_output_interface,
                                                        version < 4 ? version : 4);
        wl_output_add_listener(o.output, &output_listener, (void *)(long)i);
        return;
    }
}

// ---- Shell objects ----

static void wm_base_ping(void *, struct xdg_wm_base *base, uint32_t serial)
{
    xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {wm_base_ping};

static void registry_global(void *, struct wl_registry *r, uint32_t global, const char *interface,
                            uint32_t version)
{
    if (strcmp(interface, wl_compositor_interface.name) == 0 && !compositor)
        compositor = (struct wl_compositor *)wl_registry_bind(r, global, &wl_compositor_interface,
                                                              version < 4 ? version : 4);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0 && !wm_base) {
        wm_base = (struct xdg_wm_base *)wl_registry_bind(r, global, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !layer_shell)
        layer_shell = (struct zwlr_layer_shell_v1 *)wl_registry_bind(
            r, global, &zwlr_layer_shell_v1_interface, version < 4 ? version : 4);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
        seat = (struct wl_seat *)wl_registry_bind(r, global, &wl_seat_interface,
                                                  version < 5 ? version : 5);
        wl_seat_add_listener(seat, &seat_listener, NULL);
    } else if (strcmp(interface, wl_output_interface.name) == 0)
        add_output(global, version);
}
static void registry_global_remove(void *, struct wl_registry *, uint32_t global)
{
    for (int i = 0; i < MAX_OUTPUTS; i++)
        if (outputs[i].used && outputs[i].global == global)
            outputs[i].removed = true;
}
static const struct wl_registry_listener registry_listener = {registry_global,
                                                              registry_global_remove};

// ---- Surfaces ----

static void surface_enter(void *data, struct wl_surface *, struct wl_output *output)
{
    Target &t = targets[(long)data];
    for (int i = 0; i < MAX_OUTPUTS; i++)
        if (outputs[i].used && outputs[i].output == output) {
            snprintf(t.entered_output, sizeof t.entered_output, "%s", outputs[i].name);
            t.entered_scale = outputs[i].scale;
        }
}
static void surface_leave(void *, struct wl_surface *, struct wl_output *) {}
static const struct wl_surface_listener surface_listener = {surface_enter, surface_leave};

static void note_configure(Target &t, uint32_t serial, int width, int height)
{
    t.pending_serial = serial;
    t.pending_width = width;
    t.pending_height = height;
    t.configure_pending = true;
}

static void layer_configure(void *data, struct zwlr_layer_surface_v1 *, uint32_t serial,
                            uint32_t width, uint32_t height)
{
    note_configure(targets[(long)data], serial, (int)width, (int)height);
}
static void layer_closed(void *data, struct zwlr_layer_surface_v1 *)
{
    targets[(long)data].closed = true;
}
static const struct zwlr_layer_surface_v1_listener layer_listener = {layer_configure,
                                                                     layer_closed};

// The toplevel's size comes with its configure; the xdg_surface's configure
// that follows closes the sequence and carries the serial.
static void toplevel_configure(void *data, struct xdg_toplevel *, int32_t width, int32_t height,
                               struct wl_array *)
{
    Target &t = targets[(long)data];
    t.pending_width = width;
    t.pending_height = height;
}
static void toplevel_close(void *, struct xdg_toplevel *)
{
    close_requested = true;
}
static const struct xdg_toplevel_listener toplevel_listener = {
    .configure = toplevel_configure,
    .close = toplevel_close,
    .configure_bounds = NULL,
    .wm_capabilities = NULL,
};
static void xdg_surface_configure(void *data, struct xdg_surface *, uint32_t serial)
{
    Target &t = targets[(long)data];
    note_configure(t, serial, t.pending_width, t.pending_height);
}
static const struct xdg_surface_listener xdg_surface_listener = {xdg_surface_configure};

static void frame_done(void *data, struct wl_callback *callback, uint32_t)
{
    Target &t = targets[(long)data];
    if (t.frame == callback)
        t.frame = NULL;
    wl_callback_destroy(callback);
}
static const struct wl_callback_listener frame_listener = {frame_done};

static int new_target(int output)
{
    for (int i = 0; i < MAX_TARGETS; i++) {
        if (targets[i].used)
            continue;
        Target &t = targets[i];
        memset(&t, 0, sizeof t);
        t.used = true;
        t.output = output;
        pacer_start(&t.pacer, pacer_period_of_rate(wayland_settings.max_fps));
        t.egl_surface = EGL_NO_SURFACE;
        t.surface = wl_compositor_create_surface(compositor);
        wl_surface_add_listener(t.surface, &surface_listener, (void *)(long)i);
        // Every pixel is opaque: the compositor need draw nothing under it.
        struct wl_region *everything = wl_compositor_create_region(compositor);
        wl_region_add(everything, 0, 0, INT32_MAX, INT32_MAX);
        wl_surface_set_opaque_region(t.surface, everything);
        wl_region_destroy(everything);
        return i;
    }
    return -1;
}

static void create_toplevel()
{
    int i = new_target(-1);
    Target &t = targets[i];
    t.xdg_surface = xdg_wm_base_get_xdg_surface(wm_base, t.surface);
    xdg_surface_add_listener(t.xdg_surface, &xdg_surface_listener, (void *)(long)i);
    t.toplevel = xdg_surface_get_toplevel(t.xdg_surface);
    xdg_toplevel_add_listener(t.toplevel, &toplevel_listener, (void *)(long)i);
    xdg_toplevel_set_title(t.toplevel, "k");
    xdg_toplevel_set_app_id(t.toplevel, "shellwave");
    if (wayland_settings.mode == WAYLAND_PROGRAM)
        xdg_toplevel_set_fullscreen(t.toplevel, NULL);
    wl_surface_commit(t.surface);
}

static bool output_wanted(const Output &o)
{
    if (wayland_settings.mode != WAYLAND_WALLPAPER || wayland_settings.output_count == 0)
        return true;
    for (int i = 0; i < wayland_settings.output_count; i++)
        if (strcmp(wayland_settings.outputs[i], o.name) == 0)
            return true;
    return false;
}

// A layer surface covering the whole output: the saver's above everything
// and taking the keyboard, the wallpaper's below everything and taking no
// input at all (an empty input region), so clicks and keys go to the
// desktop.
static void create_layer_target(int output)
{
    int i = new_target(output);
    if (i < 0)
        return;
    Target &t = targets[i];
    bool saver = wayland_settings.mode == WAYLAND_SAVER;
    t.layer = zwlr_layer_shell_v1_get_layer_surface(
        layer_shell, t.surface, outputs[output].output,
        saver ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        saver ? "shellwave-saver" : "shellwave-wallpaper");
    zwlr_layer_surface_v1_add_listener(t.layer, &layer_listener, (void *)(long)i);
    zwlr_layer_surface_v1_set_anchor(
        t.layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                     ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(t.layer, 0, 0);
    // -1: placed over panels and docks too, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(t.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        t.layer, saver ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                       : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    if (!saver) {
        struct wl_region *nothing = wl_compositor_create_region(compositor);
        wl_surface_set_input_region(t.surface, nothing);
        wl_region_destroy(nothing);
    }
    wl_surface_commit(t.surface);
    outputs[output].target = i;
}

// The context stays current without a surface while a surface it draws
// into goes away.
static void release_current_surface()
{
    eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_context);
    current = -1;
    viewport_target = -1;
}

static void destroy_target(int i)
{
    Target &t = targets[i];
    if (current == i || viewport_target == i)
        release_current_surface();
    if (t.frame)
        wl_callback_destroy(t.frame);
    if (t.egl_surface != EGL_NO_SURFACE)
        eglDestroySurface(egl_display, t.egl_surface);
    if (t.egl_window)
        wl_egl_window_destroy(t.egl_window);
    if (t.layer)
        zwlr_layer_surface_v1_destroy(t.layer);
    if (t.toplevel)
        xdg_toplevel_destroy(t.toplevel);
    if (t.xdg_surface)
        xdg_surface_destroy(t.xdg_surface);
    wl_surface_destroy(t.surface);
    if (t.output >= 0 && outputs[t.output].target == i)
        outputs[t.output].target = -1;
    t.used = false;
}

// Layer surfaces follow the outputs: one for each output announced (and
// wanted), released with its output.  The compositor may close one (an
// output going away): it is released and not made again.
static void follow_outputs()
{
    for (int i = 0; i < MAX_TARGETS; i++) {
        if (!targets[i].used || !targets[i].closed)
            continue;
        if (targets[i].toplevel)
            continue;
        int output = targets[i].output;
        destroy_target(i);
        if (output >= 0)
            outputs[output].refused = true;
    }
    for (int o = 0; o < MAX_OUTPUTS; o++) {
        Output &out = outputs[o];
        if (!out.used)
            continue;
        if (out.removed) {
            if (out.target >= 0)
                destroy_target(out.target);
            wl_output_release(out.output);
            out.used = false;
            continue;
        }
        if (layered() && out.described && out.target < 0 && !out.refused && output_wanted(out))
            create_layer_target(o);
    }
}

// A configure is taken just before the surface is drawn into: the new size
// and its acknowledgement go with the next commit, which is the swap.
static void apply_configure(Target &t)
{
    if (!t.configure_pending)
        return;
    int width = t.pending_width, height = t.pending_height;
    if (width <= 0 || height <= 0) {
        width = t.logical_width > 0 ? t.logical_width : WINDOW_WIDTH;
        height = t.logical_height > 0 ? t.logical_height : WINDOW_HEIGHT;
    }
    if (t.layer)
        zwlr_layer_surface_v1_ack_configure(t.layer, t.pending_serial);
    else
        xdg_surface_ack_configure(t.xdg_surface, t.pending_serial);
    t.configure_pending = false;
    t.configured = true;
    t.logical_width = width;
    t.logical_height = height;
}

// The buffer has the surface's size times its output's scale, so on a
// HiDPI output the frame is drawn at the output's own pixels; the scale
// goes with the next commit too.
static void apply_size(Target &t)
{
    int scale = t.output >= 0 ? outputs[t.output].scale : t.entered_scale;
    if (scale < 1)
        scale = 1;
    int width = t.logical_width * scale, height = t.logical_height * scale;
    if (!t.egl_window) {
        t.egl_window = wl_egl_window_create(t.surface, width, height);
        // Where EGL can say so, the buffers are declared opaque too.
        const EGLAttrib opaque[] = {EGL_PRESENT_OPAQUE_EXT, EGL_TRUE, EGL_NONE};
        t.egl_surface = eglCreatePlatformWindowSurface(egl_display, egl_config, t.egl_window,
                                                       present_opaque ? opaque : NULL);
        if (t.egl_surface == EGL_NO_SURFACE)
            fail_egl("cannot create an EGL surface for a Wayland surface");
    } else if (width != t.width || height != t.height) {
        wl_egl_window_resize(t.egl_window, width, height, 0, 0);
    }
    if (scale != t.scale)
        wl_surface_set_buffer_scale(t.surface, scale);
    t.scale = scale;
    t.width = width;
    t.height = height;
}

// ---- The connection ----

// libwayland finds the socket in XDG_RUNTIME_DIR unless WAYLAND_SOCKET
// hands one over or WAYLAND_DISPLAY is a path; without any it would only
// print a line of its own and fail, so it is not asked.
static bool socket_findable()
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    const char *socket = getenv("WAYLAND_SOCKET");
    const char *name = getenv("WAYLAND_DISPLAY");
    return (runtime && *runtime) || (socket && *socket) || (name && name[0] == '/');
}

bool wayland_connect()
{
    if (!display && socket_findable())
        display = wl_display_connect(NULL);
    return display != NULL;
}

struct wl_display *wayland_connection()
{
    return display;
}

bool wayland_dispatch(int timeout_ms, int wake_fd)
{
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0)
            return false;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    struct pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {wake_fd, POLLIN, 0}};
    int ready = poll(fds, 2, timeout_ms);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display) < 0)
            return false;
    } else {
        wl_display_cancel_read(display);
    }
    if (ready > 0 && (fds[1].revents & POLLIN)) {
        char bytes[16];
        ssize_t ignored = read(wake_fd, bytes, sizeof bytes);
        (void)ignored;
    }
    return wl_display_dispatch_pending(display) >= 0;
}

// The loop's wait: cut short by a stop request, fatal when the connection
// is lost.
static void dispatch(int timeout_ms)
{
    if (!wayland_dispatch(stop_requested() ? 0 : timeout_ms, stop_wake_fd()))
        lost_connection();
}

static void roundtrip()
{
    if (wl_display_roundtrip(display) < 0)
        lost_connection();
}

// ---- EGL ----

static EGLint config_value(EGLConfig c, EGLint attribute)
{
    EGLint value = 0;
    eglGetConfigAttrib(egl_display, c, attribute, &value);
    return value;
}

// Of the window configs for desktop OpenGL, one with exactly 8 bits of red,
// green, blue and alpha, as the render tool's pbuffer has, preferring no
// stencil, and of those the deepest depth buffer, as the program's pixel
// format asks.  The buffers are declared opaque where EGL can say so;
// elsewhere the alpha channel is set to 1 before each swap (see
// wayland_present), so the surface is opaque whatever the compositor makes
// of a buffer's fourth byte.
static void open_egl()
{
    egl_display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, NULL);
    if (egl_display == EGL_NO_DISPLAY || !eglInitialize(egl_display, NULL, NULL))
        fail_egl("cannot initialise EGL on the Wayland display");
    if (!eglBindAPI(EGL_OPENGL_API))
        fail_egl("EGL cannot bind desktop OpenGL");
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                             EGL_BLUE_SIZE,    8,              EGL_ALPHA_SIZE,      8,
                             EGL_DEPTH_SIZE,   16,             EGL_NONE};
    static EGLConfig configs[256];
    EGLint count = 0;
    if (!eglChooseConfig(egl_display, wanted, configs, 256, &count) || count <= 0)
        fail_egl("no EGL window config for desktop OpenGL with a depth buffer");
    int best = -1, best_score = -1;
    for (int i = 0; i < count; i++) {
        if (config_value(configs[i], EGL_RED_SIZE) != 8 ||
            config_value(configs[i], EGL_GREEN_SIZE) != 8 ||
            config_value(configs[i], EGL_BLUE_SIZE) != 8 ||
            config_value(configs[i], EGL_ALPHA_SIZE) != 8)
            continue;
        int score = config_value(configs[i], EGL_DEPTH_SIZE) * 2 +
                    (config_value(configs[i], EGL_STENCIL_SIZE) == 0 ? 1 : 0);
        if (score > best_score) {
            best = i;
            best_score = score;
        }
    }
    if (best < 0)
        fail("no EGL window config with 8-bit red, green, blue and alpha");
    egl_config = configs[best];
    const char *extensions = eglQueryString(egl_display, EGL_EXTENSIONS);
    present_opaque = extensions && strstr(extensions, "EGL_EXT_present_opaque") != NULL;
    const EGLint compatibility[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                    EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    egl_context = eglCreateContext(egl_display, egl_config, EGL_NO_CONTEXT, compatibility);
    if (egl_context == EGL_NO_CONTEXT)
        egl_context = eglCreateContext(egl_display, egl_config, EGL_NO_CONTEXT, NULL);
    if (egl_context == EGL_NO_CONTEXT)
        fail_egl("cannot create a desktop OpenGL compatibility context");
}

// Makes the context current on target i, with the viewport its size.  The
// first time a surface is current its swap interval is set to 0: pacing is
// this file's (frame callbacks, the cap), never a wait inside the swap.
static void make_current(int i)
{
    Target &t = targets[i];
    if (current != i) {
        if (!eglMakeCurrent(egl_display, t.egl_surface, t.egl_surface, egl_context))
            fail_egl("cannot make the OpenGL context current");
        if (t.pacer.frames == 0)
            eglSwapInterval(egl_display, 0);
        current = i;
    }
    if (viewport_target != i || viewport_width != t.width || viewport_height != t.height) {
        // The first surface a context is made current on sets its viewport
        // already; the program's single surface needs nothing else unless
        // it changes size.
        if (viewport_target != -1 || layered())
            glViewport(0, 0, t.width, t.height);
        viewport_target = i;
        viewport_width = t.width;
        viewport_height = t.height;
    }
}

// ---- The platform ----

static void wayland_open_display()
{
    if (!wayland_connect())
        fail("cannot connect to a Wayland compositor (WAYLAND_DISPLAY, XDG_RUNTIME_DIR)");
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    roundtrip();
    roundtrip();
    if (!compositor)
        fail("the Wayland compositor offers no wl_compositor");
    if (layered() && !layer_shell)
        fail("this compositor offers no layer-shell, so the saver and the wallpaper cannot run "
             "here; the program (shellwave) and shellwave --window can");
    if (!layered() && !wm_base)
        fail("the Wayland compositor offers no xdg-shell, so no window can open here");
    open_egl();
    if (layered()) {
        // Surfaces come with outputs; until the first is drawn the context
        // is current without one, which the scene's set-up needs.
        if (!eglMakeCurrent(egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl_context))
            fail_egl("cannot make the OpenGL context current without a surface");
        follow_outputs();
    } else {
        create_toplevel();
        while (!targets[0].configure_pending)
            dispatch(-1);
        apply_configure(targets[0]);
        apply_size(targets[0]);
        make_current(0);
    }
}

static const char *target_name(const Target &t)
{
    return t.output >= 0 ? outputs[t.output].name : t.entered_output[0] ? t.entered_output : "window";
}

// The rate lines due at now, one for each surface whose second is up; the
// time the next is due (-1: none).
static long long report_rates(long long now)
{
    long long next = -1;
    for (int i = 0; i < MAX_TARGETS; i++) {
        Target &t = targets[i];
        if (!t.used || t.pacer.frames == 0)
            continue;
        char name[96], line[160];
        snprintf(name, sizeof name, "shellwave-wayland: %s", target_name(t));
        if (pacer_rate_line(&t.pacer, now, name, line, sizeof line))
            fprintf(stderr, "%s\n", line);
        long long due = t.pacer.rate_start_ns + PACER_SECOND_NS;
        if (next < 0 || due < next)
            next = due;
    }
    return next;
}

static bool stop_wanted()
{
    if (stop_requested() || any_input)
        return true;
    switch (wayland_settings.mode) {
    case WAYLAND_PROGRAM:
        // Escape down, or pressed since the previous poll; nothing else
        // ends the program, not even a close request.
        return escape_pressed;
    case WAYLAND_WINDOW:
        return escape_pressed || q_pressed || close_requested;
    default:
        return false;
    }
}

// Waits until a surface is due, then makes it current: the frame of this
// pass goes to it.  Ends the loop when a stop condition holds.
static bool wayland_await_frame()
{
    dispatch(0);
    for (;;) {
        if (stop_wanted())
            return true;
        follow_outputs();
        long long now = pacer_now_ns();
        long long wake = wayland_settings.show_rate ? report_rates(now) : -1;
        int pick = -1;
        for (int i = 0; i < MAX_TARGETS; i++) {
            Target &t = targets[i];
            if (!t.used || t.closed || (!t.configured && !t.configure_pending) || t.frame)
                continue;
            long long due = pacer_due(&t.pacer, now);
            if (due > now) {
                if (wake < 0 || due < wake)
                    wake = due;
                continue;
            }
            if (pick < 0 || t.last_drawn < targets[pick].last_drawn)
                pick = i;
        }
        if (pick >= 0) {
            apply_configure(targets[pick]);
            apply_size(targets[pick]);
            make_current(pick);
            targets[pick].last_drawn = now;
            return false;
        }
        int timeout = -1;
        if (wake >= 0)
            timeout = wake <= now ? 0 : (int)((wake - now + 999999) / 1000000);
        dispatch(timeout);
    }
}

// The cursor is hidden at each pointer enter (a null cursor), so there is
// nothing to do once per frame.
static void wayland_hide_cursor() {}

// Blending leaves partial alpha values in the frame; compositors that take
// the buffer's fourth byte as coverage would show the desktop through it.
// Only the alpha channel is cleared, to the clear colour's 1, so the colour
// of the frame stays as composed.  Buffers declared opaque need none of
// it: their fourth byte is not presented.
static void make_frame_opaque()
{
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

static void wayland_present()
{
    Target &t = targets[current];
    if (!present_opaque)
        make_frame_opaque();
    if (paced_by_frame_callbacks()) {
        // Asked for before the swap, whose commit carries it.
        t.frame = wl_surface_frame(t.surface);
        wl_callback_add_listener(t.frame, &frame_listener, (void *)(long)current);
    }
    if (!eglSwapBuffers(egl_display, t.egl_surface) && wl_display_get_error(display) != 0)
        lost_connection();
    pacer_presented(&t.pacer, pacer_now_ns());
}

const Platform wayland_platform = {wayland_open_display, wayland_await_frame, wayland_hide_cursor,
                                   wayland_present};
