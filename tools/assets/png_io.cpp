// shellwave-assets: PNG files through libpng's simplified API, always as
// 8-bit RGBA.
#include "assets.h"

#include <png.h>

namespace assets {

bool write_png(const std::string &path, int width, int height, const std::vector<uint8_t> &rgba,
               std::string &error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        error = path + ": cannot write PNG: " + image.message;
        return false;
    }
    return true;
}

bool read_png(const std::string &path, int &width, int &height, std::vector<uint8_t> &rgba,
              std::string &error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": not a readable PNG: " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    width = (int)image.width;
    height = (int)image.height;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = path + ": PNG decoding failed: " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace assets
