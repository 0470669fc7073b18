// shellwave-assets: a picture (PNG or JPEG, decoded by picture.cpp) to a 256x256 image file for one of the
// two textures.
//
// The picture is composited over black (the textures are opaque), then
// resampled separably with a tent filter whose width follows the scale, so a
// shrink averages every source pixel it covers and an enlargement
// interpolates linearly.  The bytes are then placed so that the program's
// rewrite turns them back into the picture's colours: the shell texture
// keeps green and blue (it has no red), the mesh texture red and green (it
// has no blue).  The dropped channel and the alpha are still stored in the
// bytes the program ignores.
#include "tools/assets/assets.h"

#include <algorithm>
#include <cmath>

namespace assets {

namespace {

// Weights of the source samples that make each output sample along one axis.
struct Taps {
    std::vector<int> first;  // first source index per output sample
    std::vector<std::vector<double>> weights;
};

Taps tent_taps(int source, int target) {
    Taps taps;
    double scale = (double)source / target;
    double radius = scale > 1.0 ? scale : 1.0;
    for (int o = 0; o < target; ++o) {
        double centre = (o + 0.5) * scale - 0.5;
        int lo = (int)std::ceil(centre - radius), hi = (int)std::floor(centre + radius);
        std::vector<double> w;
        double total = 0.0;
        for (int i = lo; i <= hi; ++i) {
            double weight = 1.0 - std::fabs(i - centre) / radius;
            if (weight < 0.0) weight = 0.0;
            w.push_back(weight);
            total += weight;
        }
        for (double &x : w) x /= total;
        taps.first.push_back(lo);
        taps.weights.push_back(w);
    }
    return taps;
}

uint8_t byte_of(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return (uint8_t)std::lround(v);
}

}  // namespace

// Resamples along x and then along y, edges clamped, one output row at a
// time: each source row is resampled along x when an output row first
// needs it, into a ring of as many rows as the y taps are long, and each
// output row is summed from the ring and made bytes at once.  So besides
// the picture and the result only a few target-wide rows are held however
// large the picture is, and there are no large planes to clear and fault
// in.  The sums are formed in the same order as a whole-plane pass would.
std::vector<uint8_t> resample_picture(const std::vector<uint8_t> &rgba, int width, int height,
                                      int target_width, int target_height) {
    Taps tx = tent_taps(width, target_width), ty = tent_taps(height, target_height);
    size_t ring_rows = 1;
    for (const std::vector<double> &w : ty.weights) ring_rows = std::max(ring_rows, w.size());
    const size_t row_size = (size_t)target_width * 4;
    std::vector<double> ring(ring_rows * row_size), sum(row_size);
    std::vector<int> held(ring_rows, -1);  // the source row in each slot
    auto source_row = [&](int y) -> const double * {
        double *row = &ring[(size_t)y % ring_rows * row_size];
        if (held[(size_t)y % ring_rows] == y) return row;
        held[(size_t)y % ring_rows] = y;
        std::fill(row, row + row_size, 0.0);
        for (int o = 0; o < target_width; ++o)
            for (size_t k = 0; k < tx.weights[o].size(); ++k) {
                int x = std::clamp(tx.first[o] + (int)k, 0, width - 1);
                const uint8_t *p = &rgba[4 * ((size_t)y * width + x)];
                double alpha = p[3] / 255.0, w = tx.weights[o][k];
                double *texel = &row[4 * (size_t)o];
                for (int c = 0; c < 3; ++c) texel[c] += w * (p[c] * alpha);
                texel[3] += w * p[3];
            }
        return row;
    };
    std::vector<uint8_t> out((size_t)target_height * row_size);
    for (int o = 0; o < target_height; ++o) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (size_t k = 0; k < ty.weights[o].size(); ++k) {
            const double *row = source_row(std::clamp(ty.first[o] + (int)k, 0, height - 1));
            double w = ty.weights[o][k];
            for (size_t i = 0; i < row_size; ++i) sum[i] += w * row[i];
        }
        for (size_t i = 0; i < row_size; ++i) out[(size_t)o * row_size + i] = byte_of(sum[i]);
    }
    return out;
}

std::vector<uint8_t> picture_to_image(const std::vector<uint8_t> &rgba, int width, int height, Role role) {
    return resampled_to_image(resample_picture(rgba, width, height, IMAGE_SIZE, IMAGE_SIZE), role);
}

std::vector<uint8_t> resampled_to_image(const std::vector<uint8_t> &small, Role role) {
    std::vector<uint8_t> bytes(IMAGE_BYTES);
    for (int i = 0; i < IMAGE_SIZE * IMAGE_SIZE; ++i) {
        uint8_t r = small[4 * i], g = small[4 * i + 1], b = small[4 * i + 2], a = small[4 * i + 3];
        uint8_t *p = &bytes[4 * i];
        if (role == Role::shell) {  // texel (0, p2, p1, 255)
            p[0] = r;
            p[1] = b;
            p[2] = g;
            p[3] = a;
        } else {  // texel (p1, p0, 0, 255)
            p[0] = g;
            p[1] = r;
            p[2] = b;
            p[3] = a;
        }
    }
    return bytes;
}

}  // namespace assets
