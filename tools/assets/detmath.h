// shellwave-assets: arithmetic that gives the same bits on every platform.
//
// The generator's output must be byte-identical wherever it runs, so it uses
// no libm transcendental function: sines come from a fixed polynomial, noise
// from integer hashing, and everything else is IEEE +, -, *, / and sqrt,
// which are correctly rounded everywhere (the build forbids contraction).
#ifndef SHELLWAVE_ASSETS_DETMATH_H
#define SHELLWAVE_ASSETS_DETMATH_H

#include <cstdint>

namespace detmath {

const double PI = 3.14159265358979323846;

// Sine and cosine of a double in radians, to about 1e-15 for moderate
// arguments; the same bits on every IEEE platform.
double sine(double x);
double cosine(double x);

// A 32-bit integer hash of up to three lattice coordinates and a seed.
uint32_t hash3(int32_t x, int32_t y, int32_t z, uint32_t seed);

// Hash to a double in [0, 1).
double unit(uint32_t h);

// Value noise in [0, 1] over 3D space, smooth (quintic fade).
double noise3(double x, double y, double z, uint32_t seed);

// Value noise in [0, 1] over the plane, periodic with the given lattice
// period in both directions (x and y are in lattice units).
double noise2_periodic(double x, double y, int period, uint32_t seed);

// Sums of octaves: each octave doubles the frequency and multiplies the
// weight by gain; the result is normalised back to [0, 1].
double fbm3(double x, double y, double z, int octaves, double gain, uint32_t seed);
double fbm2_periodic(double x, double y, int period, int octaves, double gain, uint32_t seed);

double clamp01(double v);
double smoothstep(double edge0, double edge1, double v);
double mix(double a, double b, double f);

// Rounds v to the nearest integer in [0, 255].
uint8_t to_byte(double v);

}  // namespace detmath

#endif
