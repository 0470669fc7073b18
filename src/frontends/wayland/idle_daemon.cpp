// The idle daemon: one command that shows the screen saver whenever the
// seat has been idle for a while, so no separate idle tool is needed.
//
// The compositor tells when the seat has been idle for the timeout, through
// ext-idle-notify-v1 where it offers that, else org_kde_kwin_idle (KDE
// Plasma, and sway 1.7); GNOME's mutter offers neither, and tells it through
// its idle monitor on the session bus instead (mutter_idle.cpp), whose
// user-active watch also ends the saver at the next input.  A compositor
// reports no idle while a program inhibits it (a video in full screen), so
// those are respected.  On idle the daemon runs this same executable with
// --saver, which ends itself on input; then it waits for the next idle.  A
// signal ends the daemon and its saver, and the saver ends with the daemon
// however the daemon ends.
#include "src/frontends/wayland/idle_daemon.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wayland-client.h>

#include "src/display/platform_wayland.h"
#include "src/display/stop_request.h"
#include "src/display/stop_signals.h"
#include "src/frontends/wayland/mutter_idle.h"
#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
// The generated layer-shell header names a parameter "namespace", a C++
// keyword.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

extern char **environ;

static struct wl_display *display;
static struct wl_seat *seat;
static struct ext_idle_notifier_v1 *notifier;
static struct org_kde_kwin_idle *kde_idle;
static bool has_layer_shell, has_xdg_shell;

static bool idle_now;
static pid_t saver_pid;

// A saver that ends wakes the daemon's wait, so it is reaped at once.
static void on_child(int)
{
    wake_waits();
}

static void registry_global(void *, struct wl_registry *r, uint32_t name, const char *interface,
                            uint32_t)
{
    if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = (struct wl_seat *)wl_registry_bind(r, name, &wl_seat_interface, 1);
    else if (strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
        notifier = (struct ext_idle_notifier_v1 *)wl_registry_bind(
            r, name, &ext_idle_notifier_v1_interface, 1);
    else if (strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        kde_idle =
            (struct org_kde_kwin_idle *)wl_registry_bind(r, name, &org_kde_kwin_idle_interface, 1);
    else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0)
        has_layer_shell = true;
    else if (strcmp(interface, "xdg_wm_base") == 0)
        has_xdg_shell = true;
}
static void registry_global_remove(void *, struct wl_registry *, uint32_t) {}
static const struct wl_registry_listener registry_listener = {registry_global,
                                                              registry_global_remove};

static void became_idle()
{
    idle_now = true;
}
static void became_active()
{
    idle_now = false;
}
static void ext_idled(void *, struct ext_idle_notification_v1 *)
{
    became_idle();
}
static void ext_resumed(void *, struct ext_idle_notification_v1 *)
{
    became_active();
}
static const struct ext_idle_notification_v1_listener ext_listener = {ext_idled, ext_resumed};
static void kde_idled(void *, struct org_kde_kwin_idle_timeout *)
{
    became_idle();
}
static void kde_resumed(void *, struct org_kde_kwin_idle_timeout *)
{
    became_active();
}
static const struct org_kde_kwin_idle_timeout_listener kde_listener = {kde_idled, kde_resumed};

// A saver asked to stop that has not ended within this time is killed: the
// daemon's own stop never waits for ever (and stays inside its watchdog's
// time, stop_signals.h).
static const int SAVER_STOP_MS = 400;

// Ends the saver, if one runs; its exit status (0 when none ran).  SIGCONT
// goes with SIGTERM: a stopped saver would keep the SIGTERM pending.
static int stop_saver()
{
    if (saver_pid <= 0)
        return 0;
    int status = 0;
    kill(saver_pid, SIGTERM);
    kill(saver_pid, SIGCONT);
    pid_t ended = 0;
    for (int waited = 0; ended == 0 && waited < SAVER_STOP_MS; waited += 10) {
        ended = waitpid(saver_pid, &status, WNOHANG);
        if (ended == 0)
            usleep(10000);
    }
    if (ended == 0) {
        kill(saver_pid, SIGKILL);
        waitpid(saver_pid, &status, 0);
    }
    saver_pid = 0;
    stop_signals_forward_to(0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 0;
}

// This executable again, with --saver, in the current (data) folder.  The
// saver ends with the daemon however the daemon ends (killed outright too):
// the kernel sends it SIGTERM when its parent goes, and a parent already
// gone before that was set means at once.  The stop signals are held from
// before the fork until the saver is the one they are forwarded to, and the
// child takes them back to their defaults before it runs the saver.
static void start_saver(int max_fps, bool show_rate)
{
    char self[] = "/proc/self/exe";
    char name[] = "shellwave-wayland", saver[] = "--saver", fps[] = "--max-fps",
         rate[] = "--show-rate";
    char fps_value[16];
    snprintf(fps_value, sizeof fps_value, "%d", max_fps);
    char *arguments[6] = {name, saver, NULL, NULL, NULL, NULL};
    int n = 2;
    if (max_fps > 0) {
        arguments[n++] = fps;
        arguments[n++] = fps_value;
    }
    if (show_rate)
        arguments[n++] = rate;
    sigset_t stops, before;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGHUP);
    sigaddset(&stops, SIGCHLD);
    sigprocmask(SIG_BLOCK, &stops, &before);
    pid_t daemon = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        signal(SIGCHLD, SIG_DFL);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != daemon)
            _exit(0);
        sigprocmask(SIG_SETMASK, &before, NULL);
        execve(self, arguments, environ);
        _exit(127);
    }
    if (pid > 0) {
        saver_pid = pid;
        stop_signals_forward_to(pid);
    } else {
        fprintf(stderr, "shellwave-wayland: cannot start the saver: %s\n", strerror(errno));
    }
    sigprocmask(SIG_SETMASK, &before, NULL);
}

