// Fuzz target: the asset tool's OBJ import on any text.  A mesh it accepts
// must fit the program's store and load through the program's own loader.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "assets.h"
#include "assets/load_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string base = "/tmp/shellwave-fuzz-obj-" + std::to_string(getpid());
    std::string error, warnings;
    if (!assets::write_bytes(base + ".obj", std::vector<uint8_t>(data, data + size), error))
        return 0;
    for (bool keep_units : {false, true}) {
        assets::Mesh mesh;
        if (!assets::obj_to_mesh(base + ".obj", keep_units, mesh, error, warnings))
            continue;
        if (mesh.vertex_count() > assets::MESH_LIMIT || mesh.triangle_count() > assets::MESH_LIMIT)
            __builtin_trap();
        if (!assets::write_bytes(base + ".3d", assets::encode_mesh(mesh), error))
            continue;
        if (!try_load_mesh_file((base + ".3d").c_str()))
            __builtin_trap();  // the program would refuse what the tool wrote
    }
    return 0;
}
