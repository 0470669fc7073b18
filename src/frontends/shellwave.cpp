// shellwave: four additively blended sphere shells turn around the viewer
// while three translucent, sine-rippled copies of a textured mesh turn under
// a drifting camera, frame after frame, until Escape.
//
// The program reads no command line: main opens the display, sets the scene
// up and runs the frame loop (frame_loop.cpp) until Escape, then returns.
// The platform it runs on is the one its binary picks (program_platform).
#include "src/display/platform.h"

int main()
{
    run_animation(program_platform());
    return 0;
}
