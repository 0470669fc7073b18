// record_trace: the program's main and frame loop over the recording
// stand-in for GL and GLU (recording_gl.cpp) and a platform of its own, so
// that the whole graphics call sequence of a run can be written out and two
// builds compared byte for byte (e.g. before and after a reorganisation of
// the sources).
//
//   record_trace [FRAMES]     (default 200; run in a folder with the data)
//
// Prints on stdout, in order: every platform call (open, poll, hide cursor,
// present) and every GL/GLU call the set-up and the first FRAMES frames
// make, one line each as the stand-in writes it; after set-up, at the first
// poll, an FNV-1a hash of both texture buffers as handed to the mipmap
// builder and of the mesh store.  The loop is told to stop at poll FRAMES.
#include <cstdio>
#include <cstdlib>

#include "src/common/shellwave.h"
#include "src/display/platform.h"
#include "tests/recording_gl.h"

static int frames_wanted = 200;
static int polls;

// The stand-in appends to its lists; they are written out and emptied at
// every platform call, so a long run stays small in memory.
static void flush_calls()
{
    for (const std::string &line : recorded_calls)
        std::printf("%s\n", line.c_str());
    recorded_calls.clear();
    states_before.clear();
}

static unsigned hash_bytes(const void *data, size_t count, unsigned hash = 2166136261u)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    for (size_t i = 0; i < count; i++)
        hash = (hash ^ p[i]) * 16777619u;
    return hash;
}

static void open_display()
{
    reset_recording();
    std::printf("platform_open_display\n");
}

static bool await_frame()
{
    flush_calls();
    if (polls == 0) {
        unsigned store = hash_bytes(mesh_positions, sizeof mesh_positions);
        store = hash_bytes(mesh_texcoords, sizeof mesh_texcoords, store);
        store = hash_bytes(mesh_triangles, sizeof mesh_triangles, store);
        std::printf(
            "set-up shell pixels %08x mesh pixels %08x vertices %d triangles %d store %08x\n",
            hash_bytes(sphere_pixels, sizeof sphere_pixels),
            hash_bytes(mesh_pixels, sizeof mesh_pixels), vertex_count, triangle_count, store);
    }
    std::printf("platform_poll_stop %d clock %.1f\n", polls, (double)frame_clock);
    return polls++ == frames_wanted;
}

static void hide_cursor()
{
    flush_calls();
    std::printf("platform_hide_cursor\n");
}

static void present()
{
    flush_calls();
    std::printf("platform_present\n");
}

static const Platform recording_platform = {open_display, await_frame, hide_cursor, present};

// The program's own main (it takes no arguments) runs under this one, over
// this platform.
int program_main();

const Platform &program_platform()
{
    return recording_platform;
}

int main(int argc, char **argv)
{
    if (argc > 1)
        frames_wanted = std::atoi(argv[1]);
    int status = program_main();
    flush_calls();
    return status;
}
