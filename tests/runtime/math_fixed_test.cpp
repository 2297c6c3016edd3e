/*
 * Checks the fixed-point math of runtime/math_fixed.h: sine lookup, vector lengths and products,
 * random generators, 3x4 transforms and angle extraction. Most results are compared with exact
 * integers, so a change in rounding fails as surely as a wrong formula; tolerances appear where a
 * result is approximate. Vectors take 65536 as 1.0, sines 0x400000, and a BinAngle divides one
 * full turn into 2^32 steps. The fixture builds the sine table once and resets the generators
 * before each test. Many matrix tests start from math_FixMatrixFromAngles and feed its result to
 * the operation being checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>

#include "runtime/math_fixed.h"

namespace {

class FixedMath : public ::testing::Test {
protected:
    // GoogleTest runs this once, before the first test of the suite. Tests that read
    // math_SineTable rely on it having been filled by then.
    static void SetUpTestSuite() { math_InitSineTable(); }
    // The generators keep their state between calls, so without this reset the expected first
    // draws would depend on which tests ran before.
    void SetUp() override { math_ResetRandom(); }
};

// Positions are raw fixed-point words, stored unscaled: a caller wanting 5 units passes 5 << 16,
// while a plain 5 means 5/65536 of a unit.
FixPose pose(int32_t x, int32_t y, int32_t z, BinAngle yaw, BinAngle pitch, BinAngle roll) {
    return {{x, y, z}, yaw, pitch, roll};
}

// Compares exactly, and only the first three rows. Several operations leave row 3 as they found
// it, so in a local matrix those words may be unset and must not decide the result.
bool sameRows(const FixMatrix& a, const FixMatrix& b) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

TEST_F(FixedMath, SineTableEntries) {
    // There are 1024 entries to a turn, so entry 256 is a quarter turn and holds 1.0. Values are
    // cut, not rounded: entry 128 is 0.70710678 * 4194304 = 2965820.8, stored as 2965820. Entry
    // 1280 lies past the full turn and repeats entry 256.
    const struct {
        int index;
        int32_t value;
    } cases[] = {{0, 0},   {1, 25735},       {128, 2965820}, {256, 0x400000},
                 {512, 0}, {768, -0x400000}, {1024, 0},      {1280, 0x400000}};
    for (const auto& c : cases) EXPECT_EQ(math_SineTable[c.index], c.value) << "entry " << c.index;
    // The cosine is the sine a quarter turn ahead, so both share one table. That is why the table
    // has to run on for 256 entries beyond a full turn.
    EXPECT_EQ(math_CosineTable, &math_SineTable[256]);
}

TEST_F(FixedMath, SinCosInterpolates) {
    // One table step is 2^32 / 1024 = 0x400000 angle units, so 0x200000 lies halfway between
    // entries 0 and 1. Its sine is 25735 / 2 = 12867 after the fraction is dropped.
    const struct {
        BinAngle angle;
        int32_t sine, cosine;
    } cases[] = {
        {0, 0, 0x400000},
        {0x40000000, 0x400000, 0},
        {0x200000, 12867, 4194264},
        {0x80000000u, 0, -0x400000},
        {0xC0000000u, -0x400000, 0},
    };
    for (const auto& c : cases) {
        // No case expects -1, so an output that was never written shows up as a failure.
        int32_t s = -1, k = -1;
        math_SinCos(c.angle, &s, &k);
        EXPECT_EQ(s, c.sine) << std::hex << c.angle;
        EXPECT_EQ(k, c.cosine) << std::hex << c.angle;
    }
    // The last interpolation step reads entry 1024 + 257 - 1 = 1280 and stays inside the table.
    int32_t s, k;
    math_SinCos(0xFFFFFFFFu, &s, &k);
    EXPECT_LE(std::abs(s), 30);
    EXPECT_GE(k, 0x400000 - 2);
}

TEST_F(FixedMath, SinCosFastTakesNearestEntry) {
    // The boundary between two entries is half a step, 0x200000: one unit less stays at entry 0,
    // the exact half goes up to 1. At the top, 0xFFE00000 plus half a step wraps to 0, so the
    // nearest entry is 0 and not 1024.
    const struct {
        BinAngle angle;
        int entry;
    } cases[] = {{0x1FFFFF, 0}, {0x200000, 1}, {0xFFE00000u, 0}, {0xFFDFFFFFu, 1023}, {0x40000000, 256}};
    for (const auto& c : cases) {
        int32_t s, k;
        math_SinCosFast(c.angle, &s, &k);
        EXPECT_EQ(s, math_SineTable[c.entry]) << std::hex << c.angle;
        EXPECT_EQ(k, math_SineTable[c.entry + 256]) << std::hex << c.angle;
    }
}

TEST_F(FixedMath, FastDistance) {
    // The estimate is largest + 11/32 of the middle + 1/4 of the smallest magnitude. For 3, 4, 0
    // units that is 262144 + 67584 = 329728, about 5.03 where the true length is 5. The permuted
    // rows show that argument order does not matter, and the last row that the sum saturates at
    // INT32_MAX.
    const struct {
        int32_t a, b, c, expect;
    } cases[] = {
        {196608, 262144, 0, 329728},
        {0, 196608, 262144, 329728},
        {262144, 0, 196608, 329728},
        {65536, 65536, 65536, 104448},
        {0, 0, 0, 0},
        // 4000 units along two axes: the 32-bit product 11 * mid would wrap here.
        {4000 << 16, 4000 << 16, 0, (4000 << 16) + static_cast<int32_t>((11LL * (4000 << 16)) >> 5)},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(math_FastDistance(c.a, c.b, c.c), c.expect);
}

TEST_F(FixedMath, FixNormalize) {
    // Short vectors come out slightly under unit length: 1.0 along an axis gives 65408, which is
    // 128 below 65536. These exact values pin that approximation. The zero vector has no direction
    // and must stay zero.
    const struct {
        int32_t x, y, z, ex, ey, ez;
    } cases[] = {
        {3 << 16, 4 << 16, 0, 39306, 52408, 0},
        {1 << 16, 0, 0, 65408, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, -(1 << 16), 0, 0, -65408, 0},
    };
    for (const auto& c : cases) {
        int32_t x = c.x, y = c.y, z = c.z;
        math_FixNormalize(&x, &y, &z);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
        EXPECT_EQ(z, c.ez);
    }
}

TEST_F(FixedMath, FixNormalizeLongVectorsKeepTheirDirection) {
    // Longer than about 181 units the 32-bit squared length would wrap.
    const int32_t cases[][3] = {
        {200 << 16, 300 << 16, 0}, {-3000 << 16, 1000 << 16, 2000 << 16}, {30000 << 16, 0, 0}};
    for (const auto& c : cases) {
        int32_t x = c[0], y = c[1], z = c[2];
        math_FixNormalize(&x, &y, &z);
        // The reference is computed in double because the squares of these raw values do not fit
        // in 32 bits. The results must lie within 2/65536 of the true unit vector, closer than the
        // short vectors above get.
        const double len = std::sqrt(double(c[0]) * c[0] + double(c[1]) * c[1] + double(c[2]) * c[2]);
        EXPECT_NEAR(x, c[0] / len * 65536.0, 2.0);
        EXPECT_NEAR(y, c[1] / len * 65536.0, 2.0);
        EXPECT_NEAR(z, c[2] / len * 65536.0, 2.0);
    }
}

TEST_F(FixedMath, FixCross) {
    // x cross y gives +z, and swapping the operands flips the sign, which fixes the handedness as
    // well as the size.
    const FixVec x = {65536, 0, 0}, y = {0, 65536, 0};
    FixVec out;
    math_FixCross(&out, &x, &y);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 65536);
    math_FixCross(&out, &y, &x);
    EXPECT_EQ(out.z, -65536);
    // By hand: (3*7 - 4*6, 4*5 - 2*7, 2*6 - 3*5) = (-3, 6, -3). Writing a.x before the other
    // components were computed would spoil them, since they still need the old value.
    FixVec a = {2 << 16, 3 << 16, 4 << 16}, b = {5 << 16, 6 << 16, 7 << 16};
    math_FixCross(&a, &a, &b);  // out may alias an input
    EXPECT_EQ(a.x, -3 << 16);
    EXPECT_EQ(a.y, 6 << 16);
    EXPECT_EQ(a.z, -3 << 16);
}

TEST_F(FixedMath, RandomStreams) {
    // Gives the four generators one shape, so the same table of seeds can drive each. Stream 3 is
    // seeded by assigning its state variable directly, through a lambda.
    struct Stream {
        const char* name;
        void (*seed)(uint32_t);
        uint32_t (*next)();
    };
    const Stream streams[] = {
        {"1", math_SeedRandom1, math_Random1},
        {"2", math_SeedRandom2, math_Random2},
        {"3", [](uint32_t s) { math_Random3State = s; }, math_Random3},
        {"4", math_SeedRandom4, math_Random4},
    };
    const struct {
        uint32_t seed;
        uint32_t values[4];
    } cases[] = {
        {0, {1, 32785, 33041, 45341}},
        {0x10101010, {2312, 38148, 23242, 64142}},
        {0x1A10101A, {3752, 16128, 15381, 21181}},
        {0x5ADEADA5, {34740, 32158, 57787, 47278}},
    };
    // For a given seed all four streams must yield the same values; they differ only in where
    // their state is kept.
    for (const auto& s : streams) {
        for (const auto& c : cases) {
            s.seed(c.seed);
            for (uint32_t v : c.values) EXPECT_EQ(s.next(), v) << "stream " << s.name << " seed " << c.seed;
        }
    }
}

TEST_F(FixedMath, RandomStreamsAreIndependent) {
    // Draws from the other three streams must not advance stream 2, so it still returns the first
    // value for its seed.
    math_SeedRandom2(0x10101010);
    for (int i = 0; i < 10; ++i) math_Random1(), math_Random3(), math_Random4();
    EXPECT_EQ(math_Random2(), 2312u);
    math_ResetRandom();
    EXPECT_EQ(math_Random1(), 1u);
    EXPECT_EQ(math_Random3State, 0u);
}

TEST_F(FixedMath, GeneralGeneratorIsSeededResettableAndApartFromTheStreams) {
    // This is the sequence of seed 1, as the case table below shows, so a reset leaves the general
    // generator seeded with 1 while the streams go back to 0.
    const uint32_t first[] = {16838, 5758, 10113, 17515, 31051};
    for (uint32_t v : first) EXPECT_EQ(math_RandomGeneral(), v);
    // The streams do not move it, nor it them.
    math_ResetRandom();
    for (int i = 0; i < 5; ++i) math_Random1(), math_Random3(), math_Random4();
    EXPECT_EQ(math_RandomGeneral(), first[0]);
    // A general draw has just been made, yet stream 2 still returns its first value after a reset.
    EXPECT_EQ(math_Random2(), 1u);
    // A seed gives its own sequence again and again; the reset the first one.
    const struct {
        uint32_t seed;
        uint32_t values[3];
    } cases[] = {{0, {0, 21468, 9988}}, {1, {16838, 5758, 10113}}, {0xFFFFFFFF, {15929, 4409, 9862}}};
    for (const auto& c : cases) {
        // The second pass reseeds after three draws, so it fails if seeding leaves any of the
        // earlier state behind.
        for (int pass = 0; pass < 2; ++pass) {
            math_SeedRandomGeneral(c.seed);
            for (uint32_t v : c.values) EXPECT_EQ(math_RandomGeneral(), v) << c.seed;
        }
    }
    math_SeedRandomGeneral(0x12345678);
    uint32_t highest = 0;
    for (int i = 0; i < 100000; ++i) highest = std::max(highest, math_RandomGeneral());
    // Results have 15 bits: the run must reach 32767 and never pass it.
    EXPECT_EQ(highest, 32767u);
    math_ResetRandom();
    EXPECT_EQ(math_RandomGeneral(), first[0]);
}

TEST_F(FixedMath, FromAnglesWithZeroAnglesIsTranslation) {
    // The position is copied unchanged into the fourth column, so small raw values such as -6 must
    // survive exactly.
    const FixPose p = pose(5, -6, 7, 0, 0, 0);
    FixMatrix m, t;
    math_FixMatrixFromAngles(&m, &p);
    math_FixTranslate(&t, 5, -6, 7);
    EXPECT_TRUE(sameRows(m, t));
}

TEST_F(FixedMath, FromAnglesForwardAxis) {
    // Forward is +x at zero angles. A quarter turn of yaw carries it to +y and a quarter turn of
    // pitch to +z, which fixes the sign of both angles.
    const struct {
        BinAngle yaw, pitch;
        FixVec forward;
    } cases[] = {
        {0x40000000, 0, {0, 65536, 0}},
        {0x80000000u, 0, {-65536, 0, 0}},
        {0, 0x40000000, {0, 0, 65536}},
        {0, 0, {65536, 0, 0}},
    };
    for (const auto& c : cases) {
        const FixPose p = pose(0, 0, 0, c.yaw, c.pitch, 0);
        FixMatrix m;
        math_FixMatrixFromAngles(&m, &p);
        FixVec f;
        math_FixAxisVector(&m, &f);
        EXPECT_EQ(f.x, c.forward.x);
        EXPECT_EQ(f.y, c.forward.y);
        EXPECT_EQ(f.z, c.forward.z);
    }
}

TEST_F(FixedMath, SecondBuilderAndRotationFromAnglesAgree) {
    // A fixed seed repeats the same number sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        // Angles are forced to zero at different intervals, so the loop also covers poses with
        // one, two or all three angles zero; i = 0 and i = 105 have none left.
        const FixPose p = pose(int32_t(rng()), int32_t(rng()), int32_t(rng()), i % 5 ? rng() : 0,
                               i % 7 ? rng() : 0, i % 3 ? rng() : 0);
        FixMatrix a, b, r;
        math_FixMatrixFromAngles(&a, &p);
        math_FixMatrixFromAngles2(&b, &p);
        ASSERT_TRUE(sameRows(a, b));
        // Rotating the identity by the angles gives the builder's rotation.
        math_FixIdentity(&r);
        math_FixRotationFromAngles(&r, p.yaw, p.pitch, p.roll);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) ASSERT_EQ(r.m[row][col], a.m[row][col]);
        // Scaled by 1.0 the scaled builder is the plain one.
        math_FixMatrixFromAnglesScaled(&b, &p, 65536);
        ASSERT_TRUE(sameRows(a, b));
    }
}

TEST_F(FixedMath, ScaledBuilderScalesRotation) {
    // The scale touches the rotation part only. Each builder rounds on its own, so doubled entries
    // may differ by a few units, but the translation must match exactly.
    const FixPose p = pose(1, 2, 3, 0x12345678, 0x0F000000, 0x23456789);
    FixMatrix plain, twice;
    math_FixMatrixFromAngles(&plain, &p);
    math_FixMatrixFromAnglesScaled(&twice, &p, 2 << 16);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(twice.m[r][c], 2 * plain.m[r][c], 4);
        EXPECT_EQ(twice.m[r][3], plain.m[r][3]);
    }
}

TEST_F(FixedMath, MultiplyMayAliasItsInputs) {
    FixMatrix a, b, separate, aliasA, aliasB;
    const FixPose pa = pose(1 << 16, 2 << 16, 3 << 16, 0x11111111, 0x22222222, 0x33333333);
    const FixPose pb = pose(-4 << 16, 5 << 16, -6 << 16, 0x44444444, 0x05555555, 0x66666666);
    math_FixMatrixFromAngles(&a, &pa);
    math_FixMatrixFromAngles(&b, &pb);
    // The result with separate storage is the reference. An implementation that wrote its output
    // while still reading the operands would differ from it in one of the aliased calls.
    math_FixMultiply(&a, &b, &separate);
    aliasA = a;
    math_FixMultiply(&aliasA, &b, &aliasA);
    aliasB = b;
    math_FixMultiply(&a, &aliasB, &aliasB);
    EXPECT_TRUE(sameRows(separate, aliasA));
    EXPECT_TRUE(sameRows(separate, aliasB));
}

TEST_F(FixedMath, MultiplyAppliesRightOperandFirst) {
    FixMatrix t, r, tr;
    math_FixTranslate(&t, 10 << 16, 0, 0);
    // The last two arguments are the cosine and sine, here 0 and 1.0.
    math_FixRotationAxis(&r, 2, 0, kRotOne);  // quarter turn about z
    math_FixMultiply(&t, &r, &tr);
    // The point (1, 0, 0) is first turned to (0, 1, 0) and then moved to (10, 1, 0). In the
    // opposite order it would be moved to (11, 0, 0) and end at (0, 11, 0).
    const FixVec p = {1 << 16, 0, 0};
    FixVec out;
    math_FixTransformPoint(&tr, &p, &out);
    EXPECT_EQ(out.x, 10 << 16);
    EXPECT_EQ(out.y, 1 << 16);
    EXPECT_EQ(out.z, 0);
}

TEST_F(FixedMath, TransformAndRotateMayWorkInPlace) {
    const FixPose p = pose(100 << 16, -50 << 16, 7 << 16, 0x40000000, 0, 0);
    FixMatrix m;
    math_FixMatrixFromAngles(&m, &p);
    // The quarter turn of yaw takes (2, 0, 1) to (0, 2, 1), and adding (100, -50, 7) gives (100,
    // -48, 8). math_FixRotateVector below skips the addition and stops at (0, 2, 1).
    FixVec v = {2 << 16, 0, 1 << 16};
    math_FixTransformPoint(&m, &v, &v);
    EXPECT_EQ(v.x, 100 << 16);
    EXPECT_EQ(v.y, -48 << 16);
    EXPECT_EQ(v.z, 8 << 16);
    FixVec w = {2 << 16, 0, 1 << 16};
    math_FixRotateVector(&m, &w, &w);
    EXPECT_EQ(w.x, 0);
    EXPECT_EQ(w.y, 2 << 16);
    EXPECT_EQ(w.z, 1 << 16);
}

TEST_F(FixedMath, InverseBringsWorldPointsBack) {
    std::mt19937 rng(11);
    for (int i = 0; i < 500; ++i) {
        // Positions stay within 1000 units of the origin and local points within 10, so the sums
        // fit in 32 bits.
        const FixPose p =
            pose(int32_t(rng() % (2000u << 16)) - (1000 << 16), int32_t(rng() % (2000u << 16)) - (1000 << 16),
                 int32_t(rng() % (200u << 16)), rng(), rng(), rng());
        FixMatrix m, inv;
        math_FixMatrixFromAngles(&m, &p);
        math_FixInverse(&m, &inv);
        const FixVec local = {int32_t(rng() % (20u << 16)) - (10 << 16),
                              int32_t(rng() % (20u << 16)) - (10 << 16),
                              int32_t(rng() % (20u << 16)) - (10 << 16)};
        FixVec world, back;
        math_FixTransformPoint(&m, &local, &world);
        // A world point enters the object's frame as inverse rotation * (p + inverse translation).
        const FixVec moved = {world.x + inv.m[0][3], world.y + inv.m[1][3], world.z + inv.m[2][3]};
        math_FixRotateVector(&inv, &moved, &back);
        // Two rounded rotations lie between local and back, hence the allowance of 16/65536 of a
        // unit.
        EXPECT_NEAR(back.x, local.x, 16);
        EXPECT_NEAR(back.y, local.y, 16);
        EXPECT_NEAR(back.z, local.z, 16);
    }
}

TEST_F(FixedMath, InverseScaled) {
    const FixPose p = pose(3 << 16, 4 << 16, 5 << 16, 0x1000000, 0x2000000, 0x3000000);
    // The first and last scales are the ends of the accepted range, about 0.044 and just under 32,
    // where the fixed-point result is under most strain.
    for (int32_t scale : {2897, 1 << 15, 1 << 16, 3 << 16, 2097151}) {
        FixMatrix m, inv, product;
        math_FixMatrixFromAnglesScaled(&m, &p, scale);
        math_FixInverseScaled(&m, &inv, scale);
        math_FixMultiply(&inv, &m, &product);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(product.m[r][c], r == c ? kRotOne : 0, 2400) << "scale " << scale;
            // The translation is only negated, not rotated, so it has to be added before the
            // inverse rotation. For the same reason the product's fourth column is not expected to
            // be zero and is not checked.
            EXPECT_EQ(inv.m[r][3], -m.m[r][3]);
        }
        EXPECT_EQ(inv.m[3][3], kRotOne);
    }
}

TEST_F(FixedMath, InverseScaledTakesOutOfRangeScalesAtTheNearestEnd) {
    const FixPose p = pose(0, 0, 0, 0x1000000, 0x2000000, 0x3000000);
    FixMatrix m;
    math_FixMatrixFromAngles(&m, &p);
    // The sign is dropped first and the magnitude then limited to 2897..2097151: -65536 acts as
    // 65536, and -5 becomes 5 and then 2897. INT32_MIN has no positive 32-bit counterpart, yet
    // must still land at the upper end.
    const struct {
        int32_t scale, equivalent;
    } cases[] = {{0, 2897},       {1, 2897},          {31, 2897},           {-5, 2897},
                 {-65536, 65536}, {2097152, 2097151}, {INT32_MAX, 2097151}, {INT32_MIN, 2097151}};
    for (const auto& c : cases) {
        FixMatrix a, b;
        math_FixInverseScaled(&m, &a, c.scale);
        math_FixInverseScaled(&m, &b, c.equivalent);
        EXPECT_TRUE(sameRows(a, b)) << "scale " << c.scale;
    }
}

TEST_F(FixedMath, Orthonormalize) {
    const FixPose p = pose(9, 8, 7, 0x30000000, 0x10000000, 0x50000000);
    FixMatrix m;
    math_FixMatrixFromAngles(&m, &p);
    // Drift the rotation as a long integration would.
    m.m[0][0] += 30000, m.m[1][1] -= 20000, m.m[2][0] += 15000, m.m[0][2] -= 25000;
    math_FixOrthonormalize(&m);
    for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
            // Takes the dot product of columns a and b. Dividing by kRotOne brings it back to
            // matrix scale, so a column with itself should give 1.0 and two different columns 0.
            double dot = 0;
            for (int r = 0; r < 3; ++r) dot += double(m.m[r][a]) * m.m[r][b];
            EXPECT_NEAR(dot / kRotOne, a == b ? kRotOne : 0, 8);
        }
    }
    // Only the rotation is repaired; the translation stays.
    EXPECT_EQ(m.m[0][3], 9);
    // Columns of zero length cannot be normalized, so they must stay zero.
    FixMatrix zero = {};
    math_FixOrthonormalize(&zero);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(zero.m[r][c], 0);
}

TEST_F(FixedMath, AnglesFromMatrix) {
    FixMatrix id;
    math_FixIdentity(&id);
    FixPose out;
    math_AnglesFromMatrix(&out, &id);
    EXPECT_EQ(out.yaw, 0u);
    EXPECT_EQ(out.pitch, 0u);
    EXPECT_EQ(out.roll, 0u);

    // Half a turn is 0x80000000, the point where a signed angle changes sign; it must come back
    // exactly. The position is read back from the fourth column.
    const FixPose half = pose(1, 2, 3, 0x80000000u, 0, 0);
    FixMatrix m;
    math_FixMatrixFromAngles(&m, &half);
    math_AnglesFromMatrix(&out, &m);
    EXPECT_EQ(out.yaw, 0x80000000u);
    EXPECT_EQ(out.pos.x, 1);
    EXPECT_EQ(out.pos.z, 3);
}

TEST_F(FixedMath, AnglesFromMatrixRecoversPose) {
    std::mt19937 rng(3);
    // The unsigned difference wraps, so angles on either side of zero count as close: 1 -
    // 0xFFFFFFFF is 2. The limit of 1 << 16 is 1/65536 of a turn.
    auto close = [](BinAngle a, BinAngle b) { return std::abs(int32_t(a - b)) < (1 << 16); };
    for (int i = 0; i < 2000; ++i) {
        // |pitch| below a quarter turn, with a margin.
        const BinAngle pitch = BinAngle(int32_t(rng() % 0x70000000u) - 0x38000000);
        const FixPose p = pose(int32_t(rng()), int32_t(rng()), int32_t(rng()), rng(), pitch, rng());
        FixMatrix m;
        math_FixMatrixFromAngles(&m, &p);
        FixPose out;
        math_AnglesFromMatrix(&out, &m);
        ASSERT_TRUE(close(out.yaw, p.yaw)) << i;
        ASSERT_TRUE(close(out.pitch, p.pitch)) << i;
        ASSERT_TRUE(close(out.roll, p.roll)) << i;
    }
}

// A matrix inside a record, with guard words on either side.
struct Guarded {
    int32_t before[4];
    FixMatrix m;
    int32_t after[4];
};

constexpr int32_t kPattern = 0x5A5A5A5A;

void fillGuarded(Guarded* g) {
    for (int32_t& w : g->before) w = kPattern;
    for (int32_t& w : g->after) w = kPattern;
    // The matrix is filled too, so that a row 3 left alone can be told from one that was written.
    for (auto& row : g->m.m)
        for (int32_t& w : row) w = kPattern;
}

bool guardsIntact(const Guarded& g) {
    for (int32_t w : g.before)
        if (w != kPattern) return false;
    for (int32_t w : g.after)
        if (w != kPattern) return false;
    return true;
}

TEST_F(FixedMath, SixteenWordOperationsStayInsideTheMatrix) {
    FixMatrix src;
    const FixPose p = pose(1, 2, 3, 0x1000000, 0x2000000, 0x3000000);
    math_FixMatrixFromAngles(&src, &p);
    // Captureless lambdas turn into plain function pointers, which gives operations with different
    // parameters one signature. The row3 values record the contract: identity, translate and axis
    // clear the last row, inverse scaled sets only its last word, and the others leave it alone.
    const struct {
        const char* name;
        void (*op)(FixMatrix*, const FixMatrix&);
        int32_t row3[4];  // kPattern: left as it was
    } cases[] = {
        {"identity", [](FixMatrix* m, const FixMatrix&) { math_FixIdentity(m); }, {0, 0, 0, 0}},
        {"translate", [](FixMatrix* m, const FixMatrix&) { math_FixTranslate(m, 1, 2, 3); }, {0, 0, 0, 0}},
        {"axis", [](FixMatrix* m, const FixMatrix&) { math_FixRotationAxis(m, 1, 5, 6); }, {0, 0, 0, 0}},
        {"inverse scaled",
         [](FixMatrix* m, const FixMatrix& s) { math_FixInverseScaled(&s, m, 65536); },
         {kPattern, kPattern, kPattern, kRotOne}},
        {"inverse",
         [](FixMatrix* m, const FixMatrix& s) { math_FixInverse(&s, m); },
         {kPattern, kPattern, kPattern, kPattern}},
        {"multiply",
         [](FixMatrix* m, const FixMatrix& s) { math_FixMultiply(&s, &s, m); },
         {kPattern, kPattern, kPattern, kPattern}},
        {"from angles",
         [](FixMatrix* m, const FixMatrix&) {
             const FixPose q = pose(1, 2, 3, 4, 5, 6);
             math_FixMatrixFromAngles(m, &q);
         },
         {kPattern, kPattern, kPattern, kPattern}},
        {"from angles 2",
         [](FixMatrix* m, const FixMatrix&) {
             const FixPose q = pose(1, 2, 3, 4, 5, 6);
             math_FixMatrixFromAngles2(m, &q);
         },
         {kPattern, kPattern, kPattern, kPattern}},
        {"from angles scaled",
         [](FixMatrix* m, const FixMatrix&) {
             const FixPose q = pose(1, 2, 3, 4, 5, 6);
             math_FixMatrixFromAnglesScaled(m, &q, 1 << 17);
         },
         {kPattern, kPattern, kPattern, kPattern}},
        {"orthonormalize",
         [](FixMatrix* m, const FixMatrix& s) {
             // This operation works in place and needs a real rotation to start from. Only rows 0
             // to 2 are copied, so row 3 keeps its pattern.
             for (int r = 0; r < 3; ++r) std::memcpy(m->m[r], s.m[r], sizeof s.m[r]);
             math_FixOrthonormalize(m);
         },
         {kPattern, kPattern, kPattern, kPattern}},
        {"rotation from angles",
         [](FixMatrix* m, const FixMatrix& s) {
             for (int r = 0; r < 3; ++r) std::memcpy(m->m[r], s.m[r], sizeof s.m[r]);
             math_FixRotationFromAngles(m, 7, 8, 9);
         },
         {kPattern, kPattern, kPattern, kPattern}},
    };
    for (const auto& c : cases) {
        // A fresh record for each operation keeps one operation's writes from hiding or causing
        // another's failure.
        Guarded g;
        fillGuarded(&g);
        c.op(&g.m, src);
        EXPECT_TRUE(guardsIntact(g)) << c.name;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(g.m.m[3][k], c.row3[k]) << c.name << " word " << k;
    }
}

TEST_F(FixedMath, TruncToIntSaturates) {
    // Converting an out-of-range double or a NaN to int is undefined in C++, so these inputs need
    // defined answers: the nearest limit, or 0 for NaN. In range, the fraction is dropped toward
    // zero, so -1.9 gives -1 and not -2.
    const struct {
        double in;
        int32_t out;
    } cases[] = {{1.9, 1},
                 {-1.9, -1},
                 {1e20, INT32_MAX},
                 {-1e20, INT32_MIN},
                 {2147483647.5, INT32_MAX},
                 {-2147483648.5, INT32_MIN},
                 {NAN, 0},
                 {INFINITY, INT32_MAX}};
    for (const auto& c : cases) EXPECT_EQ(math_TruncToInt(c.in), c.out) << c.in;
}

}  // namespace
