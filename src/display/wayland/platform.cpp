// The Wayland platform's table: libwayland-client for the surfaces and the
// input, wayland-egl and EGL with the desktop OpenGL API for the context, so
// the GL 1.1 and GLU calls of the scene run unchanged (libGL's dispatch
// follows the context EGL makes current).
//
// Five modes (platform_wayland.h): the program full screen, an ordinary
// window, the screen saver, the live wallpaper and the hosted wallpaper.
// The first two draw into one xdg-shell toplevel.  The saver and the
// wallpaper cover several outputs from one process with one EGL context:
// each output has a layer surface (for the saver without layer-shell, a
// full-screen toplevel), a wl_egl_window and an EGLSurface of its own, and
// each pass of the one frame loop draws the next due surface; the hosted
// wallpaper draws the surfaces its host asks for the same way, leaving out
// those it has paused.  Which surface is due: one whose previous
// frame the compositor has taken (its frame callback came) and whose pacer
// allows a frame now; of those, the one that has waited longest, so no
// output starves.  Every picture is a whole frame of the animation at that
// output's size, and since the clock only grows, the clock values an output
// shows never go back.  An output the compositor does not show (covered by
// a full-screen window) sends no frame callbacks, so it costs nothing; when
// no surface is due, the loop waits inside await_frame on the connection.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "src/common/shellwave.h"
#include "src/display/egl_context.h"
#include "src/display/stop_request.h"
#include "src/display/wayland/state.h"

WaylandSettings wayland_settings = {WAYLAND_PROGRAM, "shellwave", {}, 0, 0, false, 0.0, NULL};
WaylandState way;

// The program draws unpaced, as on every platform; the other modes draw a
// surface again only once the compositor has asked for its next frame.
static bool paced_by_frame_callbacks()
{
    return wayland_settings.mode != WAYLAND_PROGRAM;
}

// The buffers are declared opaque where EGL can say so; elsewhere the alpha
// channel is set to 1 before each swap (see present), so the surface is
// opaque whatever the compositor makes of a buffer's fourth byte.
static void open_egl()
{
    way.egl_display = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, way.display, NULL);
    if (way.egl_display == EGL_NO_DISPLAY || !eglInitialize(way.egl_display, NULL, NULL))
        wayland_fail_egl("cannot initialise EGL on the Wayland display");
    const char *failure = NULL;
    if (!egl_choose_config(way.egl_display, EGL_WINDOW_BIT, &way.egl_config, &failure))
        wayland_fail_egl(failure);
    const char *extensions = eglQueryString(way.egl_display, EGL_EXTENSIONS);
    way.present_opaque = extensions && strstr(extensions, "EGL_EXT_present_opaque") != NULL;
    way.egl_context = egl_create_compatibility_context(way.egl_display, way.egl_config, &failure);
    if (way.egl_context == EGL_NO_CONTEXT)
        wayland_fail_egl(failure);
}

// Makes the context current on s, with the viewport its size.  The first
// time a surface is current its swap interval is set to 0: pacing is this
// platform's (frame callbacks, the pacer), never a wait inside the swap.
static void make_current(WaylandSurface *s)
{
    if (way.current != s) {
        if (!eglMakeCurrent(way.egl_display, s->egl_surface, s->egl_surface, way.egl_context))
            wayland_fail_egl("cannot make the OpenGL context current");
        if (s->pacer.frames == 0)
            eglSwapInterval(way.egl_display, 0);
        way.current = s;
    }
    if (way.viewport_of != s || way.viewport_width != s->width ||
        way.viewport_height != s->height) {
        // The first surface a context is made current on sets its viewport
        // already; the program's single surface needs nothing else unless
        // it changes size.
        if (way.viewport_of != NULL || wayland_many_surfaces())
            glViewport(0, 0, s->width, s->height);
        way.viewport_of = s;
        way.viewport_width = s->width;
        way.viewport_height = s->height;
    }
}

static void open_display()
{
    way.egl_display = EGL_NO_DISPLAY;
    way.egl_context = EGL_NO_CONTEXT;
    wayland_connect_or_end();
    wayland_bind_globals();
    wayland_check_output_names();
    open_egl();
    if (wayland_many_surfaces()) {
        // Surfaces come with outputs, or as the host asks; until the first
        // is drawn the context is current without one, which the scene's
        // set-up needs.
        if (!eglMakeCurrent(way.egl_display, EGL_NO_SURFACE, EGL_NO_SURFACE, way.egl_context))
            wayland_fail_egl("cannot make the OpenGL context current without a surface");
        if (wayland_settings.mode == WAYLAND_HOSTED_WALLPAPER)
            wayland_hosted_start();
        wayland_follow_outputs();
    } else {
        WaylandSurface *s = &way.toplevel;
        wayland_surface_start(s, NULL);
        wayland_surface_make_toplevel(s);
        while (!s->configure_pending)
            wayland_wait(-1);
        wayland_surface_apply_configure(s);
        wayland_surface_apply_size(s);
        make_current(s);
    }
}

