// The stop request on POSIX systems: a flag and a self-pipe.  Writing to a
// pipe is safe in a signal handler; a wait in poll() that includes the read
// end wakes at once, whatever signal mask or restart rule is in force.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "src/display/stop_request.h"

static struct {
    volatile sig_atomic_t requested;
    int wake[2] = {-1, -1};
} stop;

void wake_waits()
{
    if (stop.wake[1] < 0)
        return;
    int saved = errno;
    char byte = 0;
    ssize_t ignored = write(stop.wake[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

void request_stop()
{
    stop.requested = 1;
    wake_waits();
}

bool stop_requested()
{
    return stop.requested != 0;
}

int stop_wake_fd()
{
    if (stop.wake[0] < 0 && pipe2(stop.wake, O_CLOEXEC | O_NONBLOCK) != 0)
        stop.wake[0] = stop.wake[1] = -1;
    return stop.wake[0];
}

void drain_wake()
{
    char bytes[64];
    while (stop.wake[0] >= 0 && read(stop.wake[0], bytes, sizeof bytes) > 0) {
    }
}
