// The Wayland platform's drawing surfaces: a wl_surface with its role (the
// xdg-shell toplevel of the program and the window, a layer surface
// covering one output for the saver and the wallpaper, a full-screen
// toplevel on one output for the saver where there is no layer-shell, a
// toplevel of the host's size for the hosted wallpaper), its configures and
// size, its wl_egl_window and EGLSurface, and its frame callbacks.
#include <stdio.h>
#include <string.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "src/display/wayland/state.h"
// The generated layer-shell header names a parameter "namespace", a C++
// keyword.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-shell-client-protocol.h"

// The window's size until the compositor picks one.
static const int WINDOW_WIDTH = 1280, WINDOW_HEIGHT = 720;

static WaylandSurface *of(void *data)
{
    return (WaylandSurface *)data;
}

// ---- Listeners ----

static void surface_enter(void *data, struct wl_surface *, struct wl_output *output)
{
    WaylandSurface *s = of(data);
    for (WaylandOutput &o : way.outputs)
        if (o.in_use && o.output == output) {
            snprintf(s->entered_output, sizeof s->entered_output, "%s", o.name);
            s->entered_scale = o.scale;
        }
}
static void surface_leave(void *, struct wl_surface *, struct wl_output *) {}
static const struct wl_surface_listener surface_listener = {surface_enter, surface_leave};

static void note_configure(WaylandSurface *s, uint32_t serial, int width, int height)
{
    s->pending_serial = serial;
    s->pending_width = width;
    s->pending_height = height;
    s->configure_pending = true;
}

static void layer_configure(void *data, struct zwlr_layer_surface_v1 *, uint32_t serial,
                            uint32_t width, uint32_t height)
{
    note_configure(of(data), serial, (int)width, (int)height);
}
static void layer_closed(void *data, struct zwlr_layer_surface_v1 *)
{
    of(data)->closed = true;
}
static const struct zwlr_layer_surface_v1_listener layer_listener = {layer_configure, layer_closed};

// The toplevel's size comes with its configure; the xdg_surface's configure
// that follows closes the sequence and carries the serial.
static void toplevel_configure(void *data, struct xdg_toplevel *, int32_t width, int32_t height,
                               struct wl_array *)
{
    of(data)->pending_width = width;
    of(data)->pending_height = height;
}
static void toplevel_close(void *, struct xdg_toplevel *)
{
    way.close_requested = true;
}
static const struct xdg_toplevel_listener toplevel_listener = {
    .configure = toplevel_configure,
    .close = toplevel_close,
    .configure_bounds = NULL,
    .wm_capabilities = NULL,
};
static void xdg_surface_configure(void *data, struct xdg_surface *, uint32_t serial)
{
    WaylandSurface *s = of(data);
    note_configure(s, serial, s->pending_width, s->pending_height);
}
static const struct xdg_surface_listener xdg_surface_listener = {xdg_surface_configure};

static void frame_done(void *data, struct wl_callback *callback, uint32_t)
{
    WaylandSurface *s = of(data);
    if (s->frame == callback)
        s->frame = NULL;
    wl_callback_destroy(callback);
}
static const struct wl_callback_listener frame_listener = {frame_done};

// ---- Making and ending ----

