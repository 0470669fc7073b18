// fsin and fcos against MPFR: special values, a stride through all 2^32 bit
// patterns, whole binades screened for arguments whose exact value lies near
// a rounding midpoint, and the hardest arguments of the exhaustive search.
#include "src/common/shellwave.h"
#include "tools/common/sine_reference.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace
{

uint32_t bits_of(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
}
float float_of(uint32_t b)
{
    float x;
    std::memcpy(&x, &b, 4);
    return x;
}

// log2 of the relative distance of the exact sin/cos of x to the nearest
// midpoint between two floats, from MPFR at 200 bits.
double log2_midpoint_distance(float x, bool cosine)
{
    SineReference m(200);
    return std::log2(midpoint_distance(m, x, cosine, sine_reference(m, x, cosine)));
}

// Runs body(i) for i in [0, count) on all cores; body must be thread-safe.
void parallel_for(uint64_t count, const std::function<void(uint64_t)> &body)
{
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<uint64_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; t++)
        pool.emplace_back([&] {
            for (uint64_t i; (i = next.fetch_add(1024)) < count;)
                for (uint64_t j = i; j < std::min(count, i + 1024); j++)
                    body(j);
            // MPFR keeps per-thread caches (of pi, among others): free them
            // before the thread ends, or they are lost.
            mpfr_free_cache();
        });
    for (std::thread &t : pool)
        t.join();
}

// Compares fsin and fcos with MPFR on x, counting and printing mismatches.
void check_against_mpfr(float x, std::atomic<int> &mismatches)
{
    for (bool cosine : {false, true}) {
        float got = cosine ? fcos(x) : fsin(x), want = sine_reference(x, cosine);
        if (bits_of(got) != bits_of(want) && mismatches.fetch_add(1) < 10)
            ADD_FAILURE() << (cosine ? "fcos(" : "fsin(") << std::hexfloat << x << ") = " << got
                          << ", want " << want;
    }
}

const uint32_t ANY_NAN = 0xffffffffu;
const uint32_t FROM_MPFR = 0xfffffffeu;

struct Special {
    const char *what;
    uint32_t x, sine, cosine;  // bit patterns, or ANY_NAN / FROM_MPFR
};

const Special SPECIALS[] = {
    {"+0", 0x00000000, 0x00000000, 0x3f800000},
    {"-0", 0x80000000, 0x80000000, 0x3f800000},
    {"smallest subnormal", 0x00000001, 0x00000001, 0x3f800000},
    {"-smallest subnormal", 0x80000001, 0x80000001, 0x3f800000},
    {"largest subnormal", 0x007fffff, 0x007fffff, 0x3f800000},
    {"smallest normal", 0x00800000, 0x00800000, 0x3f800000},
    {"below 2^-12", 0x397fffff, 0x397fffff, 0x3f800000},
    // cos 2^-12 = 1 - 2^-25 + 2^-50/24: just above the midpoint below 1.
    {"2^-12", 0x39800000, 0x39800000, 0x3f800000},
    {"-2^-12", 0xb9800000, 0xb9800000, 0x3f800000},
    {"above 2^-12", 0x39800001, FROM_MPFR, FROM_MPFR},
    {"below pi/4", 0x3f490fda, FROM_MPFR, FROM_MPFR},
    {"above pi/4", 0x3f490fdb, FROM_MPFR, FROM_MPFR},
    {"nearest pi/2", 0x3fc90fdb, FROM_MPFR, FROM_MPFR},
    {"nearest pi", 0x40490fdb, FROM_MPFR, FROM_MPFR},
    {"below 2^22", 0x4a7fffff, FROM_MPFR, FROM_MPFR},
    {"2^22", 0x4a800000, FROM_MPFR, FROM_MPFR},
    {"2^24 (the clock's limit)", 0x4b800000, FROM_MPFR, FROM_MPFR},
    {"below 2^63", 0x5effffff, FROM_MPFR, FROM_MPFR},
    {"-below 2^63", 0xdeffffff, FROM_MPFR, FROM_MPFR},
    {"2^63", 0x5f000000, 0x5f000000, 0x5f000000},
    {"-2^63", 0xdf000000, 0xdf000000, 0xdf000000},
    {"largest float", 0x7f7fffff, 0x7f7fffff, 0x7f7fffff},
    {"-largest float", 0xff7fffff, 0xff7fffff, 0xff7fffff},
    {"+inf", 0x7f800000, ANY_NAN, ANY_NAN},
    {"-inf", 0xff800000, ANY_NAN, ANY_NAN},
    {"quiet NaN", 0x7fc00000, ANY_NAN, ANY_NAN},
    {"signalling NaN", 0x7f800001, ANY_NAN, ANY_NAN},
    {"negative NaN", 0xffc12345, ANY_NAN, ANY_NAN},
};

