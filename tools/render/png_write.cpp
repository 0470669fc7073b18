// PNG files of frames: 8-bit RGB, no interlace, libpng's default filters.
#include "render.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace render {

namespace {

void png_failed(png_structp png, png_const_charp message) {
    auto *error = static_cast<std::string *>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

// Separate from write_png so no C++ object lives across the setjmp.
bool encode(FILE *file, int width, int height, const uint8_t *rgb, std::string *problem) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, problem, png_failed, png_warned);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgb + (size_t)y * width * 3));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const std::string &path, int width, int height, const uint8_t *rgb,
               std::string &error) {
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string problem;
    bool ok = encode(file, width, height, rgb, &problem);
    bool stream_failed = std::ferror(file) != 0;
    errno = 0;
    bool close_failed = std::fclose(file) != 0;
    if (stream_failed || close_failed || !ok) {
        error = "cannot write " + path + ": " +
                (errno ? std::strerror(errno) : problem.empty() ? "write failed" : problem.c_str());
        return false;
    }
    return true;
}

}  // namespace render
