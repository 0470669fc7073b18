// The pacer (pacer.h): integer nanoseconds throughout, so that the due
// times are the same on every platform; only the rate line divides.
#include "src/display/pacer.h"

#include <stdio.h>

#include "src/display/pacing.h"

void pacer_start(Pacer *pacer, long long period_ns)
{
    pacer->period_ns = period_ns > 0 ? period_ns : 0;
    pacer->due_ns = 0;
    pacer->frames = 0;
    pacer->rate_start_ns = 0;
    pacer->rate_start_frames = 0;
}

long long pacer_period_of_rate(double frames_per_second)
{
    if (!(frames_per_second > 0))
        return 0;
    double period = (double)PACER_SECOND_NS / frames_per_second;
    long long whole = (long long)period;
    return (double)whole < period ? whole + 1 : whole;
}

void pacer_presented(Pacer *pacer, long long now)
{
    pacer->frames++;
    if (pacer->frames == 1) {
        // The rate line's first interval counts the frames after this one.
        pacer->due_ns = now;
        pacer->rate_start_ns = now;
        pacer->rate_start_frames = 1;
    }
    if (pacer->period_ns > 0)
        pacer->due_ns = pacing_next_due(pacer->due_ns, now, pacer->period_ns);
}

long long pacer_due(const Pacer *pacer, long long now)
{
    if (pacer->period_ns <= 0 || pacer->frames == 0 || pacer->due_ns < now)
        return now;
    return pacer->due_ns;
}

bool pacer_rate_line(Pacer *pacer, long long now, const char *name, char *line, int size)
{
    if (pacer->frames == 0 || now - pacer->rate_start_ns < PACER_SECOND_NS)
        return false;
    double seconds = (double)(now - pacer->rate_start_ns) / 1e9;
    snprintf(line, (size_t)size, "%s: %.1f frames a second, %lu frames", name,
             (double)(pacer->frames - pacer->rate_start_frames) / seconds, pacer->frames);
    pacer->rate_start_ns = now;
    pacer->rate_start_frames = pacer->frames;
    return true;
}
