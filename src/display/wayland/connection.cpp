// The Wayland platform's connection: connecting, the registry and the shell
// globals, the waits on the connection, and the failure lines.
#include <errno.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/un.h>
#include <unistd.h>

#include "src/display/pacer.h"
#include "src/display/stop_request.h"
#include "src/display/wayland/state.h"
// The generated layer-shell header names a parameter "namespace", a C++
// keyword.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-shell-client-protocol.h"

void wayland_fail(const char *what)
{
    fprintf(stderr, "%s: %s\n", wayland_settings.command_name, what);
    exit(1);
}

void wayland_fail_egl(const char *what)
{
    fprintf(stderr, "%s: %s (EGL error 0x%04x)\n", wayland_settings.command_name, what,
            (unsigned)eglGetError());
    exit(1);
}

// libwayland's own log: kept for the one line that reports the failure,
// rather than printed as a line of its own before it.
static void library_log(const char *format, va_list arguments)
{
    vsnprintf(way.library_said, sizeof way.library_said, format, arguments);
    size_t end = strlen(way.library_said);
    while (end > 0 && (way.library_said[end - 1] == '\n' || way.library_said[end - 1] == '.'))
        way.library_said[--end] = '\0';
}

void wayland_fail_lost()
{
    char line[320];
    snprintf(line, sizeof line, "lost the Wayland connection%s%s", way.library_said[0] ? ": " : "",
             way.library_said);
    wayland_fail(line);
}

bool wayland_layered()
{
    return wayland_settings.mode == WAYLAND_SAVER || wayland_settings.mode == WAYLAND_WALLPAPER;
}

bool wayland_many_surfaces()
{
    return wayland_layered() || wayland_settings.mode == WAYLAND_HOSTED_WALLPAPER;
}

// Where the connection goes, for the lines: the socket handed over, or the
// socket's path as libwayland makes it (WAYLAND_DISPLAY, default
// wayland-0, in XDG_RUNTIME_DIR unless it is a path itself).
static void describe_socket(char *where, size_t size)
{
    const char *socket = getenv("WAYLAND_SOCKET");
    const char *name = getenv("WAYLAND_DISPLAY");
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (socket && *socket)
        snprintf(where, size, "WAYLAND_SOCKET %.32s", socket);
    else if (name && name[0] == '/')
        snprintf(where, size, "%s", name);
    else
        snprintf(where, size, "%s/%s", runtime ? runtime : "", name && *name ? name : "wayland-0");
}

// What keeps libwayland from finding the socket, said in
// way.connect_failure; libwayland itself would only log a line of its own
// and fail.  WAYLAND_SOCKET hands a socket over by its number; otherwise
// XDG_RUNTIME_DIR must be an absolute path (unless WAYLAND_DISPLAY is one),
// and the socket's whole path must fit a socket address.
static bool socket_findable(const char *where)
{
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    const char *socket = getenv("WAYLAND_SOCKET");
    const char *name = getenv("WAYLAND_DISPLAY");
    char *why = way.connect_failure;
    size_t size = sizeof way.connect_failure;
    const size_t longest = sizeof(((struct sockaddr_un *)NULL)->sun_path) - 1;
    if (socket && *socket) {
        if (strspn(socket, "0123456789") == strlen(socket))
            return true;
        snprintf(why, size, "WAYLAND_SOCKET is \"%.32s\", not the number of a socket", socket);
        return false;
    }
    if (!(name && name[0] == '/')) {
        if (!runtime || !*runtime) {
            snprintf(why, size, "XDG_RUNTIME_DIR is not set, so there is no socket to connect to");
            return false;
        }
        if (runtime[0] != '/') {
            snprintf(why, size, "XDG_RUNTIME_DIR is \"%.64s\", not an absolute path", runtime);
            return false;
        }
    }
    if (strlen(where) > longest) {
        snprintf(why, size,
                 "the socket path %.64s... is %zu bytes long, more than the %zu a socket path "
                 "can hold",
                 where, strlen(where), longest);
        return false;
    }
    return true;
}

static void answered(void *data, struct wl_callback *, uint32_t)
{
    *(bool *)data = true;
}
static const struct wl_callback_listener answer_listener = {answered};

// A socket that accepts is not yet a compositor: one that has stopped (or
// is no compositor at all) would hold every later call for ever.  The
// compositor must answer a first roundtrip within WAYLAND_ANSWER_MS; a stop
// request ends the wait too.
static bool compositor_answers(const char *where)
{
    bool done = false;
    struct wl_callback *sync = wl_display_sync(way.display);
    wl_callback_add_listener(sync, &answer_listener, &done);
    long long deadline = pacer_now_ns() + WAYLAND_ANSWER_MS * 1000000LL;
    bool broken = false;
    while (!done && !broken && !stop_requested()) {
        long long left = deadline - pacer_now_ns();
        if (left <= 0)
            break;
        broken = !wayland_dispatch((int)((left + 999999) / 1000000));
    }
    wl_callback_destroy(sync);
    if (done)
        return true;
    if (broken)
        snprintf(way.connect_failure, sizeof way.connect_failure,
                 "the compositor at %.160s broke the connection%s%s", where,
                 way.library_said[0] ? ": " : "", way.library_said);
    else if (!stop_requested())
        snprintf(way.connect_failure, sizeof way.connect_failure,
                 "the compositor at %.160s did not answer within %d s", where,
                 WAYLAND_ANSWER_MS / 1000);
    return false;
}

