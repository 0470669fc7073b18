// The pacer of every paced platform (the XScreenSaver hack, the Windows
// screen saver, each Wayland surface, the web page's frame-rate cap): when
// the next frame is due, how many frames have been presented, and the rate
// line, all on the one monotonic clock below.
//
// A platform counts each presentation (pacer_presented) and, before the next
// frame, waits in its own way (on its connection, its message queue, the
// browser) until pacer_due says the frame may come.  The first presentation
// starts the timeline; from then on frames are due one period apart
// (pacing_next_due: the time spent drawing counts towards the period, and a
// frame more than a period late starts the timeline anew instead of rushing
// to catch up).
#ifndef SHELLWAVE_PACER_H
#define SHELLWAVE_PACER_H

const long long PACER_SECOND_NS = 1000000000LL;

// The one monotonic clock, in nanoseconds from an arbitrary start: POSIX's
// CLOCK_MONOTONIC (pacer_clock_posix.cpp), Windows' performance counter
// (pacer_clock_win32.cpp), the browser's performance.now()
// (pacer_clock_web.cpp).
long long pacer_now_ns();

struct Pacer {
    long long period_ns;      // from one frame to the next; 0: unpaced
    long long due_ns;         // when the next frame is due, once a frame has been presented
    unsigned long frames;     // frames presented so far
    long long rate_start_ns;  // the start of the rate line's interval
    unsigned long rate_start_frames;
};

// A pacer with no frame presented yet, one frame every period_ns (0: as fast
// as frames come).
void pacer_start(Pacer *pacer, long long period_ns);

// The period of a rate in frames a second (0 or less: unpaced), rounded up,
// so that the rate is never exceeded.
long long pacer_period_of_rate(double frames_per_second);

// Counts a presentation made at now: the first starts the timeline and the
// rate line's first interval.
void pacer_presented(Pacer *pacer, long long now);

// When the next frame may come: at once (now itself) before the first
// presentation or when unpaced, else the due time.
long long pacer_due(const Pacer *pacer, long long now);

// Once a second of the rate line's interval has passed at now: writes
// "NAME: F frames a second, N frames" into line (cut to size) and starts the
// next interval; false, with line untouched, before that.
bool pacer_rate_line(Pacer *pacer, long long now, const char *name, char *line, int size);

#endif
