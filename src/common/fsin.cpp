// fsin and fcos: the sine and cosine of a single-precision argument,
// correctly rounded to single precision (nearest, ties to even).
//
// Only IEEE double arithmetic (no fused multiply-add, no extended precision)
// and integer operations are used, so every platform that evaluates double
// expressions as written gives the same bits.  Nothing here touches errno or
// any other state but the floating-point flags, and of those only inexact:
// every argument evaluated in double raises it, as any rounding does; the
// arguments answered without arithmetic (|x| < 2^-12, zeros and subnormals
// among them, |x| >= 2^63, infinities and NaNs) raise no flag at all.  On
// the x87 unit (precision control at 53 bits) the three places where a
// value must be a true float or double before it is used again go through
// round_to_float and round_to_double (rounding.h).
//
// How a value is found (u = 2^-53):
//  1. x is reduced to x = n*pi/64 + r, |r| <= pi/128 (a hair more when n
//     rounds the other way at a half-integer), n taken mod 128: below 2^24 by
//     a three-part pi/64 (Cody-Waite) in double, absolute error below
//     2^-77.6 + u|r|; from 2^24 to 2^63 by integer Payne-Hanek reduction with
//     a 96-bit window of 2/pi, relative error below 4.6u (or absolute below
//     3u|r| + 2^-67.8 where only that matters).  The cosine is the sine at
//     n + 32.
//  2. Fast path: sin(n*pi/64 + r) = S*cos r + C*sin r with S = sin(n*pi/64),
//     C = cos(n*pi/64) from a table and degree-4 minimax polynomials for
//     cos r - 1 (error below 2^-45.96) and sin r / r - 1 (below 2^-48.76).
//     Relative to the value V: unless S is 0, |V| > sin(pi/128) > 0.0245 and
//     |S| < 2|V| (with a = |n*pi/64| mod pi, pi/64 <= a <= pi/2 say, a + r
//     lies between a/2 and pi/2 + pi/128, where sin > sin(a)/2);
//     |C r| < 1.0001|V| always (if S is 0, V = +-sin r).  So the polynomials add below 2^-44.96 +
//     2^-48.76, the rounding of S and C 3u, the evaluation 3.01u (see
//     finish), and the reduction 1.0001u + 2^-48.6 (|r| > 2^-29 when S is 0,
//     as every float from 1/2 to 2^63 lies more than 2^-29 from a multiple of
//     pi/2, found by running the integer reduction over all of them) or 4.6u:
//     in all below 2^-44.7, i.e. under 316 ulps of the result d.  If d lies
//     more than 512 of its ulps from every midpoint between two floats, the
//     exact value rounds to the same float as d.
//  3. Otherwise (about one argument in 500000, and one in 65536 more from
//     2^24 up, see large): the reduction by pi/2 carried
//     out in double-double from the integer bits, and double-double Taylor
//     series, relative error below 2^-95, then rounded to single precision
//     with the low part deciding when the high part lies exactly on a
//     midpoint.  The exhaustive comparison with MPFR (verify-sine) shows every
//     single argument's exact value lies much farther than 2^-95 from a
//     midpoint.
#include "src/common/shellwave.h"
#include "src/common/rounding.h"

#include <cstdint>
#include <cstring>

// Bits of 2/pi: word k (k >= 1) holds the bits 32k-31 to 32k after the
// binary point; word 0 stands for the zero bits at and before the point.
// Computed with MPFR at 600 bits (mpfr_const_pi, 2/pi, then 32 bits at a time
// by multiplying by 2^32 and taking the floor).
// clang-format off
static const uint32_t TWO_OVER_PI_BITS[11] = {
    0x00000000,
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599,
    0x3c439041, 0xfe5163ab, 0xdebbc561, 0xb7246e3a, 0x424dd2e0,
};
// clang-format on

// pi/2 as a double-double (from MPFR).
static const double PIO2_DD[2] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// Taylor coefficients of sine and cosine in z = r^2 as double-doubles
// {high, low} (from MPFR), for sine up to r^25 and cosine up to r^24: omitted terms below 2^-102 and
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

