// mutter's idle monitor through sd-bus (libsystemd): a small, synchronous
// D-Bus client with a descriptor to poll beside the Wayland connection,
// part of a library every systemd-based system already has.  The monitor's
// idle watch fires each time the session's idle time reaches the timeout;
// a user-active watch fires once, at the next input.  mutter fires no idle
// watch while the session manager says idle is inhibited (a video in full
// screen), so the daemon respects those.
#include "src/frontends/wayland/mutter_idle.h"

#include <poll.h>
#include <stdint.h>
#include <string.h>

#include <systemd/sd-bus.h>

#include "src/display/pacer.h"

static const char *const IDLE_SERVICE = "org.gnome.Mutter.IdleMonitor";
static const char *const IDLE_PATH = "/org/gnome/Mutter/IdleMonitor/Core";
static const char *const IDLE_INTERFACE = "org.gnome.Mutter.IdleMonitor";
static const uint64_t CALL_TIMEOUT_US = 5000000;

struct MutterIdle {
    sd_bus *bus;
    sd_bus_slot *fired_slot;
    uint32_t idle_watch;
    uint32_t active_watch;  // 0: none asked for
    bool idle_came;
    bool active_came;
};
static MutterIdle idle;

static int watch_fired(sd_bus_message *message, void *, sd_bus_error *)
{
    uint32_t id = 0;
    if (sd_bus_message_read(message, "u", &id) < 0)
        return 0;
    if (id == idle.idle_watch)
        idle.idle_came = true;
    else if (idle.active_watch != 0 && id == idle.active_watch) {
        idle.active_came = true;
        idle.active_watch = 0;
    }
    return 0;
}

// A method of the idle monitor that answers with one watch id.
static bool add_watch(const char *method, const char *signature, uint64_t argument, uint32_t *id)
{
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message *reply = NULL;
    int r = signature ? sd_bus_call_method(idle.bus, IDLE_SERVICE, IDLE_PATH, IDLE_INTERFACE,
                                           method, &error, &reply, signature, argument)
                      : sd_bus_call_method(idle.bus, IDLE_SERVICE, IDLE_PATH, IDLE_INTERFACE,
                                           method, &error, &reply, "");
    sd_bus_error_free(&error);
    bool ok = r >= 0 && sd_bus_message_read(reply, "u", id) >= 0;
    sd_bus_message_unref(reply);
    return ok;
}

bool mutter_idle_open(unsigned long long timeout_ms)
{
    if (sd_bus_open_user(&idle.bus) < 0) {
        idle.bus = NULL;
        return false;
    }
    sd_bus_set_method_call_timeout(idle.bus, CALL_TIMEOUT_US);
    if (sd_bus_match_signal(idle.bus, &idle.fired_slot, NULL, IDLE_PATH, IDLE_INTERFACE,
                            "WatchFired", watch_fired, NULL) < 0 ||
        !add_watch("AddIdleWatch", "t", timeout_ms, &idle.idle_watch)) {
        sd_bus_slot_unref(idle.fired_slot);
        sd_bus_flush_close_unref(idle.bus);
        memset(&idle, 0, sizeof idle);
        return false;
    }
    return true;
}

int mutter_idle_fd()
{
    return sd_bus_get_fd(idle.bus);
}

short mutter_idle_events()
{
    int events = sd_bus_get_events(idle.bus);
    return events < 0 ? POLLIN : (short)events;
}

int mutter_idle_timeout_ms()
{
    uint64_t until = 0;
    if (sd_bus_get_timeout(idle.bus, &until) < 0 || until == UINT64_MAX)
        return -1;
    // sd-bus's times are CLOCK_MONOTONIC microseconds, the pacer's clock.
    uint64_t now_us = (uint64_t)(pacer_now_ns() / 1000);
    return until <= now_us ? 0 : (int)((until - now_us + 999) / 1000);
}

bool mutter_idle_process()
{
    int r;
    while ((r = sd_bus_process(idle.bus, NULL)) > 0) {
    }
    return r >= 0;
}

MutterIdleEvent mutter_idle_take()
{
    if (idle.idle_came) {
        idle.idle_came = false;
        return MUTTER_IDLE_IDLE;
    }
    if (idle.active_came) {
        idle.active_came = false;
        return MUTTER_IDLE_ACTIVE;
    }
    return MUTTER_IDLE_NONE;
}

bool mutter_idle_watch_activity()
{
    if (idle.active_watch != 0)
        return true;
    return add_watch("AddUserActiveWatch", NULL, 0, &idle.active_watch);
}
