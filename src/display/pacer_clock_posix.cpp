// The pacer's monotonic clock on POSIX systems.
#include <time.h>

#include "src/display/pacer.h"

long long pacer_now_ns()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * PACER_SECOND_NS + now.tv_nsec;
}