// sin(i*pi/64) for i = 0 to 159, the doubles nearest to them (from MPFR), so
// that SIN_TABLE[i + 32] = cos(i*pi/64).  The sines of multiples of pi/2
// are exact (0 and +-1).
// clang-format off
static const double SIN_TABLE[160] = {
    0x0p+0, 0x1.91f65f10dd814p-5, 0x1.917a6bc29b42cp-4, 0x1.2c8106e8e613ap-3,
    0x1.8f8b83c69a60bp-3, 0x1.f19f97b215f1bp-3, 0x1.294062ed59f06p-2, 0x1.58f9a75ab1fddp-2,
    0x1.87de2a6aea963p-2, 0x1.b5d1009e15ccp-2, 0x1.e2b5d3806f63bp-2, 0x1.073879922ffeep-1,
    0x1.1c73b39ae68c8p-1, 0x1.30ff7fce17035p-1, 0x1.44cf325091dd6p-1, 0x1.57d69348cecap-1,
    0x1.6a09e667f3bcdp-1, 0x1.7b5df226aafafp-1, 0x1.8bc806b151741p-1, 0x1.9b3e047f38741p-1,
    0x1.a9b66290ea1a3p-1, 0x1.b728345196e3ep-1, 0x1.c38b2f180bdb1p-1, 0x1.ced7af43cc773p-1,
    0x1.d906bcf328d46p-1, 0x1.e212104f686e5p-1, 0x1.e9f4156c62ddap-1, 0x1.f0a7efb9230d7p-1,
    0x1.f6297cff75cbp-1, 0x1.fa7557f08a517p-1, 0x1.fd88da3d12526p-1, 0x1.ff621e3796d7ep-1,
    0x1p+0, 0x1.ff621e3796d7ep-1, 0x1.fd88da3d12526p-1, 0x1.fa7557f08a517p-1,
    0x1.f6297cff75cbp-1, 0x1.f0a7efb9230d7p-1, 0x1.e9f4156c62ddap-1, 0x1.e212104f686e5p-1,
    0x1.d906bcf328d46p-1, 0x1.ced7af43cc773p-1, 0x1.c38b2f180bdb1p-1, 0x1.b728345196e3ep-1,
    0x1.a9b66290ea1a3p-1, 0x1.9b3e047f38741p-1, 0x1.8bc806b151741p-1, 0x1.7b5df226aafafp-1,
    0x1.6a09e667f3bcdp-1, 0x1.57d69348cecap-1, 0x1.44cf325091dd6p-1, 0x1.30ff7fce17035p-1,
    0x1.1c73b39ae68c8p-1, 0x1.073879922ffeep-1, 0x1.e2b5d3806f63bp-2, 0x1.b5d1009e15ccp-2,
    0x1.87de2a6aea963p-2, 0x1.58f9a75ab1fddp-2, 0x1.294062ed59f06p-2, 0x1.f19f97b215f1bp-3,
    0x1.8f8b83c69a60bp-3, 0x1.2c8106e8e613ap-3, 0x1.917a6bc29b42cp-4, 0x1.91f65f10dd814p-5,
    0x0p+0, -0x1.91f65f10dd814p-5, -0x1.917a6bc29b42cp-4, -0x1.2c8106e8e613ap-3,
    -0x1.8f8b83c69a60bp-3, -0x1.f19f97b215f1bp-3, -0x1.294062ed59f06p-2, -0x1.58f9a75ab1fddp-2,
    -0x1.87de2a6aea963p-2, -0x1.b5d1009e15ccp-2, -0x1.e2b5d3806f63bp-2, -0x1.073879922ffeep-1,
    -0x1.1c73b39ae68c8p-1, -0x1.30ff7fce17035p-1, -0x1.44cf325091dd6p-1, -0x1.57d69348cecap-1,
    -0x1.6a09e667f3bcdp-1, -0x1.7b5df226aafafp-1, -0x1.8bc806b151741p-1, -0x1.9b3e047f38741p-1,
    -0x1.a9b66290ea1a3p-1, -0x1.b728345196e3ep-1, -0x1.c38b2f180bdb1p-1, -0x1.ced7af43cc773p-1,
    -0x1.d906bcf328d46p-1, -0x1.e212104f686e5p-1, -0x1.e9f4156c62ddap-1, -0x1.f0a7efb9230d7p-1,
    -0x1.f6297cff75cbp-1, -0x1.fa7557f08a517p-1, -0x1.fd88da3d12526p-1, -0x1.ff621e3796d7ep-1,
    -0x1p+0, -0x1.ff621e3796d7ep-1, -0x1.fd88da3d12526p-1, -0x1.fa7557f08a517p-1,
    -0x1.f6297cff75cbp-1, -0x1.f0a7efb9230d7p-1, -0x1.e9f4156c62ddap-1, -0x1.e212104f686e5p-1,
    -0x1.d906bcf328d46p-1, -0x1.ced7af43cc773p-1, -0x1.c38b2f180bdb1p-1, -0x1.b728345196e3ep-1,
    -0x1.a9b66290ea1a3p-1, -0x1.9b3e047f38741p-1, -0x1.8bc806b151741p-1, -0x1.7b5df226aafafp-1,
    -0x1.6a09e667f3bcdp-1, -0x1.57d69348cecap-1, -0x1.44cf325091dd6p-1, -0x1.30ff7fce17035p-1,
    -0x1.1c73b39ae68c8p-1, -0x1.073879922ffeep-1, -0x1.e2b5d3806f63bp-2, -0x1.b5d1009e15ccp-2,
    -0x1.87de2a6aea963p-2, -0x1.58f9a75ab1fddp-2, -0x1.294062ed59f06p-2, -0x1.f19f97b215f1bp-3,
    -0x1.8f8b83c69a60bp-3, -0x1.2c8106e8e613ap-3, -0x1.917a6bc29b42cp-4, -0x1.91f65f10dd814p-5,
    0x0p+0, 0x1.91f65f10dd814p-5, 0x1.917a6bc29b42cp-4, 0x1.2c8106e8e613ap-3,
    0x1.8f8b83c69a60bp-3, 0x1.f19f97b215f1bp-3, 0x1.294062ed59f06p-2, 0x1.58f9a75ab1fddp-2,
    0x1.87de2a6aea963p-2, 0x1.b5d1009e15ccp-2, 0x1.e2b5d3806f63bp-2, 0x1.073879922ffeep-1,
    0x1.1c73b39ae68c8p-1, 0x1.30ff7fce17035p-1, 0x1.44cf325091dd6p-1, 0x1.57d69348cecap-1,
    0x1.6a09e667f3bcdp-1, 0x1.7b5df226aafafp-1, 0x1.8bc806b151741p-1, 0x1.9b3e047f38741p-1,
    0x1.a9b66290ea1a3p-1, 0x1.b728345196e3ep-1, 0x1.c38b2f180bdb1p-1, 0x1.ced7af43cc773p-1,
    0x1.d906bcf328d46p-1, 0x1.e212104f686e5p-1, 0x1.e9f4156c62ddap-1, 0x1.f0a7efb9230d7p-1,
    0x1.f6297cff75cbp-1, 0x1.fa7557f08a517p-1, 0x1.fd88da3d12526p-1, 0x1.ff621e3796d7ep-1,
};
// clang-format on

