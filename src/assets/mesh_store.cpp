// The Mesh store and its loader.  The file's records are copied straight
// into the arrays (their memory layout is the file's, on a little-endian
// host) by five reads on one open file, then the positions are scaled.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../common/shellwave.h"
#include "load_checks.h"

int vertex_count;
int triangle_count;
float mesh_positions[MAX_MESH_VERTICES][3];
float mesh_texcoords[MAX_MESH_VERTICES][2];
unsigned short mesh_triangles[MAX_MESH_TRIANGLES][4];
float deformed_positions[MAX_MESH_VERTICES][3];

static_assert(sizeof mesh_positions[0] == 12 && sizeof mesh_texcoords[0] == 8 &&
              sizeof mesh_triangles[0] == 8, "records must have the file's layout");

// One read on the open mesh file.  A short read is no failure; an error is.
static bool read_part(FILE *file, const char *name, void *destination, unsigned int byte_count)
{
    errno = 0;
    fread(destination, 1, byte_count, file);
    if (!ferror(file))
        return true;
    snprintf(load_failure, sizeof load_failure, "cannot read %s: %s", name,
             strerror(errno ? errno : EIO));
    return false;
}

// A count or corner index beyond the store would write or read past it:
// such a mesh is refused before anything lands outside the arrays.
static bool count_fits(const char *name, const char *what, int count, int capacity)
{
    if (count <= capacity)
        return true;
    snprintf(load_failure, sizeof load_failure,
             "%s: %s count %d is more than the %d the store holds", name, what, count, capacity);
    return false;
}

static bool corners_fit(const char *name)
{
    for (int j = 0; j < triangle_count; j++) {
        for (int c = 0; c < 3; c++) {
            if (mesh_triangles[j][c] < MAX_MESH_VERTICES)
                continue;
            snprintf(load_failure, sizeof load_failure,
                     "%s: triangle %d has corner index %d, beyond the %d vertices the store holds",
                     name, j, mesh_triangles[j][c], MAX_MESH_VERTICES);
            return false;
        }
    }
    return true;
}

static bool read_mesh(FILE *file, const char *name)
{
    // The 16-bit counts land in the low half of the counters.
    if (!read_part(file, name, &vertex_count, 2) ||
        !count_fits(name, "vertex", vertex_count, MAX_MESH_VERTICES) ||
        !read_part(file, name, mesh_positions, 12 * vertex_count) ||
        !read_part(file, name, mesh_texcoords, 8 * vertex_count) ||
        !read_part(file, name, &triangle_count, 2) ||
        !count_fits(name, "triangle", triangle_count, MAX_MESH_TRIANGLES) ||
        !read_part(file, name, mesh_triangles, 8 * triangle_count))
        return false;
    return corners_fit(name);
}

bool try_load_mesh_file(const char *name)
{
    FILE *file = fopen(name, "rb");
    if (!file) {
        snprintf(load_failure, sizeof load_failure, "cannot open %s: %s", name, strerror(errno));
        return false;
    }
    bool ok = read_mesh(file, name);
    fclose(file);
    if (!ok)
        return false;
    for (int i = 0; i < vertex_count; i++) {
        for (int c = 0; c < 3; c++)
            mesh_positions[i][c] = (float)((double)mesh_positions[i][c] * MESH_SCALE);
    }
    return true;
}

void load_mesh()
{
    exit_unless_loaded(try_load_mesh_file("kar1.3d"));
}
