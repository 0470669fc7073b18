// Frame pacing shared by the paced platforms: when the next frame is due.
#ifndef SHELLWAVE_PACING_H
#define SHELLWAVE_PACING_H

// The next frame is due one period after the previous due time, so the time
// spent drawing counts towards the period; a frame more than one period late
// starts the timeline anew from now rather than rushing to catch up.  Times
// in any one unit.
long long pacing_next_due(long long previous_due, long long now, long long period);

#endif