void wayland_surface_start(WaylandSurface *s, WaylandOutput *output)
{
    memset(s, 0, sizeof *s);
    s->in_use = true;
    s->output = output;
    s->egl_surface = EGL_NO_SURFACE;
    pacer_start(&s->pacer, pacer_period_of_rate(wayland_settings.max_fps));
    s->surface = wl_compositor_create_surface(way.compositor);
    wl_surface_add_listener(s->surface, &surface_listener, s);
    // Every pixel is opaque: the compositor need draw nothing under it.
    struct wl_region *everything = wl_compositor_create_region(way.compositor);
    wl_region_add(everything, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_set_opaque_region(s->surface, everything);
    wl_region_destroy(everything);
}

// An xdg-shell toplevel of app id shellwave with that title; committed by
// the caller once its state is set.
static void give_toplevel_role(WaylandSurface *s, const char *title)
{
    s->xdg_surface = xdg_wm_base_get_xdg_surface(way.wm_base, s->surface);
    xdg_surface_add_listener(s->xdg_surface, &xdg_surface_listener, s);
    s->toplevel = xdg_surface_get_toplevel(s->xdg_surface);
    xdg_toplevel_add_listener(s->toplevel, &toplevel_listener, s);
    xdg_toplevel_set_title(s->toplevel, title);
    xdg_toplevel_set_app_id(s->toplevel, "shellwave");
}

void wayland_surface_make_toplevel(WaylandSurface *s)
{
    give_toplevel_role(s, "k");
    if (wayland_settings.mode == WAYLAND_PROGRAM)
        xdg_toplevel_set_fullscreen(s->toplevel, NULL);
    wl_surface_commit(s->surface);
}

// The compositor places a full-screen toplevel above every ordinary window
// (and, on GNOME, above the top bar) on the output it names; the seat's
// focus goes to one of them, so keys come as to the layer-shell saver.
void wayland_surface_make_fullscreen(WaylandSurface *s)
{
    give_toplevel_role(s, "shellwave-saver");
    xdg_toplevel_set_fullscreen(s->toplevel, s->output->output);
    wl_surface_commit(s->surface);
}

// Of a fixed size (the same least and greatest size, so the compositor
// neither maximizes nor resizes it) and taking no input: the host shows it
// where it wants, its own way.
void wayland_surface_make_hosted(WaylandSurface *s, int id)
{
    char title[48];
    snprintf(title, sizeof title, "shellwave-wallpaper %d", id);
    give_toplevel_role(s, title);
    xdg_toplevel_set_min_size(s->toplevel, s->fixed_width, s->fixed_height);
    xdg_toplevel_set_max_size(s->toplevel, s->fixed_width, s->fixed_height);
    struct wl_region *nothing = wl_compositor_create_region(way.compositor);
    wl_surface_set_input_region(s->surface, nothing);
    wl_region_destroy(nothing);
    wl_surface_commit(s->surface);
}

// A layer surface covering the whole output: the saver's above everything
// and taking the keyboard, the wallpaper's below everything and taking no
// input at all (an empty input region), so clicks and keys go to the
// desktop.
void wayland_surface_make_layer(WaylandSurface *s)
{
    bool saver = wayland_settings.mode == WAYLAND_SAVER;
    s->layer = zwlr_layer_shell_v1_get_layer_surface(
        way.layer_shell, s->surface, s->output->output,
        saver ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        saver ? "shellwave-saver" : "shellwave-wallpaper");
    zwlr_layer_surface_v1_add_listener(s->layer, &layer_listener, s);
    zwlr_layer_surface_v1_set_anchor(
        s->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                      ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(s->layer, 0, 0);
    // -1: placed over panels and docks too, not beside them.
    zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        s->layer, saver ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                        : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    if (!saver) {
        struct wl_region *nothing = wl_compositor_create_region(way.compositor);
        wl_surface_set_input_region(s->surface, nothing);
        wl_region_destroy(nothing);
    }
    wl_surface_commit(s->surface);
}

// The context stays current without a surface while a surface it draws
// into goes away.
static void release_current_surface()
{
    eglMakeCurrent(way.egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, way.egl_context);
    way.current = NULL;
    way.viewport_of = NULL;
}

void wayland_surface_destroy(WaylandSurface *s)
{
    if (!s->in_use)
        return;
    if (way.current == s || way.viewport_of == s)
        release_current_surface();
    if (s->frame)
        wl_callback_destroy(s->frame);
    if (s->egl_surface != EGL_NO_SURFACE)
        eglDestroySurface(way.egl_display, s->egl_surface);
    if (s->egl_window)
        wl_egl_window_destroy(s->egl_window);
    if (s->layer)
        zwlr_layer_surface_v1_destroy(s->layer);
    if (s->toplevel)
        xdg_toplevel_destroy(s->toplevel);
    if (s->xdg_surface)
        xdg_surface_destroy(s->xdg_surface);
    wl_surface_destroy(s->surface);
    s->in_use = false;
}

// ---- Configures, sizes and frames ----

// The new size and its acknowledgement go with the next commit, which is
// the swap.
void wayland_surface_apply_configure(WaylandSurface *s)
{
    if (!s->configure_pending)
        return;
    int width = s->pending_width, height = s->pending_height;
    if (s->fixed_width > 0) {
        width = s->fixed_width;
        height = s->fixed_height;
    }
    if (width <= 0 || height <= 0) {
        width = s->logical_width > 0 ? s->logical_width : WINDOW_WIDTH;
        height = s->logical_height > 0 ? s->logical_height : WINDOW_HEIGHT;
    }
    if (s->layer)
        zwlr_layer_surface_v1_ack_configure(s->layer, s->pending_serial);
    else
        xdg_surface_ack_configure(s->xdg_surface, s->pending_serial);
    s->configure_pending = false;
    s->configured = true;
    s->logical_width = width;
    s->logical_height = height;
}

// The buffer has the surface's size times its output's scale, so on a
// HiDPI output the frame is drawn at the output's own pixels; the scale
// goes with the next commit too.
void wayland_surface_apply_size(WaylandSurface *s)
{
    int scale = s->output ? s->output->scale : s->entered_scale;
    if (scale < 1 || s->fixed_width > 0)
        scale = 1;
    int width = s->logical_width * scale, height = s->logical_height * scale;
    if (!s->egl_window) {
        s->egl_window = wl_egl_window_create(s->surface, width, height);
        // Where EGL can say so, the buffers are declared opaque too.
        const EGLAttrib opaque[] = {EGL_PRESENT_OPAQUE_EXT, EGL_TRUE, EGL_NONE};
        s->egl_surface = eglCreatePlatformWindowSurface(
            way.egl_display, way.egl_config, s->egl_window, way.present_opaque ? opaque : NULL);
        if (s->egl_surface == EGL_NO_SURFACE)
            wayland_fail_egl("cannot create an EGL surface for a Wayland surface");
    } else if (width != s->width || height != s->height) {
        wl_egl_window_resize(s->egl_window, width, height, 0, 0);
    }
    if (scale != s->scale)
        wl_surface_set_buffer_scale(s->surface, scale);
    s->scale = scale;
    s->width = width;
    s->height = height;
}

void wayland_surface_request_frame(WaylandSurface *s)
{
    s->frame = wl_surface_frame(s->surface);
    wl_callback_add_listener(s->frame, &frame_listener, s);
}
