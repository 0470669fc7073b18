// The Wayland platform's outputs: one WaylandOutput for each output the
// compositor announces, made when its global comes and freed, with the
// surface that covers it, when the global goes.  In the saver and the
// wallpaper each output wanted gets a layer surface once it is described;
// where the compositor offers no layer-shell (GNOME, weston), the saver a
// full-screen toplevel on that output instead.
#include <stdio.h>
#include <string.h>

#include "src/display/wayland/state.h"

static WaylandOutput *of(void *data)
{
    return (WaylandOutput *)data;
}

static void output_geometry(void *, struct wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t,
                            const char *, const char *, int32_t)
{
}
static void output_mode(void *, struct wl_output *, uint32_t, int32_t, int32_t, int32_t) {}
static void output_done(void *data, struct wl_output *)
{
    of(data)->described = true;
}
static void output_scale(void *data, struct wl_output *, int32_t scale)
{
    of(data)->scale = scale > 0 ? scale : 1;
}
static void output_name(void *data, struct wl_output *, const char *name)
{
    snprintf(of(data)->name, sizeof of(data)->name, "%s", name);
}
static void output_description(void *, struct wl_output *, const char *) {}
static const struct wl_output_listener output_listener = {
    output_geometry, output_mode, output_done, output_scale, output_name, output_description};

void wayland_output_added(uint32_t global, uint32_t version)
{
    for (WaylandOutput &o : way.outputs) {
        if (o.in_use)
            continue;
        memset(&o, 0, sizeof o);
        o.in_use = true;
        o.global = global;
        o.scale = 1;
        snprintf(o.name, sizeof o.name, "output-%u", (unsigned)global);
        o.output = (struct wl_output *)wl_registry_bind(way.registry, global, &wl_output_interface,
                                                        version < 4 ? version : 4);
        wl_output_add_listener(o.output, &output_listener, &o);
        return;
    }
}

void wayland_output_removed(uint32_t global)
{
    for (WaylandOutput &o : way.outputs) {
        if (!o.in_use || o.global != global)
            continue;
        wayland_surface_destroy(&o.surface);
        wl_output_release(o.output);
        o.in_use = false;
    }
}

static bool output_wanted(const WaylandOutput &o)
{
    if (wayland_settings.mode != WAYLAND_WALLPAPER || wayland_settings.output_count == 0)
        return true;
    for (int i = 0; i < wayland_settings.output_count; i++)
        if (strcmp(wayland_settings.outputs[i], o.name) == 0)
            return true;
    return false;
}

// A surface the compositor closed (its output going away, say) is released
// and not made again on that output.
void wayland_follow_outputs()
{
    if (!wayland_layered())
        return;
    for (WaylandOutput &o : way.outputs) {
        if (!o.in_use)
            continue;
        if (o.surface.in_use && o.surface.closed) {
            wayland_surface_destroy(&o.surface);
            o.refused = true;
        }
        if (o.described && !o.surface.in_use && !o.refused && output_wanted(o)) {
            wayland_surface_start(&o.surface, &o);
            if (way.layer_shell)
                wayland_surface_make_layer(&o.surface);
            else
                wayland_surface_make_fullscreen(&o.surface);
        }
    }
}
