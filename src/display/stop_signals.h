// Stopping on signals, for the front-ends that run until they are told to
// stop (the XScreenSaver hack, shellwave-wayland and its idle daemon).
#ifndef SHELLWAVE_STOP_SIGNALS_H
#define SHELLWAVE_STOP_SIGNALS_H

#include <sys/types.h>

// SIGTERM, SIGINT and SIGHUP ask for a stop (request_stop).  The loop sees
// the request between frames and ends at once; when it cannot (a peer that
// stopped answering holds it inside a call that restarts itself, a huge
// frame still being drawn), a watchdog started by the first signal ends the
// process with status 0 within a second of it.
void stop_on_signals();

// A child that gets SIGTERM (with SIGCONT, should it be stopped) from the
// same signals at once (0: none), so that it ends with this process even
// when the watchdog has to end it.
void stop_signals_forward_to(pid_t child);

#endif
