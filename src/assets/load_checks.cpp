// The checked halves of the loaders (load_checks.h): the raw images, the
// mesh file into the store, the quadric and the three data files together.
// Each leaves a one-line message in load_failure when it fails.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "src/common/data_location.h"
#include "src/common/shellwave.h"
#include "src/assets/load_checks.h"

char load_failure[512];

void exit_unless_loaded(bool ok)
{
    if (ok)
        return;
    fprintf(stderr, "shellwave: %s\n", load_failure);
    exit(1);
}

// Opens a data file for reading, or says in load_failure why not and gives
// NULL.  Only a regular file (or a link to one) is read as a data file:
// opening a FIFO would wait for a writer forever, and a device would give
// endless or no data.  A name that cannot be looked up is left to the open,
// which says why.
static FILE *open_data_file(const char *name)
{
    struct stat info;
    if (stat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
        snprintf(load_failure, sizeof load_failure, "cannot open %s: %s", name,
                 S_ISDIR(info.st_mode) ? "a folder, not a file" : "not a regular file");
        return NULL;
    }
    FILE *file = fopen(name, "rb");
    if (!file)
        snprintf(load_failure, sizeof load_failure, "cannot open %s: %s", name, strerror(errno));
    return file;
}

// Opens, makes one read of byte_count bytes and closes.  A short file is no
// failure (the rest of the buffer stays as it was); an open or a read that
// fails is.
bool try_load_raw_file(const char *name, unsigned char *buffer, unsigned int byte_count)
{
    FILE *file = open_data_file(name);
    if (!file)
        return false;
    errno = 0;
    fread(buffer, 1, byte_count, file);
    bool failed = ferror(file) != 0;
    int error = errno;
    fclose(file);
    if (failed) {
        snprintf(load_failure, sizeof load_failure, "cannot read %s: %s", name,
                 strerror(error ? error : EIO));
        return false;
    }
    return true;
}

bool try_new_quadric()
{
    sphere_quadric = gluNewQuadric();
    if (!sphere_quadric) {
        snprintf(load_failure, sizeof load_failure, "gluNewQuadric yielded no quadric object");
        return false;
    }
    return true;
}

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
    FILE *file = open_data_file(name);
    if (!file)
        return false;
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

bool try_load_data_files()
{
    return try_load_raw_file(SHELL_IMAGE_FILE, sphere_pixels, TEXTURE_BYTES) &&
           try_load_raw_file(MESH_IMAGE_FILE, mesh_pixels, TEXTURE_BYTES) &&
           try_load_mesh_file(MESH_FILE);
}