// Doubles nearest to 64/pi and pi/64.  pi/64 = PIO64_1 + PIO64_2 + PIO64_3
// + (below 2^-108), from MPFR: the first two are truncated to 24
// significant bits, so k*PIO64_1 and k*PIO64_2 are exact for k < 2^29; the
// third is the double nearest to the rest.
static const double SIXTYFOUR_OVER_PI = 0x1.45f306dc9c883p+4;
static const double PIO64 = 0x1.921fb54442d18p-5;
static const double PIO64_1 = 0x1.921fb4p-5;
static const double PIO64_2 = 0x1.4442dp-29;
static const double PIO64_3 = 0x1.8469898cc517p-53;
static const double SIGNED_PIO64_SCALED[2] = {PIO64 * 0x1p-64, -PIO64 * 0x1p-64};

// Adding this rounds a double below 2^51 to an integer, which is then the
// low bits of the sum's representation (two's complement for negatives).
static const double ROUNDER = 0x1.8p52;

// Minimax polynomials on |r| <= pi/128 (1 + 2^-20), fitted by a Remez
// exchange at 200 bits and rounded to double; the errors were then measured
// for the rounded coefficients on 20001 points:
//   cos r = 1 + z (COS_1 + COS_2 z) + e, |e| < 2^-45.96,
//   sin r = r (1 + z (SIN_1 + SIN_2 z)) (1 + e), |e| < 2^-48.76, z = r^2.
static const double COS_1 = -0x1.fffffffbabb6fp-2;
static const double COS_2 = 0x1.5552b39354a0cp-5;
static const double SIN_1 = -0x1.5555555418adep-3;
static const double SIN_2 = 0x1.110f900fa5b97p-7;

