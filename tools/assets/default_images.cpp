#include "tools/assets/default_images.h"

#include "src/common/data_location.h"

namespace assets {

std::vector<uint8_t> default_image(Role role) {
    const char *name = role == Role::shell ? SHELL_IMAGE_FILE : MESH_IMAGE_FILE;
    char path[DATA_FOLDER_SIZE + 16];
    std::vector<uint8_t> bytes;
    uint64_t size = 0;
    std::string error;
    // A file of any other size is not the default image (a short file
    // would be read as zeros by the program): make the image instead.
    if (default_data_file(name, path, sizeof path) && read_prefix(path, IMAGE_BYTES, bytes, size, error) &&
        size == (uint64_t)IMAGE_BYTES)
        return bytes;
    return role == Role::shell ? make_shell_image() : make_mesh_image();
}

}  // namespace assets
