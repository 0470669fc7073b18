// The tests' fixtures of the program's data (data_fixtures.h).
#include "tests/data_fixtures.h"

#include <cstring>

#include "src/common/shellwave.h"

// Appends an object's bytes as they lie in memory, so numbers keep the host's byte order and the
// order of the calls in mesh_file is the file's layout.
static void put(bytes &out, const void *data, size_t size)
{
    const unsigned char *p = static_cast<const unsigned char *>(data);
    out.insert(out.end(), p, p + size);
}

bytes mesh_file(const mesh_fixture &mesh)
{
    bytes out;
    // Nine position floats make 3 vertices. The cast keeps only the low 16 bits, so a fixture must
    // stay below 65536 vertices for the count to match the data.
    unsigned short v = (unsigned short)(mesh.positions.size() / 3);
    unsigned short t = (unsigned short)(mesh.triangles.size() / 4);
    put(out, &v, 2);
    put(out, mesh.positions.data(), mesh.positions.size() * 4);
    put(out, mesh.texcoords.data(), mesh.texcoords.size() * 4);
    put(out, &t, 2);
    put(out, mesh.triangles.data(), mesh.triangles.size() * 2);
    return out;
}

bytes uniform_image(unsigned char p0, unsigned char p1, unsigned char p2, unsigned char p3)
{
    bytes out(TEXTURE_BYTES);
    for (size_t i = 0; i < out.size(); i += 4) {
        out[i] = p0;
        out[i + 1] = p1;
        out[i + 2] = p2;
        out[i + 3] = p3;
    }
    return out;
}

void clear_mesh_store()
{
    vertex_count = 0;
    triangle_count = 0;
    // Clears the full arrays, not just the counted records, so nothing from an earlier, larger
    // mesh remains.
    memset(mesh_positions, 0, sizeof mesh_positions);
    memset(mesh_texcoords, 0, sizeof mesh_texcoords);
    memset(mesh_triangles, 0, sizeof mesh_triangles);
    memset(deformed_positions, 0, sizeof deformed_positions);
}
