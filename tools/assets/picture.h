// shellwave-assets: pictures (PNG, JPEG) decoded to 8-bit RGBA, from memory
// or from a file, with the declared size checked before any decoding.
#ifndef SHELLWAVE_PICTURE_H
#define SHELLWAVE_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// The largest picture decoded.  Every picture ends up as 256 x 256 texels
// (or a cell of that image), so any size beyond a few times 256 only costs
// memory and time; the budget still leaves room for the textures of real
// models (8192 x 8192, the largest a common graphics card takes) and for
// photos from today's cameras (up to 64 megapixels).  At the budget the
// decoded picture takes 256 MB and the resampling 64 MB more.  A side
// beyond 16384 pixels is refused too, since the resampler keeps a 256-wide
// band of the picture's full height (128 MB at 16384).
const long long PICTURE_PIXEL_BUDGET = 8192LL * 8192;
const int PICTURE_SIDE_LIMIT = 16384;
// The most scans a JPEG may have.  A progressive JPEG as encoders write it
// has about ten; every scan costs a pass over the picture.
const int JPEG_SCAN_LIMIT = 100;

// Decodes a PNG or a JPEG (told apart by their first bytes) into rows of
// RGBA, top row first.  name is used in messages only.  False with
// "NAME: reason" in error for anything that is not a readable PNG or JPEG,
// and for a declared size beyond the budget (refused from the header,
// before anything is decoded).  Never throws.
bool decode_picture(const uint8_t *data, size_t size, const std::string &name, std::vector<uint8_t> &rgba,
                    int &width, int &height, std::string &error);

// The same from a file.  Files larger than 256 MB are refused unread.
bool decode_picture_file(const std::string &path, std::vector<uint8_t> &rgba, int &width, int &height,
                         std::string &error);

// Checks a declared picture size against the budget: false with
// "NAME: the picture declares W x H pixels; at most ... are decoded".
bool picture_size_allowed(long long width, long long height, const std::string &name, std::string &error);

}  // namespace assets

#endif
