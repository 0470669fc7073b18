// The pacer's monotonic clock on Windows: the performance counter, in
// nanoseconds.  Whole seconds and the remainder are scaled apart, so a
// counter of days of uptime at 10 MHz does not overflow.
#include <windows.h>

#include "src/display/pacer.h"

long long pacer_now_ns()
{
    static LARGE_INTEGER frequency;
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    long long ticks = now.QuadPart, rate = frequency.QuadPart;
    return ticks / rate * PACER_SECOND_NS + ticks % rate * PACER_SECOND_NS / rate;
}
