// The pacer's monotonic clock in the browser: performance.now(), whose
// milliseconds have a fraction.
#include <emscripten.h>

#include "src/display/pacer.h"

long long pacer_now_ns()
{
    return (long long)(emscripten_get_now() * 1e6);
}