// What mutter's idle monitor said: idle starts the saver (and asks to be
// told of the next input), input ends it; false once the bus is lost.
static bool follow_mutter_idle()
{
    if (!mutter_idle_process())
        return false;
    for (MutterIdleEvent event; (event = mutter_idle_take()) != MUTTER_IDLE_NONE;) {
        if (event == MUTTER_IDLE_IDLE) {
            became_idle();
            mutter_idle_watch_activity();
        } else {
            became_active();
            stop_saver();
        }
    }
    return true;
}

static void reap_saver()
{
    if (saver_pid > 0 && waitpid(saver_pid, NULL, WNOHANG) == saver_pid) {
        saver_pid = 0;
        stop_signals_forward_to(0);
    }
}

int run_idle_daemon(int seconds, int max_fps, bool show_rate)
{
    // The saver would refuse a data folder at each idle stretch; the
    // daemon refuses it once, at start.  The entry has made signals stop it
    // (stop_signals.h), with the watchdog.
    refuse_unreadable_data("shellwave-wayland");
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_child;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, NULL);

    wayland_connect_or_end();
    display = wayland_connection();
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    if (wl_display_roundtrip(display) < 0)
        wayland_fail_lost();
    if (!has_layer_shell && !has_xdg_shell)
        wayland_fail("this compositor offers neither layer-shell nor xdg-shell, so the saver "
                     "cannot cover its outputs");
    uint32_t timeout_ms = (uint32_t)seconds * 1000u;
    bool wayland_idle = (notifier || kde_idle) && seat;
    if (!wayland_idle && !mutter_idle_open(timeout_ms))
        wayland_fail("this compositor offers neither ext-idle-notify-v1 nor org_kde_kwin_idle, "
                     "and no org.gnome.Mutter.IdleMonitor answers on the session bus, so --idle "
                     "cannot tell when the seat is idle; let the desktop's idle tool run "
                     "shellwave-wayland --saver, or run the program (shellwave) and "
                     "shellwave --window");
    if (wayland_idle && notifier) {
        struct ext_idle_notification_v1 *n =
            ext_idle_notifier_v1_get_idle_notification(notifier, timeout_ms, seat);
        ext_idle_notification_v1_add_listener(n, &ext_listener, NULL);
    } else if (wayland_idle) {
        struct org_kde_kwin_idle_timeout *t =
            org_kde_kwin_idle_get_idle_timeout(kde_idle, seat, timeout_ms);
        org_kde_kwin_idle_timeout_add_listener(t, &kde_listener, NULL);
    }

    bool was_idle = false;
    for (;;) {
        int timeout = stop_requested() ? 0 : -1;
        if (!wayland_idle) {
            wayland_also_wait_for(mutter_idle_fd(), mutter_idle_events());
            if (timeout < 0)
                timeout = mutter_idle_timeout_ms();
        }
        if (!wayland_dispatch(timeout)) {
            // A saver that saw the compositor go has said so already: one
            // line for the two processes.
            if (stop_saver() == 1)
                return 1;
            wayland_fail_lost();
        }
        if (!wayland_idle && !follow_mutter_idle()) {
            stop_saver();
            wayland_fail("lost the session bus");
        }
        reap_saver();
        if (stop_requested()) {
            stop_saver();
            return 0;
        }
        // A new stretch of idleness starts the saver once; it ends itself
        // on input, and the next stretch starts it again.
        if (idle_now && !was_idle && saver_pid == 0)
            start_saver(max_fps, show_rate);
        was_idle = idle_now;
    }
}
