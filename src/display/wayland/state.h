// The Wayland platform's one state struct and the calls between its rooms:
//   connection.cpp  the connection, the registry and the shell globals,
//                   the waits on the connection, the failure lines
//   seat.cpp        the seat and its keyboard, pointer and touch
//   outputs.cpp     the outputs, each with its surface for the saver and
//                   the wallpaper, made on the registry's global and freed
//                   on its removal
//   surfaces.cpp    a drawing surface's roles, configures, size, EGL
//                   surface and frame callbacks
//   hosted.cpp      the hosted wallpaper's surfaces, made, sized, paused
//                   and released as its host's commands say
//   platform.cpp    the table: open_display, await_frame, present
// The EGL context itself is src/display/egl_context.cpp's, shared with the
// headless renderer.
#ifndef SHELLWAVE_WAYLAND_STATE_H
#define SHELLWAVE_WAYLAND_STATE_H

#include <stdint.h>

#include <EGL/egl.h>
#include <wayland-client.h>
#include <wayland-egl.h>
#include <xkbcommon/xkbcommon.h>

#include "src/display/pacer.h"
#include "src/display/platform_wayland.h"

struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

// A surface drawn into: the toplevel (the program, the window), an
// output's layer surface (the saver, the wallpaper) or full-screen toplevel
// (the saver where there is no layer-shell), or a hosted surface.
struct WaylandSurface {
    bool in_use;
    struct WaylandOutput *output;  // the output it covers; null for the toplevel
    struct wl_surface *surface;
    struct xdg_surface *xdg_surface;
    struct xdg_toplevel *toplevel;
    struct zwlr_layer_surface_v1 *layer;
    struct wl_egl_window *egl_window;
    EGLSurface egl_surface;
    int width, height;                  // the size being drawn, in buffer pixels
    int logical_width, logical_height;  // the surface's size, in its own units
    int scale;                          // buffer pixels per unit
    int entered_scale;                  // the toplevel's output's scale
    int pending_width, pending_height;  // the size of the last configure
    uint32_t pending_serial;
    bool configure_pending;
    bool configured;            // a configure has been acknowledged
    bool closed;                // the compositor closed it
    struct wl_callback *frame;  // the frame callback awaited, or null
    Pacer pacer;                // the frame-rate cap, the frames, the rate line
    long long last_drawn;       // when it was last picked (pacer clock)
    char entered_output[64];    // the toplevel's output, for the rate line
    // A hosted surface: the size its host asked for, in buffer pixels
    // (drawn at scale 1 whatever the configures say), and whether it is
    // paused (no frames drawn).
    int fixed_width, fixed_height;
    bool paused;
};

// An output the compositor announces, from its global to its removal, with
// the surface that covers it in the saver and the wallpaper.
struct WaylandOutput {
    bool in_use;
    uint32_t global;  // its registry name
    struct wl_output *output;
    char name[64];   // wl_output.name (version 4), else "output-GLOBAL"
    bool named;      // the compositor gave it that name
    bool described;  // its first done event came
    int scale;       // its buffer scale (2 on a HiDPI output)
    bool refused;    // the compositor closed our surface on it: not made again
    WaylandSurface surface;
};

// Outputs beyond these are left uncovered, each named in a line.
const int WAYLAND_MAX_OUTPUTS = 64;

// A surface of the hosted wallpaper, under the id its host gave it; the
// slot is taken while its surface is in use.
struct WaylandHosted {
    int id;
    WaylandSurface surface;
};
const int WAYLAND_MAX_HOSTED = WAYLAND_MAX_OUTPUTS;

struct WaylandState {
    // The connection and the globals bound from its registry.
    struct wl_display *display;
    struct wl_registry *registry;
    struct wl_compositor *compositor;
    struct xdg_wm_base *wm_base;
    struct zwlr_layer_shell_v1 *layer_shell;
    struct wl_seat *seat;
    // Why wayland_connect failed, for the line that says so.
    char connect_failure[256];
    // What libwayland logged last: its log goes into our lines.
    char library_said[256];