// The surfaces in use: 0 is the toplevel, 1 to WAYLAND_MAX_OUTPUTS the
// outputs' surfaces, then the hosted ones; null for one not in use.
const int SURFACE_SLOTS = 1 + WAYLAND_MAX_OUTPUTS + WAYLAND_MAX_HOSTED;
static WaylandSurface *surface_at(int slot)
{
    WaylandSurface *s = &way.toplevel;
    if (slot > WAYLAND_MAX_OUTPUTS) {
        s = &way.hosted[slot - 1 - WAYLAND_MAX_OUTPUTS].surface;
    } else if (slot > 0) {
        if (!way.outputs[slot - 1].in_use)
            return NULL;
        s = &way.outputs[slot - 1].surface;
    }
    return s->in_use ? s : NULL;
}

// The rate line's "shellwave-wayland: NAME": the output's name, a hosted
// surface's id, or the output the toplevel is on.
static void rate_line_name(const WaylandSurface *s, char *name, int size)
{
    for (const WaylandHosted &h : way.hosted)
        if (&h.surface == s) {
            snprintf(name, size, "shellwave-wayland: surface %d", h.id);
            return;
        }
    const char *what = s->output              ? s->output->name
                       : s->entered_output[0] ? s->entered_output
                                              : "window";
    snprintf(name, size, "shellwave-wayland: %s", what);
}

// The rate lines due at now, one for each surface whose second is up; the
// time the next is due (-1: none).
static long long report_rates(long long now)
{
    long long next = -1;
    for (int slot = 0; slot < SURFACE_SLOTS; slot++) {
        WaylandSurface *s = surface_at(slot);
        if (s == NULL || s->pacer.frames == 0)
            continue;
        char name[96], line[160];
        rate_line_name(s, name, sizeof name);
        if (pacer_rate_line(&s->pacer, now, name, line, sizeof line))
            fprintf(stderr, "%s\n", line);
        long long due = s->pacer.rate_start_ns + PACER_SECOND_NS;
        if (next < 0 || due < next)
            next = due;
    }
    return next;
}

static bool stop_wanted()
{
    if (stop_requested() || way.any_input)
        return true;
    switch (wayland_settings.mode) {
    case WAYLAND_PROGRAM:
        // Escape down, or pressed since the previous call; nothing else
        // ends the program, not even a close request.
        return way.escape_pressed;
    case WAYLAND_WINDOW:
        return way.escape_pressed || way.q_pressed || way.close_requested;
    case WAYLAND_SAVER:
        // Closing one of its full-screen windows is input too.
        return way.close_requested;
    case WAYLAND_HOSTED_WALLPAPER:
        return way.host_gone;
    default:
        return false;
    }
}

// Waits until a surface is due, then makes it current: the frame of this
// pass goes to it.  Ends the loop when a stop condition holds.
static bool await_frame()
{
    wayland_wait(0);
    for (;;) {
        if (wayland_settings.mode == WAYLAND_HOSTED_WALLPAPER)
            wayland_hosted_read();
        if (stop_wanted())
            return true;
        wayland_follow_outputs();
        long long now = pacer_now_ns();
        long long wake = wayland_settings.show_rate ? report_rates(now) : -1;
        WaylandSurface *pick = NULL;
        for (int slot = 0; slot < SURFACE_SLOTS; slot++) {
            WaylandSurface *s = surface_at(slot);
            if (s == NULL || s->closed || (!s->configured && !s->configure_pending) || s->frame ||
                s->paused)
                continue;
            long long due = pacer_due(&s->pacer, now);
            if (due > now) {
                if (wake < 0 || due < wake)
                    wake = due;
                continue;
            }
            if (pick == NULL || s->last_drawn < pick->last_drawn)
                pick = s;
        }
        if (pick != NULL) {
            wayland_surface_apply_configure(pick);
            wayland_surface_apply_size(pick);
            make_current(pick);
            pick->last_drawn = now;
            return false;
        }
        int timeout = -1;
        if (wake >= 0)
            timeout = wake <= now ? 0 : (int)((wake - now + 999999) / 1000000);
        wayland_wait(timeout);
    }
}

// The cursor is hidden at each pointer enter (a null cursor), so there is
// nothing to do once per frame.
static void hide_cursor() {}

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

static void present()
{
    WaylandSurface *s = way.current;
    if (!way.present_opaque)
        make_frame_opaque();
    // Asked for before the swap, whose commit carries it.
    if (paced_by_frame_callbacks())
        wayland_surface_request_frame(s);
    if (!eglSwapBuffers(way.egl_display, s->egl_surface) && wl_display_get_error(way.display) != 0)
        wayland_fail_lost();
    pacer_presented(&s->pacer, pacer_now_ns());
}

const Platform wayland_platform = {open_display, await_frame, hide_cursor, present};
