// The Animation clock, shared by the frame loop (which advances it) and the
// scene (which reads it).
#include "src/common/shellwave.h"

float frame_clock;