    // The seat's devices and what came through them.  A key is Escape or q
    // by what the keyboard's keymap makes of it, since a keyboard's key
    // codes are its own (a virtual keyboard may give any code to any key).
    struct wl_keyboard *keyboard;
    struct wl_pointer *pointer;
    struct wl_touch *touch;
    struct xkb_context *xkb;
    struct xkb_keymap *keymap;
    struct xkb_state *key_state;
    bool escape_pressed, q_pressed, any_input, close_requested;
    double pointer_origin_x, pointer_origin_y;
    bool pointer_origin_set;

    // The surfaces: the toplevel, or one per output, or the hosted ones.
    WaylandSurface toplevel;
    WaylandOutput outputs[WAYLAND_MAX_OUTPUTS];
    WaylandHosted hosted[WAYLAND_MAX_HOSTED];

    // One more descriptor the waits on the connection wake for (-1: none),
    // with the poll events wanted: the hosted wallpaper's command pipe, the
    // idle daemon's session bus.
    int extra_fd;
    short extra_events;
    // The host's commands: the line read so far, and whether its pipe has
    // closed (which ends the hosted wallpaper).
    char host_line[128];
    int host_line_length;
    bool host_gone;

    // The EGL context, current on one surface (or none) at a time.
    EGLDisplay egl_display;
    EGLConfig egl_config;
    EGLContext egl_context;
    bool present_opaque;          // EGL_EXT_present_opaque
    WaylandSurface *current;      // the surface the loop draws into
    WaylandSurface *viewport_of;  // the surface whose size the viewport has
    int viewport_width, viewport_height;
};
extern WaylandState way;

// ---- connection.cpp ----
// wayland_fail's line with the EGL error's number.
[[noreturn]] void wayland_fail_egl(const char *what);
// The registry read, the globals bound and the shell the mode needs there.
void wayland_bind_globals();
// The loop's wait on the connection: cut short by a stop request, fatal
// when the connection is lost.
void wayland_wait(int timeout_ms);
// True for the modes that cover outputs (the saver, the wallpaper).
bool wayland_layered();
// True for the modes that draw several surfaces, made as the outputs or the
// host say (those and the hosted wallpaper).
bool wayland_many_surfaces();

// ---- seat.cpp ----
extern const struct wl_seat_listener wayland_seat_listener;

// ---- outputs.cpp ----
void wayland_output_added(uint32_t global, uint32_t version);
void wayland_output_removed(uint32_t global);
// Layer surfaces follow the outputs: one on each output announced (and
// wanted), released with it or when the compositor closes it.
void wayland_follow_outputs();
// The wallpaper's --output names that match no output at start: one line
// (they are waited for); outputs with no names at all: the end.
void wayland_check_output_names();

// ---- surfaces.cpp ----
// Starts surface s (a fresh wl_surface, opaque), covering output (null for
// the toplevel).
void wayland_surface_start(WaylandSurface *s, WaylandOutput *output);
void wayland_surface_make_toplevel(WaylandSurface *s);
void wayland_surface_make_layer(WaylandSurface *s);
// The saver's surface where there is no layer-shell: a toplevel made full
// screen on its output.
void wayland_surface_make_fullscreen(WaylandSurface *s);
// A hosted surface: a toplevel of the host's size, titled
// "shellwave-wallpaper ID" so that its host tells it from the others.
void wayland_surface_make_hosted(WaylandSurface *s, int id);
void wayland_surface_destroy(WaylandSurface *s);
// A configure is taken just before the surface is drawn into, with the size
// it gives.
void wayland_surface_apply_configure(WaylandSurface *s);
void wayland_surface_apply_size(WaylandSurface *s);
// Asks for the surface's next frame callback (before the swap that commits).
void wayland_surface_request_frame(WaylandSurface *s);

// ---- hosted.cpp ----
// The host's pipe (standard input) made non-blocking and waited for.
void wayland_hosted_start();
// Takes in the commands that have come, making, resizing, pausing and
// releasing surfaces.
void wayland_hosted_read();

#endif