TEST(Sine, SpecialValues)
{
    for (const Special &s : SPECIALS) {
        float x = float_of(s.x);
        for (bool cosine : {false, true}) {
            uint32_t want = cosine ? s.cosine : s.sine;
            float got = cosine ? fcos(x) : fsin(x);
            const char *name = cosine ? "fcos " : "fsin ";
            if (want == ANY_NAN)
                EXPECT_TRUE(std::isnan(got)) << name << s.what;
            else if (want == FROM_MPFR)
                EXPECT_EQ(bits_of(got), bits_of(sine_reference(x, cosine))) << name << s.what;
            else
                EXPECT_EQ(bits_of(got), want) << name << s.what;
        }
    }
}

TEST(Sine, InfAndNanLeaveErrnoAndFlagsAlone)
{
    for (uint32_t b : {0x7f800000u, 0xff800000u, 0x7f800001u, 0x7fc00000u}) {
        errno = 0;
        std::feclearexcept(FE_ALL_EXCEPT);
        volatile float s = fsin(float_of(b)), c = fcos(float_of(b));
        (void)s;
        (void)c;
        EXPECT_EQ(errno, 0) << std::hex << b;
        EXPECT_FALSE(std::fetestexcept(FE_INVALID)) << std::hex << b;
    }
}

// errno is never touched, and the only floating-point flag that fsin or
// fcos can raise is inexact: every argument that is evaluated in double
// raises it (as any rounding does); the arguments answered without
// arithmetic (|x| < 2^-12 with zeros and subnormals, |x| >= 2^63,
// infinities and NaNs) raise no flag at all, so an infinity gives a NaN
// without raising invalid, and a subnormal raises no underflow.
struct FlagCase {
    const char *what;
    uint32_t x;
    bool inexact;  // for both fsin and fcos
};

const FlagCase FLAG_CASES[] = {
    {"1", 0x3f800000, true},
    {"-2.5", 0xc0200000, true},
    {"just above 2^-12", 0x39800001, true},
    {"12345.678", 0x4640e6b6, true},
    {"3e7 (integer reduction)", 0x4be4e1c0, true},
    {"1e18 (integer reduction)", 0x5d5e0b6b, true},
    {"fsin's accurate path", 0x46199998, true},
    {"fsin's accurate path, large", 0x55cafb2a, true},
    {"fcos's accurate path", 0x3c107fe6, true},
    {"fcos's accurate path, large", 0x59443c0a, true},
    {"+0", 0x00000000, false},
    {"-0", 0x80000000, false},
    {"smallest subnormal", 0x00000001, false},
    {"-largest subnormal", 0x807fffff, false},
    {"smallest normal", 0x00800000, false},
    {"2^-13", 0x39000000, false},
    {"2^63", 0x5f000000, false},
    {"-largest float", 0xff7fffff, false},
    {"+inf", 0x7f800000, false},
    {"-inf", 0xff800000, false},
    {"quiet NaN", 0x7fc00000, false},
    {"signalling NaN", 0x7f800001, false},
    {"negative NaN with payload", 0xffc12345, false},
};

TEST(Sine, ErrnoUntouchedAndNoFlagButInexact)
{
    const int OTHER_FLAGS = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW;
    for (const FlagCase &c : FLAG_CASES) {
        for (bool cosine : {false, true}) {
            const char *name = cosine ? "fcos " : "fsin ";
            volatile float x = float_of(c.x), y;
            errno = 1234;
            std::feclearexcept(FE_ALL_EXCEPT);
            y = cosine ? fcos(x) : fsin(x);
            int raised = std::fetestexcept(FE_ALL_EXCEPT);
            int errno_after = errno;
            (void)y;
            EXPECT_EQ(errno_after, 1234) << name << c.what;
            EXPECT_EQ(raised & OTHER_FLAGS, 0)
                << name << c.what << ": flags 0x" << std::hex << raised;
            EXPECT_EQ((raised & FE_INEXACT) != 0, c.inexact) << name << c.what;
        }
    }
}

