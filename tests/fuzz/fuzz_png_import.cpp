// Fuzz target: the asset tool's PNG import and resampling on any bytes.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "tools/assets/assets.h"
#include "tools/common/png_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/tmp/shellwave-fuzz-png-" + std::to_string(getpid()) + ".png";
    std::string error;
    if (!assets::write_bytes(path, std::vector<uint8_t>(data, data + size), error))
        return 0;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!read_png_file(path, width, height, rgba, error))
        return 0;
    if (width <= 0 || height <= 0 || rgba.size() != (size_t)width * height * 4)
        __builtin_trap();
    // Keep each run quick: resample only pictures of moderate size.
    if ((size_t)width * height > 1u << 20)
        return 0;
    for (assets::Role role : {assets::Role::shell, assets::Role::mesh}) {
        if (assets::picture_to_image(rgba, width, height, role).size() !=
            (size_t)assets::IMAGE_BYTES)
            __builtin_trap();
    }
    return 0;
}
