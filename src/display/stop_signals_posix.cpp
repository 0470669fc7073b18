// Stopping on signals (stop_signals.h).
#include "src/display/stop_signals.h"

#include <signal.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

#include "src/display/stop_request.h"

static const long STOP_WATCHDOG_USECS = 700000;

static volatile pid_t forwarded_child;
static volatile sig_atomic_t watchdog_started;

static void on_watchdog(int)
{
    _exit(0);
}

static void on_stop_signal(int)
{
    request_stop();
    pid_t child = forwarded_child;
    // SIGCONT too: a stopped child would keep the SIGTERM pending.
    if (child > 0) {
        kill(child, SIGTERM);
        kill(child, SIGCONT);
    }
    // The first signal starts the watchdog; later ones do not put it off.
    if (watchdog_started)
        return;
    watchdog_started = 1;
    struct itimerval once;
    memset(&once, 0, sizeof once);
    once.it_value.tv_usec = STOP_WATCHDOG_USECS;
    setitimer(ITIMER_REAL, &once, NULL);
}

void stop_on_signals()
{
    // The pipe before the handlers, which write to it.
    stop_wake_fd();
    struct sigaction action;
    memset(&action, 0, sizeof action);
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a signal cuts a wait short where the pipe is not
    // watched.
    action.sa_handler = on_stop_signal;
    sigaction(SIGTERM, &action, NULL);
    sigaction(SIGINT, &action, NULL);
    sigaction(SIGHUP, &action, NULL);
    action.sa_handler = on_watchdog;
    sigaction(SIGALRM, &action, NULL);
}

void stop_signals_forward_to(pid_t child)
{
    forwarded_child = child;
}
