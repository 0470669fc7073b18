// The ripple deformation, bit for bit: the worked vertex at two clocks with
// every intermediate value, and the edges of the store and of the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef SHELLWAVE_TEST_MPFR
#include <mpfr.h>

#include "tools/common/sine_reference.h"
#endif

#include "src/common/shellwave.h"
#include "tests/data_fixtures.h"

struct worked_column {
    float clock;
    int copy;  // the frame's copy whose amount this is
    float amount;
    float ripple_args[3], ripples[3];
    float amount_args[2], amount_sines[2];
    double ax, ay, az;
    float out[3];
};

// Decimal values with 9 significant digits identify a float, 17 a double.
static const worked_column worked[] = {
    {1000.0f,
     2,
     9.09090900421142578125f,
     {47.744049072265625f, 50.200000762939453125f, 76.8605804443359375f},
     {-0.581164777f, -0.0654349104f, 0.994126201f},
     {58.18181610107421875f, 109.090911865234375f},
     {0.998056769f, 0.760985613f},
     10.090909004211426,
     1.3093975985050201,
     1.304394245147705,
     {24.6461086f, -1.60402954f, 6.8081789f}},
    {0.0f,
     1,
     3.0f,
     {0.125f, 0.20000000298023223876953125f, -0.0625f},
     {0.12467473f, 0.198669329f, -0.0624593161f},
     {19.200000762939453125f, 36.0f},
     {0.343315631f, -0.991778851f},
     4.0,
     1.1064278456568717,
     0.6032884597778321,
     {10.1246748f, -1.48236942f, 2.31321883f}},
};

#ifdef SHELLWAVE_TEST_MPFR
// IEEE double arithmetic done by MPFR: 53 bits, each operation rounded once
// to nearest, so the worked values are checked by another route than the
// compiler's and the processor's floating point.  Decimal constants are
// read by MPFR too.
struct mp_double {
    mpfr_t v;
    mp_double(double d)
    {
        mpfr_init2(v, 53);
        mpfr_set_d(v, d, MPFR_RNDN);
    }
    mp_double(const char *decimal)
    {
        mpfr_init2(v, 53);
        mpfr_set_str(v, decimal, 10, MPFR_RNDN);
    }
    mp_double(const mp_double &other)
    {
        mpfr_init2(v, 53);
        mpfr_set(v, other.v, MPFR_RNDN);
    }
    mp_double &operator=(const mp_double &) = delete;
    ~mp_double()
    {
        mpfr_clear(v);
    }
    double value() const
    {
        return mpfr_get_d(v, MPFR_RNDN);
    }
    float to_float() const
    {
        return mpfr_get_flt(v, MPFR_RNDN);
    }
};
static mp_double operator+(const mp_double &a, const mp_double &b)
{
    mp_double r(0.0);
    mpfr_add(r.v, a.v, b.v, MPFR_RNDN);
    return r;
}
static mp_double operator*(const mp_double &a, const mp_double &b)
{
    mp_double r(0.0);
    mpfr_mul(r.v, a.v, b.v, MPFR_RNDN);
    return r;
}
static mp_double operator/(const mp_double &a, const mp_double &b)
{
    mp_double r(0.0);
    mpfr_div(r.v, a.v, b.v, MPFR_RNDN);
    return r;
}
// Every cell of a worked column from its vertex, clock and amount, as the
// deformation is defined: sine arguments and stored coordinates rounded to
// single precision, the rest in double precision in the stated grouping.
static void expect_column_by_mpfr(const worked_column &w, float x, float y, float z)
{
    const mp_double t(w.clock), amount(w.amount), one(1.0), twenty(20.0);
    const float args[3] = {(mp_double(x) / twenty + t / mp_double(21.0)).to_float(),
                           (mp_double(z) / twenty + t / twenty).to_float(),
                           (mp_double(y) / twenty + t / mp_double(13.0)).to_float()};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(args[i], w.ripple_args[i]) << "ripple argument " << i;
        EXPECT_EQ(sine_reference(args[i], false), w.ripples[i]) << "ripple sine " << i;
    }
    EXPECT_EQ((amount * mp_double("6.4")).to_float(), w.amount_args[0]);
    EXPECT_EQ((amount * mp_double(12.0)).to_float(), w.amount_args[1]);
    EXPECT_EQ(sine_reference(w.amount_args[0], false), w.amount_sines[0]);
    EXPECT_EQ(sine_reference(w.amount_args[1], false), w.amount_sines[1]);
    const mp_double factors[3] = {one + amount,
                                  mp_double("0.31") * mp_double(w.amount_sines[0]) + one,
                                  mp_double("0.4") * mp_double(w.amount_sines[1]) + one};
    EXPECT_EQ(factors[0].value(), w.ax);
    EXPECT_EQ(factors[1].value(), w.ay);
    EXPECT_EQ(factors[2].value(), w.az);
    const float coordinates[3] = {x, y, z};
    for (int i = 0; i < 3; i++) {
        mp_double stretch = mp_double("0.4") * mp_double(w.ripples[i]) + factors[i];
        EXPECT_EQ((stretch * mp_double(coordinates[i])).to_float(), w.out[i]) << "coordinate " << i;
    }
}
#endif