bool wayland_connect()
{
    if (way.display)
        return true;
    way.extra_fd = -1;
    wl_log_set_handler_client(library_log);
    char where[512];
    describe_socket(where, sizeof where);
    if (!socket_findable(where))
        return false;
    way.library_said[0] = '\0';
    errno = 0;
    way.display = wl_display_connect(NULL);
    if (!way.display) {
        snprintf(way.connect_failure, sizeof way.connect_failure, "%.160s: %s", where,
                 way.library_said[0] ? way.library_said
                 : errno             ? strerror(errno)
                                     : "not a connection");
        return false;
    }
    if (!compositor_answers(where)) {
        wl_display_disconnect(way.display);
        way.display = NULL;
        return false;
    }
    return true;
}

void wayland_connect_or_end()
{
    if (wayland_connect())
        return;
    if (stop_requested())
        exit(0);
    char line[320];
    snprintf(line, sizeof line, "cannot connect to a Wayland compositor: %s", way.connect_failure);
    wayland_fail(line);
}

struct wl_display *wayland_connection()
{
    return way.display;
}

void wayland_also_wait_for(int fd, short events)
{
    way.extra_fd = fd;
    way.extra_events = events;
}

bool wayland_dispatch(int timeout_ms)
{
    struct wl_display *display = way.display;
    int wake_fd = stop_wake_fd();
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0)
            return false;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    // The compositor, then the stop request's pipe and the extra descriptor
    // where there are those.
    struct pollfd fds[3] = {{wl_display_get_fd(display), POLLIN, 0}, {-1, POLLIN, 0}, {-1, 0, 0}};
    int count = 1, wake = -1;
    if (wake_fd >= 0) {
        wake = count;
        fds[count++] = {wake_fd, POLLIN, 0};
    }
    if (way.extra_fd >= 0)
        fds[count++] = {way.extra_fd, way.extra_events, 0};
    int ready = poll(fds, count, timeout_ms);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(display) < 0)
            return false;
    } else {
        wl_display_cancel_read(display);
    }
    if (ready > 0 && wake >= 0 && (fds[wake].revents & POLLIN))
        drain_wake();
    return wl_display_dispatch_pending(display) >= 0;
}

void wayland_wait(int timeout_ms)
{
    if (!wayland_dispatch(stop_requested() ? 0 : timeout_ms))
        wayland_fail_lost();
}

static void roundtrip()
{
    if (wl_display_roundtrip(way.display) < 0)
        wayland_fail_lost();
}

// ---- The registry ----

static void wm_base_ping(void *, struct xdg_wm_base *base, uint32_t serial)
{
    xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {wm_base_ping};

static uint32_t at_most(uint32_t version, uint32_t highest)
{
    return version < highest ? version : highest;
}

static void registry_global(void *, struct wl_registry *r, uint32_t global, const char *interface,
                            uint32_t version)
{
    if (strcmp(interface, wl_compositor_interface.name) == 0 && !way.compositor) {
        way.compositor = (struct wl_compositor *)wl_registry_bind(
            r, global, &wl_compositor_interface, at_most(version, 4));
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0 && !way.wm_base) {
        way.wm_base = (struct xdg_wm_base *)wl_registry_bind(r, global, &xdg_wm_base_interface, 1);
        xdg_wm_base_add_listener(way.wm_base, &wm_base_listener, NULL);
    } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !way.layer_shell) {
        way.layer_shell = (struct zwlr_layer_shell_v1 *)wl_registry_bind(
            r, global, &zwlr_layer_shell_v1_interface, at_most(version, 4));
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && !way.seat) {
        way.seat =
            (struct wl_seat *)wl_registry_bind(r, global, &wl_seat_interface, at_most(version, 5));
        wl_seat_add_listener(way.seat, &wayland_seat_listener, NULL);
    } else if (strcmp(interface, wl_output_interface.name) == 0) {
        wayland_output_added(global, version);
    }
}
static void registry_global_remove(void *, struct wl_registry *, uint32_t global)
{
    wayland_output_removed(global);
}
static const struct wl_registry_listener registry_listener = {registry_global,
                                                              registry_global_remove};

// Two roundtrips: the globals, then what binding them sent (the outputs'
// names and sizes, the seat's devices).
void wayland_bind_globals()
{
    way.registry = wl_display_get_registry(way.display);
    wl_registry_add_listener(way.registry, &registry_listener, NULL);
    roundtrip();
    roundtrip();
    if (!way.compositor)
        wayland_fail("the Wayland compositor offers no wl_compositor");
    // The saver covers outputs with full-screen toplevels where there is no
    // layer-shell; the wallpaper cannot be under the windows then.
    if (wayland_settings.mode == WAYLAND_WALLPAPER && !way.layer_shell)
        wayland_fail(wayland_settings.wallpaper_elsewhere
                         ? wayland_settings.wallpaper_elsewhere
                         : "this compositor offers no layer-shell, so the wallpaper cannot run "
                           "here; the program (shellwave), shellwave --window and the saver can");
    if (!way.wm_base && !(wayland_layered() && way.layer_shell))
        wayland_fail("the Wayland compositor offers no xdg-shell, so no window can open here");
}
