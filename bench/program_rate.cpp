// The program as it runs (its platform chosen at run time, the one frame
// loop), with a counter around presentation: once a second it prints
// "program_rate: F frames a second, N frames" on stderr.  For
// bench/wayland_rate.sh, which runs it on Wayland and on X11 at the same
// size; a signal ends it.
#include <stdio.h>
#include <time.h>

#include "src/display/platform.h"

static Platform counted;
static void (*program_present)();
static unsigned long frames, frames_at_report;
static double report_start;

static double now_seconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static void counting_present()
{
    program_present();
    frames++;
    double now = now_seconds();
    if (frames == 1)
        report_start = now;
    if (now - report_start >= 1.0) {
        fprintf(stderr, "program_rate: %.1f frames a second, %lu frames\n",
                (double)(frames - frames_at_report) / (now - report_start), frames);
        frames_at_report = frames;
        report_start = now;
    }
}

int main()
{
    counted = program_platform();
    program_present = counted.present;
    counted.present = counting_present;
    run_animation(counted);
    return 0;
}
