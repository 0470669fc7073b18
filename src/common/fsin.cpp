// fsin and fcos: the sine and cosine of a single-precision argument,
// correctly rounded to single precision (nearest, ties to even).
//
// Only IEEE double arithmetic (no fused multiply-add, no extended precision)
// and integer operations are used, so every platform that evaluates double
// expressions as written gives the same bits.  Nothing here touches errno or
// any other state.
//
// How a value is found:
//  1. |x| is reduced to r = |x| - k*pi/2, |r| <= pi/4 (a hair more when k
//     rounds the other way at a half-integer), and the quadrant k mod 4:
//     r = |x| below pi/4; a three-part pi/2 (Cody-Waite) below 2^26; above
//     that, integer Payne-Hanek reduction with 160 bits of 2/pi.
//  2. Fast path: sin(r) or cos(r) by a Taylor polynomial in double.  Its total
//     relative error is below 2^-48 (reduction below 2^-50, evaluation below
//     2^-50.4, truncation below 2^-49.4), i.e. under 32 ulps of the result d.
//     If d lies more than 64 of its ulps from every midpoint between two
//     floats, the exact value rounds to the same float as d.
//  3. Otherwise (about one argument in 4 million): the same reduction carried out
//     in double-double from the integer bits, and double-double Taylor series,
//     relative error below 2^-95, then rounded to single precision with the
//     low part deciding when the high part lies exactly on a midpoint.  The
//     exhaustive comparison with MPFR (verify-sine) shows every single
//     argument's exact value lies much farther than 2^-95 from a midpoint.
#include "shellwave.h"

#include <cstdint>
#include <cstring>

// Bits of 2/pi: word k (k >= 1) holds the bits 32k-31 to 32k after the
// binary point; word 0 stands for the zero bits at and before the point.
// Computed with MPFR at 600 bits (mpfr_const_pi, 2/pi, then 32 bits at a time
// by multiplying by 2^32 and taking the floor).
static const uint32_t TWO_OVER_PI_BITS[11] = {
    0x00000000,
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599,
    0x3c439041, 0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0,
};

// Doubles nearest to 2/pi and pi/2, and pi/2 as a double-double.
static const double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
static const double PIO2 = 0x1.921fb54442d18p+0;
static const double PIO2_DD[2] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// pi/2 = PIO2_1 + PIO2_2 + PIO2_3 + (about 4.3e-35), from MPFR: the first
// two are truncated to 27 significant bits, so k*PIO2_1 and k*PIO2_2 are
// exact for k < 2^26; the third is the double nearest to the rest.
static const double PIO2_1 = 0x1.921fb54p+0;
static const double PIO2_2 = 0x1.10b461p-30;
static const double PIO2_3 = 0x1.a62633145c06ep-58;

// Adding and subtracting this rounds a double below 2^51 to an integer.
static const double ROUNDER = 0x1.8p52;

// Taylor coefficients in z = r^2, the doubles nearest to them (from MPFR),
// one row per quadrant: sin(r + n*pi/2) = M_n(r) * P_n(z), with row 0
// (-1)^k / (2k+1)! and M_0 = r (sin r), row 1 (-1)^k / (2k)! and M_1 = 1
// (cos r), rows 2 and 3 their negatives.  On |r| <= 0.786 the omitted terms
// are below 2^-54 (sine) and 2^-49.4 (cosine) relative to the value.
#define SIN_ROW 1.0, -0x1.5555555555555p-3, 0x1.1111111111111p-7, -0x1.a01a01a01a01ap-13, \
    0x1.71de3a556c734p-19, -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33, -0x1.ae7f3e733b81fp-41
#define COS_ROW 1.0, -0x1p-1, 0x1.5555555555555p-5, -0x1.6c16c16c16c17p-10, \
    0x1.a01a01a01a01ap-16, -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29, -0x1.93974a8c07c9dp-37
#define NEG_SIN_ROW -1.0, 0x1.5555555555555p-3, -0x1.1111111111111p-7, 0x1.a01a01a01a01ap-13, \
    -0x1.71de3a556c734p-19, 0x1.ae64567f544e4p-26, -0x1.6124613a86d09p-33, 0x1.ae7f3e733b81fp-41
