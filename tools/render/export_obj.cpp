// The three deformed copies of one frame as a Wavefront OBJ file.
//
// Objects copy1, copy2 and copy3 hold the positions that frame's
// deform_mesh calls give each copy (amounts 3, t / 110 and t / 180), before
// the copy's rotation: every vertex of the store in order, a vt line per
// vertex with the mesh's texture coordinates as stored (t = 0 is the image
// file's first row), and one face per triangle record, its 1-based v/vt
// indices offset by the vertices of the objects before it.  Every number is
// printed with %.9g, which reads back to the same single-precision bits.
#include "tools/render/render.h"
#include "tools/common/count_words.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "src/assets/load_checks.h"
#include "src/common/data_location.h"
#include "src/common/shellwave.h"

namespace render {

namespace {

// Every corner must name a vertex of the store, or its face would point
// into the next object.
bool corners_in_range(const std::string &mesh, std::string &error) {
    for (int j = 0; j < triangle_count; ++j)
        for (int c = 0; c < 3; ++c)
            if (mesh_triangles[j][c] >= vertex_count) {
                error = mesh + ": triangle " + std::to_string(j) + " has corner " +
                        std::to_string(mesh_triangles[j][c]) + ", beyond its " +
                        count_of(vertex_count, "vertex", "vertices") + ", which OBJ cannot express";
                return false;
            }
    return true;
}

void write_copy(FILE *file, int copy, float amount) {
    deform_mesh(amount);
    std::fprintf(file, "o copy%d\n", copy);
    for (int i = 0; i < vertex_count; ++i)
        std::fprintf(file, "v %.9g %.9g %.9g\n", deformed_positions[i][0], deformed_positions[i][1],
                     deformed_positions[i][2]);
    for (int i = 0; i < vertex_count; ++i)
        std::fprintf(file, "vt %.9g %.9g\n", mesh_texcoords[i][0], mesh_texcoords[i][1]);
    int base = (copy - 1) * vertex_count + 1;
    for (int j = 0; j < triangle_count; ++j) {
        int a = mesh_triangles[j][0] + base, b = mesh_triangles[j][1] + base, c = mesh_triangles[j][2] + base;
        std::fprintf(file, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
    }
}

}  // namespace

bool export_obj(const std::string &data_dir, double clock, const std::string &name, std::string &error) {
    std::string mesh = data_dir + "/" MESH_FILE;
    if (!try_load_mesh_file(mesh.c_str())) {
        error = load_failure;
        return false;
    }
    if (!corners_in_range(mesh, error)) return false;
    FILE *file = std::fopen(name.c_str(), "w");
    if (!file) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        return false;
    }
    frame_clock = (float)clock;
    double t = frame_clock;
    std::fprintf(file, "# shellwave frame %.9g: the three deformed mesh copies, unrotated\n", t);
    for (int copy = 1; copy <= 3; ++copy) write_copy(file, copy, copy_deform_amount(copy));
    bool failed = std::ferror(file) != 0;
    errno = 0;
    failed = std::fclose(file) != 0 || failed;
    if (failed) {
        error = "cannot write " + name + ": " + (errno ? std::strerror(errno) : "write failed");
        return false;
    }
    return true;
}

}  // namespace render
