// The Wayland platform's hosted wallpaper: surfaces made, sized, paused and
// released as a host says on standard input, for a host that shows them
// itself (the GNOME Shell extension, which clones each into a monitor's
// background and keeps the windows themselves hidden).  One command a line:
//   surface ID WIDTHxHEIGHT   a surface of that size in pixels (again: resized)
//   remove ID                 that surface released
//   pause ID / play ID        no frames drawn on it, or drawn again
//   fps N                     at most N frames a second on each (0: no cap)
// IDs are 0 to 999, sizes 1 to 16384 on a side; a line that is none of
// these, or too long, is skipped.  The end of the input ends the loop.
// Every surface is drawn from the one frame loop and clock, as the outputs
// of the layer-shell wallpaper are, so a paused surface costs nothing and
// the animation goes on from the next clock value when it plays again.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <poll.h>

#include "src/display/wayland/state.h"

static const int MAX_ID = 999, MAX_SIDE = 16384;

void wayland_hosted_start()
{
    int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags < 0 || fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK) < 0)
        wayland_fail("cannot read the host's commands on standard input");
    wayland_also_wait_for(STDIN_FILENO, POLLIN);
}

static WaylandHosted *hosted_of(int id)
{
    for (WaylandHosted &h : way.hosted)
        if (h.surface.in_use && h.id == id)
            return &h;
    return NULL;
}

static void set_surface(int id, int width, int height)
{
    WaylandHosted *h = hosted_of(id);
    if (h) {
        // A new size is taken as a configure would be, before its next frame.
        h->surface.fixed_width = width;
        h->surface.fixed_height = height;
        h->surface.configure_pending = true;
        return;
    }
    for (WaylandHosted &free : way.hosted) {
        if (free.surface.in_use)
            continue;
        free.id = id;
        wayland_surface_start(&free.surface, NULL);
        free.surface.fixed_width = width;
        free.surface.fixed_height = height;
        wayland_surface_make_hosted(&free.surface, id);
        return;
    }
}

static void remove_surface(int id)
{
    WaylandHosted *h = hosted_of(id);
    if (!h)
        return;
    wayland_surface_destroy(&h->surface);
}

static void set_rate(int fps)
{
    long long period = pacer_period_of_rate(fps);
    for (WaylandHosted &h : way.hosted)
        if (h.surface.in_use)
            h.surface.pacer.period_ns = period;
    wayland_settings.max_fps = fps;
}

static void run_command(const char *line)
{
    int id = 0, width = 0, height = 0, fps = 0;
    char word[8], end = 0;
    if (sscanf(line, "surface %d %dx%d%c", &id, &width, &height, &end) == 3) {
        if (id >= 0 && id <= MAX_ID && width > 0 && width <= MAX_SIDE && height > 0 &&
            height <= MAX_SIDE)
            set_surface(id, width, height);
    } else if (sscanf(line, "fps %d%c", &fps, &end) == 1) {
        if (fps >= 0 && fps <= 1000)
            set_rate(fps);
    } else if (sscanf(line, "%7s %d%c", word, &id, &end) == 2) {
        WaylandHosted *h = hosted_of(id);
        if (strcmp(word, "remove") == 0)
            remove_surface(id);
        else if (h && strcmp(word, "pause") == 0)
            h->surface.paused = true;
        else if (h && strcmp(word, "play") == 0)
            h->surface.paused = false;
    }
}

void wayland_hosted_read()
{
    char bytes[512];
    for (;;) {
        ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if (got == 0) {
            way.host_gone = true;
            wayland_also_wait_for(-1, 0);
            return;
        }
        if (got < 0) {
            if (errno != EAGAIN && errno != EINTR) {
                way.host_gone = true;
                wayland_also_wait_for(-1, 0);
            }
            return;
        }
        for (ssize_t i = 0; i < got; i++) {
            char c = bytes[i];
            if (c != '\n') {
                // A line too long for any command is skipped whole: its
                // length reaches the buffer's, and it is never run.
                if (way.host_line_length < (int)sizeof way.host_line - 1)
                    way.host_line[way.host_line_length] = c;
                if (way.host_line_length < (int)sizeof way.host_line)
                    way.host_line_length++;
                continue;
            }
            if (way.host_line_length < (int)sizeof way.host_line - 1) {
                way.host_line[way.host_line_length] = '\0';
                run_command(way.host_line);
            }
            way.host_line_length = 0;
        }
    }
}
