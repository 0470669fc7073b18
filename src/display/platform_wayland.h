// The Wayland platform (src/display/wayland/): the program full screen, an
// ordinary window, the screen saver and the live wallpaper, over
// libwayland-client, wayland-egl and EGL with desktop OpenGL.  The entry
// fills wayland_settings before run_animation(wayland_platform).
#ifndef SHELLWAVE_PLATFORM_WAYLAND_H
#define SHELLWAVE_PLATFORM_WAYLAND_H

#include "src/display/platform.h"

extern const Platform wayland_platform;

enum WaylandMode {
    // The program: an xdg-shell toplevel made full screen, unpaced, the
    // cursor hidden; Escape ends it.
    WAYLAND_PROGRAM,
    // An ordinary resizable toplevel paced by frame callbacks; Escape, q or
    // closing it ends it.
    WAYLAND_WINDOW,
    // An overlay layer surface on every output (where there is no
    // layer-shell, a full-screen toplevel on each); any input ends it.
    WAYLAND_SAVER,
    // A background layer surface on every output (or those named), with an
    // empty input region; only a signal ends it.
    WAYLAND_WALLPAPER,
    // The wallpaper drawn for a host that shows it itself (the GNOME Shell
    // extension): toplevels of the sizes the host asks for on standard
    // input, paused and resumed as it says (hosted.cpp); the end of that
    // input or a signal ends it.
    WAYLAND_HOSTED_WALLPAPER,
};

const int WAYLAND_MAX_NAMED_OUTPUTS = 16;

struct WaylandSettings {
    WaylandMode mode;
    // The first word of every line the platform prints ("shellwave").
    const char *command_name;
    // Wallpaper only: the wl_output names to cover; none: every output.
    const char *outputs[WAYLAND_MAX_NAMED_OUTPUTS];
    int output_count;
    // Frames a second per surface at most; 0: only the frame callbacks pace
    // (the program: not even those).
    int max_fps;
    // Once a second on stderr, per surface: "NAME: F frames a second, N frames".
    bool show_rate;
    // The saver: pointer motion it forgives, in surface pixels.
    double motion_slack;
    // The wallpaper where there is no layer-shell: the line that says what
    // to run instead (null: the plain refusal).
    const char *wallpaper_elsewhere;
};
extern WaylandSettings wayland_settings;

// A compositor that does not answer a first roundtrip within this time
// counts as none.
const int WAYLAND_ANSWER_MS = 2000;

// Connects to the compositor of WAYLAND_DISPLAY (or WAYLAND_SOCKET) and
// keeps the connection for open_display: false if none answers within
// WAYLAND_ANSWER_MS (or a stop is asked for meanwhile, stop_request.h).
bool wayland_connect();
// wayland_connect, or the end: status 0 when a stop was asked for
// meanwhile (the run ends as it would have a moment later), else one line
// "NAME: cannot connect to a Wayland compositor: WHY" and status 1.
void wayland_connect_or_end();
// One line "NAME: what" on stderr (NAME: wayland_settings.command_name),
// then status 1; wayland_fail_lost says "lost the Wayland connection", with
// what libwayland said of it.
[[noreturn]] void wayland_fail(const char *what);
[[noreturn]] void wayland_fail_lost();
// That connection (after wayland_connect), for a front-end's own protocol
// use beside the platform, such as the idle daemon's.
struct wl_display *wayland_connection();

// Reads and dispatches what the compositor sent on that connection, waiting
// up to timeout_ms (0: not at all, -1: until something comes) for it, for
// a wake of the stop request's pipe (stop_request.h) or for the descriptor
// of wayland_also_wait_for; false once the connection is lost.
bool wayland_dispatch(int timeout_ms);
// One more descriptor for wayland_dispatch to wait for, with the poll
// events wanted (-1: none): a front-end's own connection beside the
// compositor's, such as the idle daemon's session bus.
void wayland_also_wait_for(int fd, short events);

#endif
