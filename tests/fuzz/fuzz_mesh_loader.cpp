// Fuzz target: the mesh loader on any bytes, then what a frame does with the
// store (deform at the frame's amounts, read every corner the draw reads).
// AddressSanitizer proves that nothing is read or written outside the store.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "assets/load_checks.h"
#include "common/shellwave.h"

static std::string mesh_path()
{
    return "/tmp/shellwave-fuzz-mesh-" + std::to_string(getpid()) + ".3d";
}

static void clear_store()
{
    vertex_count = triangle_count = 0;
    memset(mesh_positions, 0, sizeof mesh_positions);
    memset(mesh_texcoords, 0, sizeof mesh_texcoords);
    memset(mesh_triangles, 0, sizeof mesh_triangles);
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
