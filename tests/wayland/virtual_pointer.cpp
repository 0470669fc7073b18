// A pointer for the Wayland tests, through the compositor's virtual pointer
// protocol (wlr-virtual-pointer-unstable-v1; sway offers it), on the
// compositor in $WAYLAND_DISPLAY:
//   virtual_pointer STEP...
// where each STEP is "move DX DY" (relative motion in pixels), "click" (the
// left button pressed and released) or "wait MS"; prints each step's first
// word once the compositor has it.  The seat announces the
// pointer to clients only while this runs, so a script starts with a wait
// (as with wtype -s), for clients to make their wl_pointer first.  Status 1
// with a line if the compositor offers no virtual pointer, 2 on bad steps.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include <string>
#include <vector>

static wl_seat *seat;
static zwlr_virtual_pointer_manager_v1 *manager;

static void global(void *, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    if (strcmp(interface, wl_seat_interface.name) == 0 && seat == nullptr)
        seat = (wl_seat *)wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = (zwlr_virtual_pointer_manager_v1 *)wl_registry_bind(
            registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}
static void global_remove(void *, wl_registry *, uint32_t) {}
static const wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

static void pause_ms(long ms)
{
    timespec t = {ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
}

int main(int argc, char **argv)
{
    std::vector<std::string> steps(argv + 1, argv + argc);
    if (steps.empty()) {
        fprintf(stderr, "usage: virtual_pointer (move DX DY | click | wait MS)...\n");
        return 2;
    }
    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr) {
        fprintf(stderr, "virtual_pointer: cannot connect to the compositor\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip(display);
    if (manager == nullptr || seat == nullptr) {
        fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1 *pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    wl_display_roundtrip(display);
    for (size_t i = 0; i < steps.size(); i++) {
        std::string step = steps[i];
        if (steps[i] == "move" && i + 2 < steps.size()) {
            double dx = atof(steps[i + 1].c_str()), dy = atof(steps[i + 2].c_str());
            zwlr_virtual_pointer_v1_motion(pointer, now_ms(), wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(pointer);
            i += 2;
        } else if (steps[i] == "click") {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (steps[i] == "wait" && i + 1 < steps.size()) {
            wl_display_roundtrip(display);
            pause_ms(atol(steps[i + 1].c_str()));
            i += 1;
        } else {
            fprintf(stderr, "virtual_pointer: bad step '%s'\n", steps[i].c_str());
            return 2;
        }
        wl_display_roundtrip(display);
        // Each step done, for a script to wait on.
        printf("%s\n", step.c_str());
        fflush(stdout);
    }
    // A moment for the events to reach the clients before the pointer goes.
    pause_ms(200);
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