// Windows of 2/pi for Payne-Hanek reduction of floats with biased exponent
// E = 151 to 189 (2^24 <= |x| < 2^63): row E - 151 holds, most significant
// word first, floor(2/pi * 2^(E - 56)) mod 2^96, computed with MPFR at 800
// bits.  With |x| = m * 2^(E - 150), m * row mod 2^96 is x*64/pi mod 128
// in units of 2^-89, the bits of 2/pi below the window adding less than
// m < 2^24 units.
// clang-format off
static const uint32_t WINDOWS[39][3] = {
    {0x517cc1b7, 0x27220a94, 0xfe13abe8},
    {0xa2f9836e, 0x4e441529, 0xfc2757d1},
    {0x45f306dc, 0x9c882a53, 0xf84eafa3},
    {0x8be60db9, 0x391054a7, 0xf09d5f47},
    {0x17cc1b72, 0x7220a94f, 0xe13abe8f},
    {0x2f9836e4, 0xe441529f, 0xc2757d1f},
    {0x5f306dc9, 0xc882a53f, 0x84eafa3e},
    {0xbe60db93, 0x91054a7f, 0x09d5f47d},
    {0x7cc1b727, 0x220a94fe, 0x13abe8fa},
    {0xf9836e4e, 0x441529fc, 0x2757d1f5},
    {0xf306dc9c, 0x882a53f8, 0x4eafa3ea},
    {0xe60db939, 0x1054a7f0, 0x9d5f47d4},
    {0xcc1b7272, 0x20a94fe1, 0x3abe8fa9},
    {0x9836e4e4, 0x41529fc2, 0x757d1f53},
    {0x306dc9c8, 0x82a53f84, 0xeafa3ea6},
    {0x60db9391, 0x054a7f09, 0xd5f47d4d},
    {0xc1b72722, 0x0a94fe13, 0xabe8fa9a},
    {0x836e4e44, 0x1529fc27, 0x57d1f534},
    {0x06dc9c88, 0x2a53f84e, 0xafa3ea69},
    {0x0db93910, 0x54a7f09d, 0x5f47d4d3},
    {0x1b727220, 0xa94fe13a, 0xbe8fa9a6},
    {0x36e4e441, 0x529fc275, 0x7d1f534d},
    {0x6dc9c882, 0xa53f84ea, 0xfa3ea69b},
    {0xdb939105, 0x4a7f09d5, 0xf47d4d37},
    {0xb727220a, 0x94fe13ab, 0xe8fa9a6e},
    {0x6e4e4415, 0x29fc2757, 0xd1f534dd},
    {0xdc9c882a, 0x53f84eaf, 0xa3ea69bb},
    {0xb9391054, 0xa7f09d5f, 0x47d4d377},
    {0x727220a9, 0x4fe13abe, 0x8fa9a6ee},
    {0xe4e44152, 0x9fc2757d, 0x1f534ddc},
    {0xc9c882a5, 0x3f84eafa, 0x3ea69bb8},
    {0x9391054a, 0x7f09d5f4, 0x7d4d3770},
    {0x27220a94, 0xfe13abe8, 0xfa9a6ee0},
    {0x4e441529, 0xfc2757d1, 0xf534ddc0},
    {0x9c882a53, 0xf84eafa3, 0xea69bb81},
    {0x391054a7, 0xf09d5f47, 0xd4d37703},
    {0x7220a94f, 0xe13abe8f, 0xa9a6ee06},
    {0xe441529f, 0xc2757d1f, 0x534ddc0d},
    {0xc882a53f, 0x84eafa3e, 0xa69bb81b},
};
// clang-format on

