// The one stop request of every platform: a signal handler (or any code)
// asks the frame loop to end, and the platform's await_frame returns true at
// its next call.  A platform that waits on file descriptors adds
// stop_wake_fd() to its wait, so a request ends the wait at once.
#ifndef SHELLWAVE_STOP_REQUEST_H
#define SHELLWAVE_STOP_REQUEST_H

// Asks the loop to end; safe in a signal handler.
void request_stop();
// True once a stop has been asked for.
bool stop_requested();

// POSIX systems only (stop_request_posix.cpp), for the waits on file
// descriptors: wake_waits ends a wait without asking for a stop (a child
// that ended, say), safe in a signal handler; stop_wake_fd is the read end
// of a non-blocking pipe that request_stop and wake_waits write a byte to,
// made at the first call (-1 if it cannot be); drain_wake empties it once
// the wait has ended.
void wake_waits();
int stop_wake_fd();
void drain_wake();

#endif
