// The frame pacing rule of every paced platform (the XScreenSaver hack, the
// Windows screen saver): one pure function, times in any one unit.
#ifndef SHELLWAVE_PACING_H
#define SHELLWAVE_PACING_H

// The due time of the next frame: one period after the previous due time,
// so that the time spent drawing counts towards the period.  A frame more
// than one period late (the next due time already lies more than a period
// behind now) starts the timeline anew from now instead of rushing to catch
// up.  The first frame's previous due time is the moment the timeline
// starts.
long long pacing_next_due(long long previous_due, long long now, long long period);

#endif
