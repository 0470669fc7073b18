// The frame pacing rule (pacing.h).
#include "src/display/pacing.h"

long long pacing_next_due(long long previous_due, long long now, long long period)
{
    long long due = previous_due + period;
    if (due < now - period)
        return now;
    return due;
}
