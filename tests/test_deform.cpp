// The ripple deformation, bit for bit: the worked vertex at two clocks with
// every intermediate value, and the edges of the store and of the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "src/common/shellwave.h"
#include "tests/test_support.h"

struct worked_column {
    float clock, amount;
    float ripple_args[3], ripples[3];
    float amount_args[2], amount_sines[2];
    double ax, ay, az;
    float out[3];
};

// Decimal values with 9 significant digits identify a float, 17 a double.
static const worked_column worked[] = {
    {1000.0f,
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
        double t = w.clock;
        EXPECT_EQ(w.amount, (float)(t == 0 ? 3.0 : t / 110.0));
        const float args[3] = {(float)(x / 20.0 + t / 21.0), (float)(z / 20.0 + t / 20.0),
                               (float)(y / 20.0 + t / 13.0)};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(args[i], w.ripple_args[i]) << "ripple argument " << i;
            EXPECT_EQ(fsin(args[i]), w.ripples[i]) << "ripple sine " << i;
        }
        EXPECT_EQ((float)(w.amount * 6.4), w.amount_args[0]);
        EXPECT_EQ((float)(w.amount * 12.0), w.amount_args[1]);
        EXPECT_EQ(fsin(w.amount_args[0]), w.amount_sines[0]);
        EXPECT_EQ(fsin(w.amount_args[1]), w.amount_sines[1]);
        EXPECT_EQ(1.0 + w.amount, w.ax);
        EXPECT_EQ(0.31 * w.amount_sines[0] + 1.0, w.ay);
        EXPECT_EQ(0.4 * w.amount_sines[1] + 1.0, w.az);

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