// Every 1021st bit pattern: about 4.2 million arguments over all exponents
// (1021 is odd, so both signs and every exponent and low-bit pattern occur).
TEST(Sine, StrideThroughAllBitPatterns)
{
    const uint64_t STRIDE = 1021, COUNT = (1ull << 32) / STRIDE;
    std::atomic<int> mismatches{0};
    parallel_for(COUNT, [&](uint64_t i) {
        uint32_t b = (uint32_t)(i * STRIDE + 7);
        if ((b & 0x7fffffff) < 0x5f000000)
            check_against_mpfr(float_of(b), mismatches);
    });
    EXPECT_EQ(mismatches.load(), 0);
}

// Whole binades (one per reduction path and size of argument) screened with
// the double sine, whose error is below one ulp: every argument whose exact
// value lies within 2^-41 relative of a midpoint is picked and checked
// against MPFR.  Such arguments are the ones where rounding a good double
// approximation can go wrong.
TEST(Sine, ArgumentsNearMidpointsInWholeBinades)
{
    const int EXPONENTS[] = {-12, -1, 3, 20, 23, 24, 25, 26, 62};
    std::atomic<int> mismatches{0}, picked{0}, very_close{0};
    for (int e : EXPONENTS) {
        uint32_t first = (uint32_t)(e + 127) << 23;
        parallel_for(1u << 23, [&](uint64_t i) {
            float x = float_of(first + (uint32_t)i);
            for (bool cosine : {false, true}) {
                double v = cosine ? std::cos((double)x) : std::sin((double)x);
                float f = (float)v;
                float g = std::nextafter(f, v > f ? INFINITY : -INFINITY);
                double mid = ((double)f + (double)g) * 0.5;
                if (std::fabs(v - mid) > std::fabs(mid) * 0x1p-40)
                    continue;
                picked++;
                float got = cosine ? fcos(x) : fsin(x), want = sine_reference(x, cosine);
                if (bits_of(got) != bits_of(want) && mismatches.fetch_add(1) < 10)
                    ADD_FAILURE() << (cosine ? "fcos(" : "fsin(") << std::hexfloat << x
                                  << ") = " << got << ", want " << want;
                if (log2_midpoint_distance(x, cosine) < -47)
                    very_close++;
            }
        });
    }
    EXPECT_EQ(mismatches.load(), 0);
    // About 2^-16 of the 2 * 7 * 2^23 evaluations, and some within 2^-47,
    // close enough to reach the accurate path.
    EXPECT_GT(picked.load(), 500);
    EXPECT_GT(very_close.load(), 5);
}

// The arguments x >= 0 whose exact sine or cosine lies closest to a
// midpoint, from the exhaustive search of verify-sine (its --hardest 8
// list).  The test itself re-measures how close each one is.
struct Hard {
    uint32_t x;
    bool cosine;
};

const Hard HARDEST[] = {
    {0x46199998, false}, {0x55cafb2a, false}, {0x4371ade3, false}, {0x4fb56937, false},
    {0x5dadd689, false}, {0x3ef3830f, false}, {0x45a8abb3, false}, {0x3dcf5597, false},
    {0x59443c0a, true},  {0x3c107fe6, true},  {0x5922aa80, true},  {0x39800000, true},
    {0x3a544395, true},  {0x424790ce, true},  {0x55e5235d, true},  {0x52d9d3fe, true},
};

TEST(Sine, HardestArgumentsOfTheExhaustiveSearch)
{
    for (const Hard &h : HARDEST) {
        for (uint32_t sign : {0u, 0x80000000u}) {
            float x = float_of(h.x | sign);
            float got = h.cosine ? fcos(x) : fsin(x);
            EXPECT_EQ(bits_of(got), bits_of(sine_reference(x, h.cosine)))
                << (h.cosine ? "fcos(" : "fsin(") << std::hexfloat << x << ")";
        }
        EXPECT_LT(log2_midpoint_distance(float_of(h.x), h.cosine), -51.0) << std::hex << h.x;
    }
}

// Rounding the double sine to float is not enough: the exact sine of
// 9830.3984375 lies 2^-54 relative below a midpoint, the double sine
// rounds onto that midpoint, and ties-to-even then picks the wrong float.
TEST(Sine, DoubleSineRoundedToFloatFailsOnAHardArgument)
{
    int wrong = 0;
    for (const Hard &h : HARDEST) {
        float x = float_of(h.x);
        double d = h.cosine ? std::cos((double)x) : std::sin((double)x);
        if (bits_of((float)d) != bits_of(sine_reference(x, h.cosine)))
            wrong++;
    }
    EXPECT_GE(wrong, 1);
}

}  // namespace