static void deform_one(float x, float y, float z, float clock, float amount)
{
    clear_mesh_store();
    vertex_count = 1;
    mesh_positions[0][0] = x;
    mesh_positions[0][1] = y;
    mesh_positions[0][2] = z;
    frame_clock = clock;
    deform_mesh(amount);
}

TEST(Deform, WorkedVertexEveryCell)
{
    const float x = 2.5f, y = -1.25f, z = 4.0f;
    for (const worked_column &w : worked) {
        SCOPED_TRACE(w.clock);
#ifdef SHELLWAVE_TEST_MPFR
        expect_column_by_mpfr(w, x, y, z);
#endif
        frame_clock = w.clock;
        EXPECT_EQ(copy_deform_amount(w.copy), w.amount) << "copy " << w.copy;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(fsin(w.ripple_args[i]), w.ripples[i]) << "ripple sine " << i;
        EXPECT_EQ(fsin(w.amount_args[0]), w.amount_sines[0]);
        EXPECT_EQ(fsin(w.amount_args[1]), w.amount_sines[1]);

        deform_one(x, y, z, w.clock, w.amount);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(deformed_positions[0][i], w.out[i]) << "coordinate " << i;
    }
    // Without the rounding of the sine arguments y' and z' would differ.
    deform_one(x, y, z, 1000.0f, worked[0].amount);
    EXPECT_NE(deformed_positions[0][1], -1.60402906f);
    EXPECT_NE(deformed_positions[0][2], 6.80818224f);
}

TEST(Deform, WritesOnlyBelowTheVertexCount)
{
    clear_mesh_store();
    const float sentinel = 123.0f;
    deformed_positions[0][0] = sentinel;
    deform_mesh(3.0f);  // no vertices: nothing written
    EXPECT_EQ(deformed_positions[0][0], sentinel);

    vertex_count = 2;
    mesh_positions[0][0] = 5.0f;
    mesh_positions[1][1] = -6.0f;
    mesh_positions[2][2] = 7.0f;  // beyond the count: never deformed
    deformed_positions[2][2] = sentinel;
    frame_clock = 10.0f;
    deform_mesh(0.5f);
    EXPECT_NE(deformed_positions[0][0], 5.0f);
    EXPECT_EQ(deformed_positions[2][2], sentinel);
    EXPECT_EQ(mesh_positions[0][0], 5.0f);  // the undeformed mesh stays
}

TEST(Deform, ZeroStaysZeroSignIncluded)
{
    const float amounts[] = {0.0f, 3.0f, 0.9090909f, 152520.140625f};
    for (float amount : amounts) {
        deform_one(-0.0f, 0.0f, -0.0f, 77.0f, amount);
        EXPECT_TRUE(std::signbit(deformed_positions[0][0]) && deformed_positions[0][0] == 0);
        EXPECT_TRUE(!std::signbit(deformed_positions[0][1]) && deformed_positions[0][1] == 0);
        EXPECT_TRUE(std::signbit(deformed_positions[0][2]) && deformed_positions[0][2] == 0);
    }
}

TEST(Deform, ClockPlateauStretchesAlongX)
{
    const float plateau = 16777216.0f;
    EXPECT_EQ((float)((double)plateau + 1.0), plateau);
    const float copy2 = (float)(plateau / 110.0), copy3 = (float)(plateau / 180.0);
    EXPECT_EQ(copy2, 152520.140625f);
    EXPECT_EQ(copy3, 93206.7578125f);
    const float amounts[] = {copy2, copy3};
    for (float amount : amounts) {
        deform_one(1.0f, 1.0f, 1.0f, plateau, amount);
        float first[3];
        memcpy(first, deformed_positions[0], sizeof first);
        EXPECT_GE(first[0], amount + 0.6f);
        EXPECT_LE(first[0], amount + 1.4f);
        EXPECT_GT(first[1], 0.29f);
        EXPECT_LT(first[1], 1.71f);
        deform_one(1.0f, 1.0f, 1.0f, plateau, amount);
        EXPECT_EQ(memcmp(first, deformed_positions[0], sizeof first), 0);
    }
    // On the plateau the x ripple phase moves on a 1/16 radian grid.
    deform_one(0.3f, 0.0f, 0.0f, plateau, 0.0f);
    float a = deformed_positions[0][0] / 0.3f;
    deform_one(0.31f, 0.0f, 0.0f, plateau, 0.0f);
    EXPECT_FLOAT_EQ(deformed_positions[0][0] / 0.31f, a);
}
