// shellwave-assets: PNG (libpng) and JPEG (libjpeg-turbo) pictures from
// memory, the declared size checked against the budget before decoding, so
// a small file that declares a huge picture costs nothing.
#include "tools/assets/picture.h"

#include "tools/common/png_file.h"
#include "tools/common/utf8_path.h"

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

// What the markers of a JPEG say before it is decoded: how many scans it
// has, and whether it carries Adobe's marker, by which CMYK values are
// stored inverted (0 is full ink), as Photoshop and print workflows write
// them.  The walk follows the segment lengths, and skips each scan's coded
// data up to the next marker that is not a restart or a stuffed byte.
struct JpegMarkers {
    int scans = 0;
    bool adobe = false;
};

JpegMarkers read_markers(const uint8_t *d, size_t n) {
    JpegMarkers found;
    size_t i = 2;
    while (i + 4 <= n) {
        if (d[i] != 0xFF) break;
        uint8_t marker = d[i + 1];
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD9) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        size_t length = (size_t)d[i + 2] << 8 | d[i + 3];
        if (length < 2) break;
        if (marker == 0xEE && length >= 7 && i + 9 <= n && std::memcmp(d + i + 4, "Adobe", 5) == 0)
            found.adobe = true;
        i += 2 + length;
        if (marker != 0xDA) continue;
        ++found.scans;
        while (i + 1 < n && !(d[i] == 0xFF && d[i + 1] != 0 && d[i + 1] != 0xFF &&
                              !(d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7)))
            ++i;
    }
    return found;
}

// CMYK as decoded, into RGB over a white page: each colour is what its ink
// and the black leave of the light.
void cmyk_to_rgba(std::vector<uint8_t> &pixels, bool inverted) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        uint8_t *p = &pixels[i];
        unsigned k = inverted ? p[3] : 255u - p[3];
        for (int c = 0; c < 3; ++c) {
            unsigned left = inverted ? p[c] : 255u - p[c];
            p[c] = (uint8_t)((left * k + 127) / 255);
        }
        p[3] = 255;
    }
}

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
    JpegMarkers markers = read_markers(data, size);
    if (!ok) {
        error = name + ": not a readable JPEG: " + tjGetErrorStr2(handle);
    } else if (!picture_size_allowed(width, height, name, error)) {
        ok = false;
    } else if (markers.scans > JPEG_SCAN_LIMIT) {
        // Each scan is a pass over the whole picture: a crafted file with
        // thousands would take minutes before the decoder's own limit.
        error = name + ": the JPEG has " + std::to_string(markers.scans) + " scans; at most " +
                std::to_string(JPEG_SCAN_LIMIT) + " are decoded";
        ok = false;
    } else {
        bool cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
        rgba.assign((size_t)width * height * 4, 0);
        ok = tjDecompress2(handle, data, (unsigned long)size, rgba.data(), width, 0, height,
                           cmyk ? TJPF_CMYK : TJPF_RGBA, TJFLAG_LIMITSCANS) == 0;
        if (!ok)
            error = name + ": JPEG decoding failed: " + tjGetErrorStr2(handle);
        else if (cmyk)
            cmyk_to_rgba(rgba, markers.adobe);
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
        std::ifstream in(utf8_path(path), std::ios::binary | std::ios::ate);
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
