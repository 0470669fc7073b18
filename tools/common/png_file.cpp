// PNG files through libpng's simplified interface.
#include "png_file.h"

#include <png.h>

bool write_png_file(const std::string &path, int width, int height, int channels,
                    const uint8_t *pixels, std::string &error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Frames are large and many: quick compression over small files.
    image.flags = PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, nullptr)) {
        error = "cannot write " + path + ": " + image.message;
        return false;
    }
    return true;
}

namespace {

// Decodes a PNG whose header has been read into image.
bool finish_read(png_image &image, const std::string &name, PngSizeCheck size_allowed, int &width, int &height,
                 std::vector<uint8_t> &rgba, std::string &error)
{
    if (size_allowed && !size_allowed(image.width, image.height, name, error)) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    width = (int)image.width;
    height = (int)image.height;
    rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = name + ": PNG decoding failed: " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace

bool read_png_file(const std::string &path, int &width, int &height, std::vector<uint8_t> &rgba,
                   std::string &error)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": not a readable PNG: " + image.message;
        return false;
    }
    return finish_read(image, path, nullptr, width, height, rgba, error);
}

bool read_png_memory(const uint8_t *data, size_t size, const std::string &name, int &width, int &height,
                     std::vector<uint8_t> &rgba, std::string &error, PngSizeCheck size_allowed)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = name + ": not a readable PNG: " + image.message;
        return false;
    }
    return finish_read(image, name, size_allowed, width, height, rgba, error);
}
