// The Wayland platform's outputs: one WaylandOutput for each output the
// compositor announces, made when its global comes and freed, with the
// surface that covers it, when the global goes.  In the saver and the
// wallpaper each output wanted gets a layer surface once it is described;
// where the compositor offers no layer-shell (GNOME, weston), the saver a
// full-screen toplevel on that output instead.
#include <stdint.h>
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
    of(data)->named = true;
}
static void output_description(void *, struct wl_output *, const char *) {}
static void output_scale_ignored(void *, struct wl_output *, int32_t) {}
static const struct wl_output_listener output_listener = {
    output_geometry, output_mode, output_done, output_scale, output_name, output_description};

static bool output_wanted(const char *name)
{
    if (wayland_settings.mode != WAYLAND_WALLPAPER || wayland_settings.output_count == 0)
        return true;
    for (int i = 0; i < wayland_settings.output_count; i++)
        if (strcmp(wayland_settings.outputs[i], name) == 0)
            return true;
    return false;
}

// An output beyond the pool is bound only to learn its name for the line
// that says it is left uncovered, then let go.  Its proxy's user data is its
// registry name until the line is out, then null.
static void say_uncovered(struct wl_output *output, const char *name)
{
    if (wayland_layered() && output_wanted(name))
        fprintf(stderr, "%s: %s is left uncovered: at most %d outputs are covered\n",
                wayland_settings.command_name, name, WAYLAND_MAX_OUTPUTS);
    wl_output_set_user_data(output, NULL);
}
// An output's proxy let go: released where its version has the request.
static void let_go(struct wl_output *output)
{
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
}
static void overflow_name(void *data, struct wl_output *output, const char *name)
{
    if (data)
        say_uncovered(output, name);
}
static void overflow_done(void *data, struct wl_output *output)
{
    if (data) {
        char name[32];
        snprintf(name, sizeof name, "output-%u", (unsigned)(uintptr_t)data);
        say_uncovered(output, name);
    }
    let_go(output);
}
static const struct wl_output_listener overflow_listener = {output_geometry, output_mode,
                                                            overflow_done,   output_scale_ignored,
                                                            overflow_name,   output_description};

static void output_beyond_pool(uint32_t global, uint32_t version)
{
    struct wl_output *output = (struct wl_output *)wl_registry_bind(
        way.registry, global, &wl_output_interface, version < 4 ? version : 4);
    wl_output_add_listener(output, &overflow_listener, (void *)(uintptr_t)global);
    // Before version 2 no done event would come.
    if (version < WL_OUTPUT_DONE_SINCE_VERSION)
        overflow_done((void *)(uintptr_t)global, output);
}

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
    output_beyond_pool(global, version);
}

void wayland_output_removed(uint32_t global)
{
    for (WaylandOutput &o : way.outputs) {
        if (!o.in_use || o.global != global)
            continue;
        wayland_surface_destroy(&o.surface);
        let_go(o.output);
        o.in_use = false;
    }
}

// The wallpaper's --output names, against the outputs there at start: a
// name that matches none is waited for (an output may be plugged in
// later), and one line says so, naming the outputs there are; where the
// outputs carry no names (wl_output before version 4) no name can ever
// match, so that ends it.
void wayland_check_output_names()
{
    if (wayland_settings.mode != WAYLAND_WALLPAPER || wayland_settings.output_count == 0)
        return;
    char there[512] = "", missing[512] = "";
    bool any = false, named = false;
    for (const WaylandOutput &o : way.outputs) {
        if (!o.in_use)
            continue;
        size_t used = strlen(there);
        snprintf(there + used, sizeof there - used, "%s%s", any ? ", " : "", o.name);
        any = true;
        named = named || o.named;
    }
    if (any && !named)
        wayland_fail("this compositor's outputs carry no names (wl_output before version 4), so "
                     "--output can match none; leave it out to cover every output");
    int count = 0;
    for (int i = 0; i < wayland_settings.output_count; i++) {
        bool found = false;
        for (const WaylandOutput &o : way.outputs)
            found = found || (o.in_use && strcmp(wayland_settings.outputs[i], o.name) == 0);
        if (found)
            continue;
        size_t used = strlen(missing);
        snprintf(missing + used, sizeof missing - used, "%s%s", count ? ", " : "",
                 wayland_settings.outputs[i]);
        count++;
    }
    if (count == 0)
        return;
    fprintf(stderr, "%s: no output is named %s (%s%s); waiting for %s to appear\n",
            wayland_settings.command_name, missing, any ? "there are " : "there is none yet", there,
            count == 1 ? "it" : "them");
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
        if (o.described && !o.surface.in_use && !o.refused && output_wanted(o.name)) {
            wayland_surface_start(&o.surface, &o);
            if (way.layer_shell)
                wayland_surface_make_layer(&o.surface);
            else
                wayland_surface_make_fullscreen(&o.surface);
        }
    }
}
