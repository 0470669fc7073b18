// Fuzz target: the mesh loader on any bytes, then what a frame does with the
// store (deform at the frame's amounts, read every corner the draw reads).
// AddressSanitizer proves that nothing is read or written outside the store.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"

static std::string mesh_path()
{
    return std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
           "/shellwave-fuzz-mesh-" + std::to_string(getpid()) + ".3d";
}

// Back to a zero store.  A load writes at most the records its counts name
// (clamped to the store, since a refused load may stop anywhere), so only
// those are cleared: the whole store each time would dominate the run.
static void clear_store()
{
    int v = vertex_count < 0 || vertex_count > MAX_MESH_VERTICES ? MAX_MESH_VERTICES : vertex_count;
    int t = triangle_count < 0 || triangle_count > MAX_MESH_TRIANGLES ? MAX_MESH_TRIANGLES
                                                                      : triangle_count;
    memset(mesh_positions, 0, sizeof mesh_positions[0] * v);
    memset(mesh_texcoords, 0, sizeof mesh_texcoords[0] * v);
    memset(mesh_triangles, 0, sizeof mesh_triangles[0] * t);
    vertex_count = triangle_count = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = mesh_path();
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    clear_store();
    if (!try_load_mesh_file(path.c_str())) {
        if (strstr(load_failure, path.c_str()) == nullptr)
            __builtin_trap();  // a refusal must name the file
        return 0;
    }
    frame_clock = 16777216.0f;
    deform_mesh(3.0f);
    deform_mesh(frame_clock / 110.0f);
    volatile float sink = 0;
    for (int j = 0; j < triangle_count; j++) {
        for (int c = 0; c < 3; c++) {
            int k = mesh_triangles[j][c];
            sink = sink + mesh_texcoords[k][1] + deformed_positions[k][2];
        }
    }
    return 0;
}
