// shellwave-assets: PNG (libpng) and JPEG (libjpeg-turbo) pictures from
// memory, the declared size checked against the budget before decoding, so
// a small file that declares a huge picture costs nothing.
#include "picture.h"

#include "png_file.h"

#include <turbojpeg.h>

#include <cstring>
#include <fstream>
#include <new>

namespace assets {

bool picture_size_allowed(long long width, long long height, const std::string &name, std::string &error) {
    if (width <= 0 || height <= 0) {
        error = name + ": the picture declares no pixels (" + std::to_string(width) + " x " +
                std::to_string(height) + ")";
        return false;
    }
    if (width > PICTURE_SIDE_LIMIT || height > PICTURE_SIDE_LIMIT || width * height > PICTURE_PIXEL_BUDGET) {
        error = name + ": the picture declares " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels; at most " + std::to_string(PICTURE_PIXEL_BUDGET / 1000000) +
                " megapixels (8192 x 8192) and " + std::to_string(PICTURE_SIDE_LIMIT) +
                " pixels a side are decoded";
        return false;
    }
    return true;
}

namespace {

bool decode_jpeg(const uint8_t *data, size_t size, const std::string &name, std::vector<uint8_t> &rgba,
                 int &width, int &height, std::string &error) {
    tjhandle handle = tjInitDecompress();
    if (!handle) {
        error = name + ": cannot start the JPEG decoder";
        return false;
    }
    int subsampling = 0, colourspace = 0;
    bool ok = tjDecompressHeader3(handle, data, (unsigned long)size, &width, &height, &subsampling,
                                  &colourspace) == 0;
    if (!ok) {
        error = name + ": not a readable JPEG: " + tjGetErrorStr2(handle);
    } else if (!picture_size_allowed(width, height, name, error)) {
        ok = false;
    } else {
        rgba.assign((size_t)width * height * 4, 0);
        // At most 500 scans of a progressive picture: a crafted one with
        // thousands of scans would otherwise take minutes.
        ok = tjDecompress2(handle, data, (unsigned long)size, rgba.data(), width, 0, height, TJPF_RGBA,
                           TJFLAG_LIMITSCANS) == 0;
        if (!ok) error = name + ": JPEG decoding failed: " + tjGetErrorStr2(handle);
    }
    tjDestroy(handle);
    return ok;
}

}  // namespace

bool decode_picture(const uint8_t *data, size_t size, const std::string &name, std::vector<uint8_t> &rgba,
                    int &width, int &height, std::string &error) {
    width = height = 0;
    rgba.clear();
    try {
        static const uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        if (data && size >= 8 && std::memcmp(data, png_signature, 8) == 0)
            return read_png_memory(data, size, name, width, height, rgba, error, picture_size_allowed);
        if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
            return decode_jpeg(data, size, name, rgba, width, height, error);
        error = name + ": not a PNG or JPEG picture";
    } catch (const std::bad_alloc &) {
        error = name + ": out of memory decoding the picture";
    } catch (...) {
        error = name + ": the picture could not be decoded";
    }
    rgba.clear();
    return false;
}

bool decode_picture_file(const std::string &path, std::vector<uint8_t> &rgba, int &width, int &height,
                         std::string &error) {
    try {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) {
            error = path + ": cannot open for reading";
            return false;
        }
        std::streamoff length = in.tellg();
        if (length < 0 || length > (256 << 20)) {
            error = path + ": not a picture file of at most 256 MB";
            return false;
        }
        std::vector<uint8_t> bytes((size_t)length);
        in.seekg(0);
        if (!in.read(reinterpret_cast<char *>(bytes.data()), length)) {
            error = path + ": read failed";
            return false;
        }
        return decode_picture(bytes.data(), bytes.size(), path, rgba, width, height, error);
    } catch (...) {
        error = path + ": cannot read the picture";
        return false;
    }
}

}  // namespace assets
