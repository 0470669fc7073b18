// Fuzz target: the image loader on any bytes, with both rewrites.  Every
// texel must come out opaque, the shells without red, the mesh without blue.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "src/assets/load_checks.h"
#include "src/common/shellwave.h"

// Every texel opaque, no red in the shells, no blue in the mesh.
static bool texels_ok()
{
    unsigned any_red = 0, any_blue = 0, all_alpha = 255;
    for (int i = 0; i < TEXTURE_BYTES; i += 4) {
        any_red |= sphere_pixels[i];
        any_blue |= mesh_pixels[i + 2];
        all_alpha &= sphere_pixels[i + 3] & mesh_pixels[i + 3];
    }
    return any_red == 0 && any_blue == 0 && all_alpha == 255;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
        "/shellwave-fuzz-image-" + std::to_string(getpid()) + ".raw";
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    fclose(file);

    memset(sphere_pixels, 0, sizeof sphere_pixels);
    if (!try_load_raw_file(path.c_str(), sphere_pixels, TEXTURE_BYTES))
        __builtin_trap();  // a readable file always loads
    memcpy(mesh_pixels, sphere_pixels, sizeof mesh_pixels);
    rewrite_sphere_image(sphere_pixels);
    rewrite_mesh_image(mesh_pixels);
    if (!texels_ok())
        __builtin_trap();
    return 0;
}
