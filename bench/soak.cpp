// Soak run: renders many frames headlessly through the real render_frame at
// a tiny size and reports resident memory near the start and at the end.
//   soak DATA_DIR FIRST_CLOCK FRAMES
// The clock advances as the frame loop advances it, so a first clock just
// below 2^24 runs across the plateau.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "src/common/shellwave.h"
#include "src/display/headless.h"

static long resident_kib()
{
    long pages = 0, resident = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (statm) {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: soak DATA_DIR FIRST_CLOCK FRAMES\n");
        return 2;
    }
    long frames = atol(argv[3]);
    bool verbose = getenv("SOAK_VERBOSE") != nullptr;
    if (!headless_open(16, 16)) {
        fprintf(stderr, "soak: %s\n", headless_failure);
        return 1;
    }
    if (chdir(argv[1]) != 0) {
        perror(argv[1]);
        return 1;
    }
    glClearColor(0, 0, 0, 1);
    setup_scene();
    frame_clock = (float)atof(argv[2]);
    float first = frame_clock;
    unsigned char rgb[16 * 16 * 3];
    long start_kib = 0;
    auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < frames; n++) {
        render_frame();
        // The driver compiles what the changing views need during the first
        // few thousand frames; the start figure is taken after that.
        if (n == 10000 || n == frames - 1)
            headless_read_rgb(rgb);
        if (n == 10000)
            start_kib = resident_kib();
        if (verbose && n % 10000 == 0)
            fprintf(stderr, "from %.0f, frame %ld: resident %ld KiB\n", first, n, resident_kib());
        frame_clock = (float)((double)frame_clock + 1.0);
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("clock %.0f to %.0f: %ld frames in %.0f s, resident %ld KiB after 10000 frames, %ld KiB "
           "at the end\n",
           first, frame_clock, frames, seconds, start_kib, resident_kib());
    return 0;
}