// Bit patterns of |x|: the float just above pi/4, 2^-12, 2^24, 2^63, inf.
static const uint32_t PI_4_BITS = 0x3f490fdb;
static const uint32_t TINY_BITS = 0x39800000;
static const uint32_t CODY_WAITE_BITS = 0x4b800000;
static const uint32_t HUGE_BITS = 0x5f000000;
static const uint32_t INF_BITS = 0x7f800000;

// The fast result d is taken when it lies more than this many of its own
// ulps from a float midpoint: its error is below 2^-44.7 |d| < 316 ulps.
static const uint64_t FAST_MARGIN = 512;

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
    const double(*c)[2] = cosine ? COS_COEFFS_DD : SIN_COEFFS_DD;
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
    float f = round_to_float(hi);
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

// In the accurate path, sine or cosine of x is sin(|x| + shift*pi/2) with
// shift 0 for the sine of x >= 0, 2 for the sine of x < 0 (sin(-x) =
// -sin(x), and rounding to nearest is symmetric) and 1 for the cosine.

// The accurate path, for the float with magnitude bits ix.
[[gnu::noinline]] static float accurate(uint32_t ix, int shift)
{
    double r[2], v[2];
    int n = reduce_accurate(ix, r) + shift;
    series_accurate(r, n & 1, v);
    float f = round_dd(v[0], v[1]);
    return (n & 2) ? -f : f;
}

// The accurate path for x, for the sine (cosine 0) or the cosine (1).
[[gnu::noinline]] static float fallback(float x, int cosine)
{
    uint32_t bits = float_bits(x);
    int shift = cosine ? 1 : (int)(bits >> 30) & 2;
    return accurate(bits & 0x7fffffff, shift);
}

