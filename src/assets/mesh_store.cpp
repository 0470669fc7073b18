// The Mesh store, and the loader the set-up calls.  The file's records are
// copied straight into the arrays (their memory layout is the file's, on a
// little-endian host) by try_load_mesh_file (load_checks.cpp).
#include "src/common/data_location.h"
#include "src/common/shellwave.h"
#include "src/assets/load_checks.h"

int vertex_count;
int triangle_count;
float mesh_positions[MAX_MESH_VERTICES][3];
float mesh_texcoords[MAX_MESH_VERTICES][2];
unsigned short mesh_triangles[MAX_MESH_TRIANGLES][4];
float deformed_positions[MAX_MESH_VERTICES][3];

static_assert(sizeof mesh_positions[0] == 12 && sizeof mesh_texcoords[0] == 8 &&
                  sizeof mesh_triangles[0] == 8,
              "records must have the file's layout");

void load_mesh()
{
    exit_unless_loaded(try_load_mesh_file(MESH_FILE));
}
