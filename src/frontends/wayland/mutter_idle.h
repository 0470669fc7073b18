// mutter's idle monitor (org.gnome.Mutter.IdleMonitor on the session bus),
// through sd-bus: the idle daemon's way to tell idleness on GNOME, whose
// compositor offers no Wayland idle protocol (mutter_idle.cpp).
#ifndef SHELLWAVE_MUTTER_IDLE_H
#define SHELLWAVE_MUTTER_IDLE_H

enum MutterIdleEvent {
    MUTTER_IDLE_NONE,
    // The session has been idle for the timeout (again after each activity).
    MUTTER_IDLE_IDLE,
    // Input came after mutter_idle_watch_activity.
    MUTTER_IDLE_ACTIVE,
};

// Connects to the session bus and asks the idle monitor for an idle watch
// of timeout_ms.  False, holding nothing, when there is no session bus or
// no idle monitor answers on it.
bool mutter_idle_open(unsigned long long timeout_ms);

// What a wait must poll for the bus: its descriptor, the poll events it
// wants, and how long at most to wait (milliseconds, -1: no limit).
int mutter_idle_fd();
short mutter_idle_events();
int mutter_idle_timeout_ms();

// Handles what has come on the bus; false once the bus is lost.
bool mutter_idle_process();

// The next event that came, once (MUTTER_IDLE_NONE: none).
MutterIdleEvent mutter_idle_take();

// One MUTTER_IDLE_ACTIVE at the next input (a user-active watch); false if
// the idle monitor refused it.
bool mutter_idle_watch_activity();

#endif