// The fast path's last step: sin(n*pi/64 + r), rounded to float.  With s =
// S, c = C and z = r^2 as in the header, d = (s + c*r) + z*(s*pc + c*r*ps):
// c*r, the first sum and the final sum each round by at most u relative to
// 1.0001|V|, 1.0006|V| and |V|, and the tail z*(...) is below 7.1e-4 |V|, so
// its own roundings add under 0.01u: 3.01u in all.  |d| > 2^-30 (|x| >=
// 2^-12 and |r| > 2^-29), a normal float, so the 29 low bits of d place it
// within the float grid, 2^28 being the midpoint.  Near a midpoint the
// accurate path decides instead.
// The bits of a double (std::bit_cast is not in every C++ library the
// program is built with; a memcpy of eight bytes compiles to one move).
[[gnu::always_inline]] static inline uint64_t bits_of_double(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

[[gnu::always_inline]] static inline float finish(double r, uint32_t n, float x, int cosine)
{
    const double *t = SIN_TABLE + (n & 127);
    double s = t[0], cr = t[32] * r, z = r * r;
    double pc = COS_1 + COS_2 * z, ps = SIN_1 + SIN_2 * z;
    double d = (s + cr) + z * (s * pc + cr * ps);
    uint64_t db = bits_of_double(d);
    if ((db & 0x1fffffff) - (0x10000000 - FAST_MARGIN) <= 2 * FAST_MARGIN)
        return fallback(x, cosine);
    return round_to_float(d);
}

// 2^-12 <= |x| < 2^24: Cody-Waite reduction in double, on x itself (n may be
// negative; only n mod 128 is used).  |n| < 2^28.4; x - n*PIO64_1 is exact
// (a multiple of 2^-29 below 2 in magnitude, or x when n is 0), so is its
// difference with n*PIO64_2 (a multiple of 2^-52 below 2^-5), and
// n*PIO64_3 < 2^-24 rounds by at most 2^-78.1, PIO64_3 itself being off by
// under 2^-108: r has absolute error below 2^-77.6 + u|r|.
[[gnu::always_inline]] static inline float medium(float x, int cosine)
{
    double ax = x;
    double rounded = ax * SIXTYFOUR_OVER_PI + ROUNDER;
    uint32_t n = (uint32_t)bits_of_double(rounded);
    double k = rounded - ROUNDER;
    double t = ax - k * PIO64_1;  // exact
    t = t - k * PIO64_2;          // k*PIO64_2 exact
    return finish(t - k * PIO64_3, n + 32 * cosine, x, cosine);
}

// 2^24 <= |x| < 2^63: v = m * window mod 2^96 (the bits of 2/pi below the
// window add less than 2^-65 in units of x*64/pi).  n = v rounded to a multiple of 2^89, and the signed fraction f
// in [-1/2, 1/2) of x*64/pi is read from the next 64 bits (2^-64 dropped):
// f is off by under 2^-63.4.  Where n + 32*cosine is a multiple of 64 (S is
// 0, so r needs relative accuracy) and |f| < 2^-11, the accurate path
// decides; otherwise the error of f is below 1.52u relative or 2^-67.8
// absolute in r, and the conversion, the double nearest to pi/64 * 2^-64
// and the product add 3u: r has relative error below 4.6u, or absolute
// error below 3u|r| + 2^-67.8 where S is not 0.  A negative x negates n and
// r.
[[gnu::always_inline]] static inline float large(float x, uint32_t ix, int cosine)
{
    const uint32_t *w = WINDOWS[(ix >> 23) - 151];
    uint64_t m = (ix & 0x7fffff) | 0x800000;
    uint64_t p0 = m * w[2], p1 = m * w[1], p2 = m * w[0];
    uint64_t hi = (p0 >> 32) + p1 + (p2 << 32);
    uint32_t k = (uint32_t)((hi + ((uint64_t)1 << 56)) >> 57);
    int64_t f = (int64_t)((hi << 7) | ((uint32_t)p0 >> 25));
    uint32_t negative = float_bits(x) >> 31, flip = 0u - negative;
    uint32_t n = ((k ^ flip) + negative) + 32 * cosine;
    if ((n & 63) == 0 && (uint64_t)f + ((uint64_t)1 << 53) < ((uint64_t)1 << 54))
        return fallback(x, cosine);
    // f has up to 63 significant bits: the conversion rounds it to a double
    // before the product (on the x87 it would enter the product exactly).
    return finish(round_to_double((double)f) * SIGNED_PIO64_SCALED[negative], n, x, cosine);
}

// Every x outside 2^-12 <= |x| < 2^24: tiny, large, huge, inf or NaN.
// `tiny` is the result for |x| < 2^-12.
[[gnu::noinline]] static float other(float x, int cosine, float tiny)
{
    uint32_t bits = float_bits(x);
    uint32_t ix = bits & 0x7fffffff;
    if (ix - CODY_WAITE_BITS < HUGE_BITS - CODY_WAITE_BITS)
        return large(x, ix, cosine);
    if (ix < TINY_BITS)
        return tiny;
    if (ix < INF_BITS)
        return x;
    // NaN, made with integer operations so no floating-point exception is
    // raised: a NaN comes back quiet with its sign and payload, an infinity
    // gives the default quiet NaN.
    return bits_float(ix == INF_BITS ? 0x7fc00000 : bits | 0x00400000);
}

float fsin(float x)
{
    uint32_t ix = float_bits(x) & 0x7fffffff;
    if (ix - TINY_BITS < CODY_WAITE_BITS - TINY_BITS)
        return medium(x, 0);
    // |sin x - x| < |x|^3/6, less than half an ulp of x below 2^-12.
    return other(x, 0, x);
}

float fcos(float x)
{
    uint32_t ix = float_bits(x) & 0x7fffffff;
    if (ix - TINY_BITS < CODY_WAITE_BITS - TINY_BITS)
        return medium(x, 1);
    // 1 - cos x < x^2/2 < 2^-25, half an ulp below 1, for |x| < 2^-12.
    return other(x, 1, 1.0f);
}
