// shellwave-assets: platform-independent sine, hashing and value noise.
#include "tools/assets/detmath.h"

#include <cmath>

namespace detmath {

// Taylor series of sin on [-pi/2, pi/2], evaluated by Horner's rule.
static double sine_reduced(double r) {
    double r2 = r * r;
    double p = 1.0 / 51090942171709440000.0;  // 1/21!
    p = p * r2 - 1.0 / 121645100408832000.0;  // 1/19!
    p = p * r2 + 1.0 / 355687428096000.0;     // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;       // 1/15!
    p = p * r2 + 1.0 / 6227020800.0;          // 1/13!
    p = p * r2 - 1.0 / 39916800.0;            // 1/11!
    p = p * r2 + 1.0 / 362880.0;              // 1/9!
    p = p * r2 - 1.0 / 5040.0;                // 1/7!
    p = p * r2 + 1.0 / 120.0;                 // 1/5!
    p = p * r2 - 1.0 / 6.0;                   // 1/3!
    p = p * r2 + 1.0;
    return p * r;
}

double sine(double x) {
    // Bring x into [-pi, pi], then fold [pi/2, pi] onto [0, pi/2].
    double turns = std::floor(x / (2.0 * PI) + 0.5);
    double r = x - turns * (2.0 * PI);
    if (r > PI / 2) r = PI - r;
    if (r < -PI / 2) r = -PI - r;
    return sine_reduced(r);
}

double cosine(double x) { return sine(x + PI / 2); }

uint32_t hash3(int32_t x, int32_t y, int32_t z, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u;
    h ^= (uint32_t)x * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= (uint32_t)y * 0xC2B2AE35u;
    h = (h << 11) | (h >> 21);
    h ^= (uint32_t)z * 0x27D4EB2Fu;
    // Final avalanche (the murmur3 finaliser).
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

double unit(uint32_t h) { return (double)h / 4294967296.0; }

static double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

double mix(double a, double b, double f) { return a + (b - a) * f; }

double noise3(double x, double y, double z, uint32_t seed) {
    double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    int32_t ix = (int32_t)fx, iy = (int32_t)fy, iz = (int32_t)fz;
    double u = fade(x - fx), v = fade(y - fy), w = fade(z - fz);
    double c[2][2][2];
    for (int dz = 0; dz < 2; ++dz)
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) c[dz][dy][dx] = unit(hash3(ix + dx, iy + dy, iz + dz, seed));
    double y0 = mix(mix(c[0][0][0], c[0][0][1], u), mix(c[0][1][0], c[0][1][1], u), v);
    double y1 = mix(mix(c[1][0][0], c[1][0][1], u), mix(c[1][1][0], c[1][1][1], u), v);
    return mix(y0, y1, w);
}

static int wrap(int i, int period) { return ((i % period) + period) % period; }

double noise2_periodic(double x, double y, int period, uint32_t seed) {
    double fx = std::floor(x), fy = std::floor(y);
    int ix = (int)fx, iy = (int)fy;
    double u = fade(x - fx), v = fade(y - fy);
    int x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
    int y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    double a = unit(hash3(x0, y0, 0, seed)), b = unit(hash3(x1, y0, 0, seed));
    double c = unit(hash3(x0, y1, 0, seed)), d = unit(hash3(x1, y1, 0, seed));
    return mix(mix(a, b, u), mix(c, d, u), v);
}

double fbm3(double x, double y, double z, int octaves, double gain, uint32_t seed) {
    double sum = 0.0, weight = 1.0, total = 0.0, f = 1.0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * noise3(x * f, y * f, z * f, seed + (uint32_t)o * 101u);
        total += weight;
        weight *= gain;
        f *= 2.0;
    }
    return sum / total;
}

double fbm2_periodic(double x, double y, int period, int octaves, double gain, uint32_t seed) {
    double sum = 0.0, weight = 1.0, total = 0.0, f = 1.0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * noise2_periodic(x * f, y * f, period * (int)f, seed + (uint32_t)o * 101u);
        total += weight;
        weight *= gain;
        f *= 2.0;
    }
    return sum / total;
}

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

double smoothstep(double edge0, double edge1, double v) {
    double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

uint8_t to_byte(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return (uint8_t)std::floor(v + 0.5);
}

}  // namespace detmath
