// shellwave-assets: the in-memory forms of the data files and the routines
// that make, convert, write and inspect them.
#ifndef SHELLWAVE_ASSETS_H
#define SHELLWAVE_ASSETS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/read_file.h"

namespace assets {

const int IMAGE_SIZE = 256;
const int IMAGE_BYTES = IMAGE_SIZE * IMAGE_SIZE * 4;
const int MESH_LIMIT = 5000;    // the program's store holds this many vertices and triangles
const double LOAD_SCALE = 0.3;  // the program multiplies file positions by this

// Which texture an image file becomes; decides which file bytes matter.
enum class Role { shell, mesh };

// A mesh as the file holds it: positions in file units.
struct Mesh {
    std::vector<float> positions;     // 3 per vertex
    std::vector<float> texcoords;     // 2 per vertex
    std::vector<uint16_t> triangles;  // 4 per triangle, the 4th unused (0)
    int vertex_count() const { return (int)(positions.size() / 3); }
    int triangle_count() const { return (int)(triangles.size() / 4); }
};

// The default data (defaults.cpp).  Each is a pure function of nothing.
std::vector<uint8_t> make_shell_image();
std::vector<uint8_t> make_mesh_image();
Mesh make_knot_mesh();

// Half the largest extent of the default mesh along any axis, in file units,
// which the OBJ conversion scales other models to by default.
double default_mesh_half_extent();

// Writes the three default files into dir (created if missing).  Returns
// false with a message in error on failure.
bool write_defaults(const std::string &dir, std::string &error);

// File output (files.cpp).
bool write_bytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error);
// All or nothing: each file is written under a temporary name in its folder
// and renamed into place once every one is complete; on any failure, or a
// signal that ends the tool, the temporaries are removed and the folders
// keep their old files.  A symbolic link is followed; an existing device or
// FIFO is written into, never replaced (output_file.h).
struct FileToWrite {
    std::string path;
    std::function<bool(const std::string &temporary, std::string &error)>
        write;  // makes the file at temporary
};
FileToWrite file_of_bytes(const std::string &path,
                          const std::vector<uint8_t> &bytes);  // keeps a reference to bytes
bool write_files(const std::vector<FileToWrite> &files, std::string &error);
// A regular file's bytes; anything else (a folder, a FIFO, a device) is
// refused, naming it, without reading.
bool read_bytes(const std::string &path, std::vector<uint8_t> &bytes, std::string &error);
// read_prefix (read_file.h) reads a bounded start of one.
std::vector<uint8_t> encode_mesh(const Mesh &mesh);

// The texel bytes (R, G, B, A) that the program makes from a file pixel.
void rewrite_pixel(Role role, const uint8_t *file_pixel, uint8_t *texel);

// A picture (8-bit RGBA, any size) as a 256x256 image file for a role
// (texture.cpp).
std::vector<uint8_t> picture_to_image(const std::vector<uint8_t> &rgba, int width, int height, Role role);

// A picture resampled to any size, composited over black, as RGBA bytes
// (the resampling of picture_to_image).
std::vector<uint8_t> resample_picture(const std::vector<uint8_t> &rgba, int width, int height,
                                      int target_width, int target_height);

// A picture already resampled to 256x256 (resample_picture's bytes) as the
// image file for a role: the byte placement of picture_to_image alone.
std::vector<uint8_t> resampled_to_image(const std::vector<uint8_t> &small, Role role);

// Models of every format as meshes: import/model_import.h.

// A report on a data file as the program would read it (info.cpp).
// Returns the exit status: 1 where the program would refuse the file.
int report_file(const std::string &path, const std::string &kind);

}  // namespace assets

#endif
