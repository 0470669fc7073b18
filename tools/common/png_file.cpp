// PNG files through libpng: writing through the simplified interface into
// a file opened here, reading through the full interface so that the
// stored values are kept.
#include "tools/common/png_file.h"

#include "tools/common/file_ops.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

bool write_png_stream(FILE *file, const std::string &name, int width, int height, int channels,
                      const uint8_t *pixels, std::string &error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Frames are large and many: quick compression over small files.
    image.flags = PNG_IMAGE_FLAG_FAST;
    bool ok = png_image_write_to_stdio(&image, file, 0, pixels, 0, nullptr) != 0;
    std::string why = ok ? "" : image.message;
    if (ok && std::fflush(file) != 0) ok = false, why = std::strerror(errno);
    if (std::ferror(file) && ok) ok = false, why = "write failed";
    if (std::fclose(file) != 0 && ok) ok = false, why = std::strerror(errno);
    if (!ok) error = "cannot write " + name + ": " + why;
    return ok;
}

bool write_png_file(const std::string &path, int width, int height, int channels, const uint8_t *pixels,
                    std::string &error) {
    // The file is opened here rather than by libpng, which removes the file
    // it was writing when a write fails: a device such as /dev/full named as
    // the output must stay what it is.
    FILE *file = open_file(path, "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return write_png_stream(file, path, width, height, channels, pixels, error);
}

namespace {

// The source of the bytes: a file or a block of memory.
struct Source {
    FILE *file = nullptr;
    const uint8_t *data = nullptr;
    size_t size = 0, at = 0;
};

struct Failure {
    char message[200] = "";
};

void on_error(png_structp png, png_const_charp message) {
    Failure *failure = static_cast<Failure *>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void read_source(png_structp png, png_bytep out, png_size_t length) {
    Source *source = static_cast<Source *>(png_get_io_ptr(png));
    if (source->file) {
        if (std::fread(out, 1, length, source->file) != length) png_error(png, "the file ends early");
        return;
    }
    if (source->size - source->at < length) png_error(png, "the data end early");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// Decodes a PNG as 8-bit RGBA, rows top first.  Sample values are kept as
// stored: 16-bit samples are scaled to 8 bits, palettes and grey expanded,
// and a gamma is applied only where the file declares one other than the
// sRGB-like default (a file without colour chunks is taken as sRGB-like, as
// PNG viewers take it, whatever its bit depth).
bool decode(Source &source, const std::string &name, PngSizeCheck size_allowed, int &width, int &height,
            std::vector<uint8_t> &rgba, std::string &error) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t head[8] = {0};
    if (source.file) {
        if (std::fread(head, 1, 8, source.file) != 8) head[0] = 0;
    } else if (source.size >= 8) {
        std::memcpy(head, source.data, 8);
        source.at = 8;
    }
    if (std::memcmp(head, signature, 8) != 0) {
        error = name + ": not a readable PNG: not a PNG file";
        return false;
    }
    Failure failure;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = name + ": cannot start the PNG decoder";
        return false;
    }
    volatile bool header = false;
    // Only plain objects live across the jump, so nothing is leaked by it.
    std::vector<png_bytep> *rows = new std::vector<png_bytep>();
    if (setjmp(png_jmpbuf(png))) {
        error = name + (header ? ": PNG decoding failed: " : ": not a readable PNG: ") + failure.message;
        png_destroy_read_struct(&png, &info, nullptr);
        delete rows;
        rgba.clear();
        return false;
    }
    png_set_read_fn(png, &source, read_source);
    png_set_sig_bytes(png, 8);
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (size_allowed && !size_allowed(w, h, name, error)) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete rows;
        return false;
    }
    header = true;
    int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(type & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    double file_gamma = 0;
    if (!png_get_valid(png, info, PNG_INFO_sRGB) && png_get_gAMA(png, info, &file_gamma) &&
        (file_gamma < 0.44 || file_gamma > 0.47))
        png_set_gamma(png, PNG_DEFAULT_sRGB, file_gamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    width = (int)w;
    height = (int)h;
    rgba.assign((size_t)w * h * 4, 0);
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = rgba.data() + (size_t)y * w * 4;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;
    return true;
}

}  // namespace

bool read_png_file(const std::string &path, int &width, int &height, std::vector<uint8_t> &rgba,
                   std::string &error) {
    Source source;
    source.file = open_file(path, "rb");
    if (!source.file) {
        error = path + ": not a readable PNG: " + std::strerror(errno);
        return false;
    }
    bool ok = decode(source, path, nullptr, width, height, rgba, error);
    std::fclose(source.file);
    return ok;
}

bool read_png_memory(const uint8_t *data, size_t size, const std::string &name, int &width, int &height,
                     std::vector<uint8_t> &rgba, std::string &error, PngSizeCheck size_allowed) {
    Source source;
    source.data = data;
    source.size = data ? size : 0;
    return decode(source, name, size_allowed, width, height, rgba, error);
}