#define NEG_COS_ROW -1.0, 0x1p-1, -0x1.5555555555555p-5, 0x1.6c16c16c16c17p-10, \
    -0x1.a01a01a01a01ap-16, 0x1.27e4fb7789f5cp-22, -0x1.1eed8eff8d898p-29, 0x1.93974a8c07c9dp-37
static const double FAST_COEFFS[4][8] = {{SIN_ROW}, {COS_ROW}, {NEG_SIN_ROW}, {NEG_COS_ROW}};
#undef SIN_ROW
#undef COS_ROW
#undef NEG_SIN_ROW
#undef NEG_COS_ROW

// M_n(r) = r * MULTIPLIER_R[n & 1] + MULTIPLIER_ONE[n & 1], exactly r or 1:
// picked by arithmetic, as the quadrant is unpredictable.
static const double MULTIPLIER_R[2] = {1.0, 0.0};
static const double MULTIPLIER_ONE[2] = {0.0, 1.0};

// The same coefficients as double-doubles {high, low} (from MPFR), for
// sine up to r^25 and cosine up to r^24: omitted terms below 2^-102 and
// 2^-97 relative to the value.
static const double SIN_COEFFS_DD[12][2] = {
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
};
static const double COS_COEFFS_DD[12][2] = {
    {-0x1p-1, 0x0p+0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
};

// Bit patterns of |x|: the float just above pi/4, 2^-12, 2^26, 2^63, inf.
static const uint32_t PI_4_BITS = 0x3f490fdb;
static const uint32_t TINY_BITS = 0x39800000;
static const uint32_t CODY_WAITE_BITS = 0x4c800000;
static const uint32_t HUGE_BITS = 0x5f000000;
static const uint32_t INF_BITS = 0x7f800000;

// The fast result d is taken when it lies more than this many of its own
// ulps from a float midpoint: its error is below 2^-48 |d| < 32 ulps.
static const uint64_t FAST_MARGIN = 64;

static uint32_t float_bits(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

static float bits_float(uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Payne-Hanek: for |x| = m*2^e with bit pattern ix (|x| >= 1/2), the 160-bit
// value |x|*2/pi mod 4 as m times 160 bits of 2/pi, of which the bits that
// would add multiples of 4 are never taken and the ones below are dropped
// (error below 2^-134).  Returns the quadrant and leaves in w (little-endian
// words) the magnitude of the fraction, taken in [-1/2, 1/2], in units of
// 2^-158; *negative tells its sign.
static int payne_hanek(uint32_t ix, uint32_t w[5], int *negative)
{
    uint32_t m = (ix & 0x7fffff) | 0x800000;
    int pos = (int)(ix >> 23) - 120;  // bit offset of the first bit taken
    int first = pos >> 5, shift = pos & 31;
    uint32_t carry = 0;
    for (int i = 0; i < 5; i++) {
        int k = first + 4 - i;
        uint32_t chunk = TWO_OVER_PI_BITS[k] << shift;
        if (shift != 0)
            chunk |= TWO_OVER_PI_BITS[k + 1] >> (32 - shift);
        uint64_t p = (uint64_t)m * chunk + carry;
        w[i] = (uint32_t)p;
        carry = (uint32_t)(p >> 32);
    }
    int quadrant = (int)(w[4] >> 30);
    w[4] &= 0x3fffffff;
    // A fraction of 1/2 or more becomes fraction - 1: the 158-bit value is
    // negated (without a branch, as the sign is unpredictable).
    uint32_t neg = (w[4] >> 29) & 1, flip = 0u - neg, carry1 = neg;
    for (int i = 0; i < 5; i++) {
        uint32_t v = (w[i] ^ flip) + carry1;
        carry1 = carry1 & (v == 0);
        w[i] = v;
    }
    w[4] &= 0x3fffffff;
    *negative = (int)neg;
    return (quadrant + (int)neg) & 3;
}

// sin(r + n*pi/2), |r| <= 0.786, by Estrin's scheme (shorter dependency
// chains than Horner's rule).  All partial sums past the leading 1 are below
// 0.31, so the evaluation error is below 2^-50.5.
[[gnu::always_inline]] inline double fast_series(double r, int n)
{
    const double *c = FAST_COEFFS[n];
    double z = r * r, z2 = z * z, z4 = z2 * z2;
    double p01 = c[0] + c[1] * z, p23 = c[2] + c[3] * z;
    double p45 = c[4] + c[5] * z, p67 = c[6] + c[7] * z;
    double p = (p01 + z2 * p23) + z4 * (p45 + z2 * p67);
    double multiplier = r * MULTIPLIER_R[n & 1] + MULTIPLIER_ONE[n & 1];
    return multiplier * p;
}

// Double-double arithmetic on {high, low} pairs, |low| <= half an ulp of
// high.  Products are exact through Veltkamp splitting.
static void two_sum(double a, double b, double out[2])
{
    double s = a + b;
    double bb = s - a;
    out[0] = s;
    out[1] = (a - (s - bb)) + (b - bb);
}

static void two_prod(double a, double b, double out[2])
{
    const double SPLIT = 134217729.0;  // 2^27 + 1
    double p = a * b;
    double ta = SPLIT * a, tb = SPLIT * b;
    double ah = ta - (ta - a), al = a - ah;
    double bh = tb - (tb - b), bl = b - bh;
    out[0] = p;
    out[1] = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

static void dd_add(const double a[2], const double b[2], double out[2])
{
    double s[2], t[2];
    two_sum(a[0], b[0], s);
    two_sum(a[1], b[1], t);
    double hi = s[0], lo = s[1] + t[0];
    double h = hi + lo;
    lo = lo - (h - hi) + t[1];
    out[0] = h + lo;
    out[1] = lo - (out[0] - h);
}

static void dd_mul(const double a[2], const double b[2], double out[2])
{
    double p[2];
    two_prod(a[0], b[0], p);
    double lo = p[1] + (a[0] * b[1] + a[1] * b[0]);
    out[0] = p[0] + lo;
    out[1] = lo - (out[0] - p[0]);
}

// Reduction in double-double from the integer bits: relative error about
// 2^-104.  Returns the quadrant.
static int reduce_accurate(uint32_t ix, double r[2])
{
    if (ix < PI_4_BITS) {
        r[0] = bits_float(ix);
        r[1] = 0.0;
        return 0;
    }
    uint32_t w[5];
    int negative;
    int quadrant = payne_hanek(ix, w, &negative);
    double f[2] = {(double)w[4], 0.0};
    for (int i = 3; i >= 0; i--) {
        double word[2] = {(double)w[i], 0.0};
        f[0] *= 0x1p32;
        f[1] *= 0x1p32;
        dd_add(f, word, f);
    }
    f[0] *= 0x1p-158;
    f[1] *= 0x1p-158;
    dd_mul(f, PIO2_DD, r);
    if (negative) {
        r[0] = -r[0];
        r[1] = -r[1];
    }
    return quadrant;
}

// sin(r) or cos(r) in double-double, by Horner's rule in z = r^2.
static void series_accurate(const double r[2], int cosine, double out[2])
{
    const double (*c)[2] = cosine ? COS_COEFFS_DD : SIN_COEFFS_DD;
    double z[2], p[2] = {c[11][0], c[11][1]};
    dd_mul(r, r, z);
    for (int i = 10; i >= 0; i--) {
        dd_mul(p, z, p);
        dd_add(p, c[i], p);
    }
    dd_mul(p, z, p);
    if (cosine) {
        const double one[2] = {1.0, 0.0};
        dd_add(one, p, out);
    } else {
        dd_mul(p, r, p);
        dd_add(r, p, out);
    }
}

// hi + lo rounded to single precision.  (float)hi is right unless hi lies
// exactly on the midpoint between two floats; then the sign of lo decides.
static float round_dd(double hi, double lo)
{
    int negative = hi < 0;
    if (negative) {
        hi = -hi;
        lo = -lo;
    }
    float f = (float)hi;
    float result = f;
    if ((double)f != hi) {
        uint32_t fb = float_bits(f);
        float g = bits_float(hi > (double)f ? fb + 1 : fb - 1);
        double mid = ((double)f + (double)g) * 0.5;  // exact
        if (hi == mid && lo != 0.0)
            result = (lo > 0.0) == (g > f) ? g : f;
    }
    return negative ? -result : result;
}

// In what follows, sine or cosine of x is sin(|x| + shift*pi/2) with shift
// 0 for the sine of x >= 0, 2 for the sine of x < 0 (sin(-x) = -sin(x), and
// rounding to nearest is symmetric) and 1 for the cosine.

// The accurate path, for the float with magnitude bits ix.
[[gnu::noinline]] static float accurate(uint32_t ix, int shift)
{
    double r[2], v[2];
    int n = reduce_accurate(ix, r) + shift;
    series_accurate(r, n & 1, v);
    float f = round_dd(v[0], v[1]);
    return (n & 2) ? -f : f;
}

// The fast path's last step: the series in quadrant n, rounded to float.
// |d| > 2^-30 (|x| >= 2^-12 and |r| > 2^-29), a normal float, so the 29 low
// bits of d place it within the float grid, 2^28 being the midpoint.  Near a midpoint the accurate path
// decides instead.
[[gnu::always_inline]] inline float finish(double r, int n, uint32_t ix, int shift)
{
    double d = fast_series(r, n & 3);
    uint64_t db;
    std::memcpy(&db, &d, sizeof db);
    if ((db & 0x1fffffff) - (0x10000000 - FAST_MARGIN) <= 2 * FAST_MARGIN)
        return accurate(ix, shift);
    return (float)d;
}

// 2^26 <= |x| < 2^63: reduction from the integer bits, relative error below
// 2^-50: f from the top 94 of the 158 bits (what is dropped is below 2^-94,
// and f > 2^-30), two roundings in forming it, one in f*PIO2 and 2^-53.6 in
// PIO2 itself.
[[gnu::noinline]] static float large(uint32_t ix, int shift)
{
    uint32_t w[5];
    int negative;
    int n = payne_hanek(ix, w, &negative) + shift;
    double f = (double)w[4] * 0x1p32 + (double)w[3];
    f = (f * 0x1p32 + (double)w[2]) * 0x1p-94;
    const double SIGNED_PIO2[2] = {PIO2, -PIO2};
    return finish(f * SIGNED_PIO2[negative], n, ix, shift);
}

// pi/4 <= |x| < 2^26: Cody-Waite reduction in double.  k < 2^25.4, the
// first difference is exact (a multiple of 2^-26 below 1), and the rounding
// of the second is relative to |r| + |k*PIO2_3| < |r| + 2^-31.9, so the
// error is at most 2^-52 |r| + 2^-83.8.  |r| > 2^-29 for every float from
// 1/2 to 2^63 (found by running the integer reduction over all of them), so
// that is below 2^-51.7 relative.
[[gnu::always_inline]] inline float medium(uint32_t ix, int shift)
{
    double ax = bits_float(ix);
    double k = ax * TWO_OVER_PI + ROUNDER - ROUNDER;
    double t = ax - k * PIO2_1;  // exact
    t = t - k * PIO2_2;          // k*PIO2_2 exact
    return finish(t - k * PIO2_3, (int)k + shift, ix, shift);
}

// Every x outside pi/4 <= |x| < 2^26: tiny, below pi/4, large, huge, inf
// or NaN.  `tiny` is the result for |x| < 2^-12.
[[gnu::noinline]] static float other(float x, int shift, float tiny)
{
    uint32_t bits = float_bits(x);
    uint32_t ix = bits & 0x7fffffff;
    if (ix < TINY_BITS)
        return tiny;
    if (ix < PI_4_BITS)
        return finish(bits_float(ix), shift, ix, shift);
    if (ix < HUGE_BITS)
        return large(ix, shift);
    if (ix < INF_BITS)
        return x;
    // NaN, made with integer operations so no floating-point exception is
    // raised: a NaN comes back quiet with its sign and payload, an infinity
    // gives the default quiet NaN.
    return bits_float(ix == INF_BITS ? 0x7fc00000 : bits | 0x00400000);
}

float fsin(float x)
{
    uint32_t bits = float_bits(x);
    uint32_t ix = bits & 0x7fffffff;
    int shift = (int)(bits >> 30) & 2;
    if (ix - PI_4_BITS < CODY_WAITE_BITS - PI_4_BITS)
        return medium(ix, shift);
    // |sin x - x| < |x|^3/6, less than half an ulp of x below 2^-12.
    return other(x, shift, x);
}

float fcos(float x)
{
    uint32_t ix = float_bits(x) & 0x7fffffff;
    if (ix - PI_4_BITS < CODY_WAITE_BITS - PI_4_BITS)
        return medium(ix, 1);
    // 1 - cos x < x^2/2 < 2^-25, half an ulp below 1, for |x| < 2^-12.
    return other(x, 1, 1.0f);
}
