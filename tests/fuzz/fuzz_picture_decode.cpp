// Fuzz target: picture decoding (PNG, JPEG) from memory with the pixel
// budget, then the resampling to the texture's size.  A decoded picture
// must lie within the budget and be whole.
#include <cstdint>
#include <string>

#include "tools/assets/assets.h"
#include "tools/assets/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    std::string error;
    if (!assets::decode_picture(data, size, "fuzz", rgba, width, height, error)) {
        if (error.rfind("fuzz: ", 0) != 0 || error.find('\n') != std::string::npos)
            __builtin_trap();  // a refusal is one line naming the picture
        return 0;
    }
    if (width <= 0 || height <= 0 || width > assets::PICTURE_SIDE_LIMIT ||
        height > assets::PICTURE_SIDE_LIMIT ||
        (long long)width * height > assets::PICTURE_PIXEL_BUDGET ||
        rgba.size() != (size_t)width * height * 4)
        __builtin_trap();
    // Keep each run quick: resample only pictures of moderate size.
    if ((size_t)width * height <= 1u << 20 &&
        assets::picture_to_image(rgba, width, height, assets::Role::mesh).size() !=
            (size_t)assets::IMAGE_BYTES)
        __builtin_trap();
    return 0;
}
