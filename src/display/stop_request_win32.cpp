// The stop request on Windows: a flag; the saver's waits are short sleeps
// between looks at its message queue, so nothing needs waking.
#include "src/display/stop_request.h"

static volatile long requested;

void request_stop()
{
    requested = 1;
}

bool stop_requested()
{
    return requested != 0;
}
