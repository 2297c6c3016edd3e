/*
 * Checks the float matrices, vectors and quaternions used for rendering, largely by taking one
 * input along two routes and comparing the ends: fixed-point against float, an operation against
 * its inverse, or a result against hand-worked numbers. Matrices act on row vectors, with the
 * translation in row 3. Fixed-point and render space differ in axis order and sign as well as in
 * number format. math_MatMultiply hands back a pointer to one shared matrix, so a product that
 * must outlive the next multiply is copied by value. The sine table is filled before the first
 * test runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "runtime/math_render.h"

namespace {

class RenderMath : public ::testing::Test {
protected:
    // Runs once ahead of the suite's first test, so no test has to fill the table before it calls
    // a builder that takes angles.
    static void SetUpTestSuite() { math_InitSineTable(); }
};

// With the default tolerance of 0 the comparison is exact, except that -0.0f still passes as 0,
// which a rotation by zero can produce.
void expectIdentity(const RenderMatrix& r, float tolerance = 0.0f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(r.m[i][j], i == j ? 1.0f : 0.0f, tolerance) << i << "," << j;
}

// Builds scale, then rotations about x, y and z, then a translation. Scales lie between 0.5 and 2,
// so the determinant stays between about 0.125 and 8 and the result can be inverted without a
// near-zero divisor.
RenderMatrix randomAffine(std::mt19937& rng) {
    std::uniform_real_distribution<float> angle(-3.14f, 3.14f), scale(0.5f, 2.0f), move(-100.0f, 100.0f);
    RenderMatrix a, b, s;
    math_MatRotateX(&a, angle(rng));
    math_MatRotateY(&b, angle(rng));
    // The dereference copies the product. Keeping the pointer instead would let the next multiply
    // overwrite it.
    RenderMatrix ab = *math_MatMultiply(&a, &b);
    math_MatRotateZ(&a, angle(rng));
    ab = *math_MatMultiply(&ab, &a);
    math_MatIdentity(&s);
    s.m[0][0] = scale(rng), s.m[1][1] = scale(rng), s.m[2][2] = scale(rng);
    // Row vectors meet the leftmost matrix first, so the scale applies before the rotations. The
    // translation is multiplied in last and reaches row 3 unscaled and unrotated.
    ab = *math_MatMultiply(&s, &ab);
    math_MatTranslate(&a, move(rng), move(rng), move(rng));
    return *math_MatMultiply(&ab, &a);
}

TEST_F(RenderMath, VectorConversions) {
    // In 16.16 these words are 1, 2 and 3. Render space takes (-y, z, x), which gives (-2, 3, 1).
    const FixVec v = {65536, 131072, 196608};
    RenderVec r;
    math_FixVecToRender(&r, &v);
    EXPECT_EQ(r.x, -2.0f);
    EXPECT_EQ(r.y, 3.0f);
    EXPECT_EQ(r.z, 1.0f);
    FixVec back;
    math_RenderVecToFix(&back, &r);
    EXPECT_EQ(back.x, 65536);
    EXPECT_EQ(back.y, 131072);
    EXPECT_EQ(back.z, 196608);
    // The negation happens before the conversion, so the most negative word converts too.
    const FixVec low = {0, INT32_MIN, 0};
    // INT32_MIN stands for -32768.0, so its negation is 32768.0, one step more than a 16.16 word
    // can hold but no trouble for a float.
    math_FixVecToRender(&r, &low);
    EXPECT_EQ(r.x, 32768.0f);
    // Out-of-range floats saturate.
    const RenderVec huge = {-1e12f, 1e12f, NAN};
    // The axes swap back here: render z, the NaN, feeds fixed x and becomes 0. Render x of -1e12
    // is negated into y, and render y goes to z, so both hit the upper limit.
    math_RenderVecToFix(&back, &huge);
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, INT32_MAX);
    EXPECT_EQ(back.z, INT32_MAX);
}

TEST_F(RenderMath, MatrixConversionsOfIdentity) {
    FixMatrix id;
    math_FixIdentity(&id);
    RenderMatrix r;
    math_FixMatrixToRender(&r, &id);
    expectIdentity(r);
    FixMatrix back;
    // A fill pattern in the target exposes an entry that the conversion leaves unwritten.
    for (auto& row : back.m)
        for (int32_t& w : row) w = 0x77777777;
    math_RenderMatrixToFix(&back, &r);
    // The fourth row must come back as zeros, including the corner, where the render matrix holds
    // 1.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(back.m[i][j], i == j && i < 3 ? kRotOne : 0) << i << "," << j;
}

TEST_F(RenderMath, MatrixConversionRoundTrip) {
    std::mt19937 rng(5);
    for (int i = 0; i < 1000; ++i) {
        // x and y span -2000 up to 2000 units and z spans 0 up to 500, while the angles take any
        // 32-bit draw.
        const FixPose p = {{int32_t(rng() % (4000u << 16)) - (2000 << 16),
                            int32_t(rng() % (4000u << 16)) - (2000 << 16), int32_t(rng() % (500u << 16))},
                           BinAngle(rng()),
                           BinAngle(rng()),
                           BinAngle(rng())};
        FixMatrix m, back;
        math_FixMatrixFromAngles(&m, &p);
        RenderMatrix r;
        math_FixMatrixToRender(&r, &m);
        math_RenderMatrixToFix(&back, &r);
        // Column 3 holds the translation. Its words reach almost 2^27, where neighbouring floats
        // are 8 apart, so rounding to the nearest float can shift a word by up to 4. The rotation
        // words may differ by 1.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) ASSERT_NEAR(back.m[row][col], m.m[row][col], col == 3 ? 4 : 1);
        // A point transformed in either frame lands on the same spot.
        const FixVec local = {3 << 16, -2 << 16, 1 << 16};
        FixVec world;
        math_FixTransformPoint(&m, &local, &world);
        RenderVec rl, rw;
        math_FixVecToRender(&rl, &local);
        float out[4];
        math_MatTransformVec4(&r, &rl, out);
        math_FixVecToRender(&rw, &world);
        ASSERT_NEAR(out[0], rw.x, 1e-3);
        ASSERT_NEAR(out[1], rw.y, 1e-3);
        ASSERT_NEAR(out[2], rw.z, 1e-3);
        // w is exactly 1 because the fourth column of a converted matrix is 0, 0, 0, 1.
        ASSERT_EQ(out[3], 1.0f);
    }
}

TEST_F(RenderMath, FloatBuilderAgreesWithFixedBuilder) {
    std::mt19937 rng(1);
    double worst = 0;
    for (int i = 0; i < 4000; ++i) {
        // Positions stay within 32 units, at most 2^21 as words, which a float holds exactly, so
        // the translation can meet the same tight limit as the rotation. The remainders mix in
        // zero angles: one is zero at every 4th, 5th or 6th step, and all three at every 60th.
        const FixPose p = {
            {int32_t(rng() % (64u << 16)) - (32 << 16), int32_t(rng() % (64u << 16)) - (32 << 16),
             int32_t(rng() % (64u << 16)) - (32 << 16)},
            BinAngle(i % 4 ? rng() : 0),
            BinAngle(i % 5 ? rng() : 0),
            BinAngle(i % 6 ? rng() : 0)};
        FixMatrix fixed;
        math_FixMatrixFromAngles(&fixed, &p);
        RenderMatrix expect, got;
        math_FixMatrixToRender(&expect, &fixed);
        const RenderMatrix* product = math_RenderMatrixFromAngles(&got, &p);
        // Only the address matters here. The extra multiply overwrites the shared product, so the
        // loop below reads got, which is separate storage.
        ASSERT_EQ(product, math_MatMultiply(&got, &got)) << "returns the static product";
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, double(std::fabs(got.m[r][c] - expect.m[r][c])));
    }
    EXPECT_LT(worst, 1e-6);
}

TEST_F(RenderMath, ZeroAnglesGiveAPureTranslation) {
    const FixPose p = {{1 << 16, 2 << 16, 3 << 16}, 0, 0, 0};
    RenderMatrix r, t;
    math_RenderMatrixFromAngles(&r, &p);
    // Position (1, 2, 3) becomes (-2, 3, 1) in render axes. The comparison is exact, so zero
    // angles may leave no rounding residue in the rotation.
    math_MatTranslate(&t, -2.0f, 3.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(r.m[i][j], t.m[i][j]);
}

TEST_F(RenderMath, ScaledAndRotateAboutBuilders) {
    const FixPose p = {{10 << 16, -4 << 16, 2 << 16}, 0x20000000, 0x08000000, 0x10000000};
    RenderMatrix plain, scaled, about;
    math_RenderMatrixFromAngles(&plain, &p);
    // 3 << 16 is a scale of 3.0. It multiplies the upper 3x3 part only, and the translation row
    // must match the unscaled matrix.
    math_RenderMatrixFromAngles2(&scaled, &p, 3u << 16);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(scaled.m[i][j], 3.0f * plain.m[i][j], 1e-5);
    for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(scaled.m[3][j], plain.m[3][j]);
    // Rotating about the pose's own position keeps that position fixed.
    math_RenderMatrixRotateAbout(&about, &p);
    // The position (10, -4, 2) is (4, 2, 10) in render axes, and the matrix has to map that point
    // onto itself.
    RenderVec pos;
    math_FixVecToRender(&pos, &p.pos);
    float out[4];
    math_MatTransformVec4(&about, &pos, out);
    EXPECT_NEAR(out[0], pos.x, 1e-5);
    EXPECT_NEAR(out[1], pos.y, 1e-5);
    EXPECT_NEAR(out[2], pos.z, 1e-5);
}

TEST_F(RenderMath, InverseTimesMatrixIsIdentity) {
    std::mt19937 rng(9);
    for (int i = 0; i < 1000; ++i) {
        const RenderMatrix m = randomAffine(rng);
        const RenderMatrix inv = *math_MatInverse(&m);
        // Both orders are checked, with room for rounding that grows with translations of up to
        // 100 units.
        expectIdentity(*math_MatMultiply(&inv, &m), 2e-4f);
        expectIdentity(*math_MatMultiply(&m, &inv), 2e-4f);
    }
}

TEST_F(RenderMath, MultiplyReturnsOneStaticResult) {
    RenderMatrix a, b;
    math_MatTranslate(&a, 1, 2, 3);
    math_MatTranslate(&b, 10, 20, 30);
    const RenderMatrix* first = math_MatMultiply(&a, &a);
    EXPECT_EQ(first->m[3][0], 2.0f);
    const RenderMatrix* second = math_MatMultiply(&b, &b);
    EXPECT_EQ(first, second);
    // Nothing wrote through first, yet its value went from 1 + 1 = 2 to 10 + 10 = 20, because both
    // pointers name the same matrix.
    EXPECT_EQ(first->m[3][0], 20.0f);
}

TEST_F(RenderMath, MultiplyIgnoresFourthColumns) {
    RenderMatrix a, b;
    math_MatTranslate(&a, 1, 0, 0);
    math_MatRotateY(&b, 1.0f);
    // A full 4x4 product would carry these values through: p.m[0][3] and p.m[3][3] would be 7 and
    // p.m[1][3] would be 9. The multiply has to write 0, 0, 0, 1 there instead.
    a.m[0][3] = a.m[3][3] = 7.0f;
    b.m[1][3] = 9.0f;
    const RenderMatrix p = *math_MatMultiply(&a, &b);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.m[i][3], 0.0f);
    EXPECT_EQ(p.m[3][3], 1.0f);
}

TEST_F(RenderMath, AxisRotationFix) {
    RenderMatrix r;
    // Axis 3 yields the identity from the very pair of values that makes a quarter turn for axis 1
    // below.
    math_MatAxisRotationFix(&r, 3, 0, kRotOne);
    expectIdentity(r);
    math_MatAxisRotationFix(&r, 1, 0, kRotOne);  // about render x
    // Row 1 is where render y goes, namely +z, and row 2 sends z to -y.
    EXPECT_EQ(r.m[1][2], 1.0f);
    EXPECT_EQ(r.m[2][1], -1.0f);
    EXPECT_EQ(r.m[0][0], 1.0f);
}

TEST_F(RenderMath, Reflect) {
    const RenderVec point = {0, 2, 0}, normal = {0, 1, 0};
    // The mirror plane is y = 2, so a point at y = 5 lands at 2 * 2 - 5 = -1 while x and z stay.
    // Reflecting twice must restore the point, hence the identity at the end.
    const RenderMatrix f = *math_MatReflect(&point, &normal);
    const RenderVec p = {1, 5, -3};
    float out[4];
    math_MatTransformVec4(&f, &p, out);
    EXPECT_FLOAT_EQ(out[0], 1);
    EXPECT_FLOAT_EQ(out[1], -1);
    EXPECT_FLOAT_EQ(out[2], -3);
    expectIdentity(*math_MatMultiply(&f, &f));
}

TEST_F(RenderMath, FromDirection) {
    const RenderVec up = {0, 1, 0};
    // A direction along render y is a special case: the first two columns stay zero and only the
    // third carries the direction.
    const RenderMatrix* r = math_MatFromDirection(&up);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->m[i][0], 0.0f);
        EXPECT_EQ(r->m[i][1], 0.0f);
    }
    EXPECT_EQ(r->m[0][2], 0.0f);
    EXPECT_EQ(r->m[1][2], 1.0f);
    EXPECT_EQ(r->m[2][2], 0.0f);
    const RenderVec zero = {0, 0, 0};
    // A zero vector has no length to divide by, so the 3x3 part must come out as zeros and not as
    // NaN.
    r = math_MatFromDirection(&zero);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(r->m[i][j], 0.0f);
    // A general direction gives an orthonormal basis whose third column is the direction.
    const RenderVec d = {3, 4, 12};
    // The length is sqrt(9 + 16 + 144) = 13. The vector is perpendicular to the first two columns
    // and parallel to the third, so it transforms to (0, 0, 13).
    r = math_MatFromDirection(&d);
    float out[4];
    math_MatTransformVec4(r, &d, out);
    EXPECT_NEAR(out[0], 0, 1e-5);
    EXPECT_NEAR(out[1], 0, 1e-5);
    EXPECT_NEAR(out[2], 13, 1e-5);
}

TEST_F(RenderMath, TransformToFixKeepsUnits) {
    RenderMatrix t;
    math_MatTranslate(&t, 1.0f, -2.0f, 0.5f);
    const int32_t v[3] = {65536, 0, -65536};
    int32_t out[3];
    // No axes are swapped or negated here: (1, 0, -1) plus (1, -2, 0.5) gives (2, -2, -0.5), and
    // -0.5 is the word -32768.
    math_TransformToFix(&t, v, out);
    EXPECT_EQ(out[0], 2 * 65536);
    EXPECT_EQ(out[1], -2 * 65536);
    EXPECT_EQ(out[2], -32768);
}

TEST_F(RenderMath, RowsAndCopies) {
    RenderMatrix r;
    // An entry's value is row * 4 + column, so it tells where it was read from. Rows count from
    // zero: row 1 starts at 4, row 2 at 8 and the translation at 12.
    for (int i = 0; i < 16; ++i) r.m[i / 4][i % 4] = float(i);
    RenderVec a, b, t, c;
    math_MatGetRow1(&r, &a);
    math_MatGetRow2(&r, &b);
    math_MatGetTranslation(&r, &t);
    math_VecCopy(&t, &c);
    EXPECT_EQ(a.x, 4.0f);
    EXPECT_EQ(b.z, 10.0f);
    EXPECT_EQ(t.x, 12.0f);
    EXPECT_EQ(c.z, 14.0f);
}

TEST_F(RenderMath, QuatSlerp) {
    const Quat q0 = {0.0f, 0.6f, 0.0f, 0.8f};
    // A quaternion and its negative are the same rotation. The slerp must notice this and stay at
    // q0 for each t, even at t = 1, where it returns q0 and not neg.
    const Quat neg = {-0.0f, -0.6f, -0.0f, -0.8f};
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        Quat out;
        math_QuatSlerp(&q0, &neg, t, &out);
        EXPECT_NEAR(out.y, 0.6f, 1e-6);
        EXPECT_NEAR(out.w, 0.8f, 1e-6);
        // Equal inputs have an angle of zero between them, where dividing by its sine would give
        // NaN, and a NaN fails these comparisons.
        math_QuatSlerp(&q0, &q0, t, &out);
        EXPECT_NEAR(out.y, 0.6f, 1e-6);
        EXPECT_NEAR(out.w, 0.8f, 1e-6);
    }
    // Halfway between no turn and a half turn about y is a quarter turn.
    const Quat a = {0, 0, 0, 1}, b = {0, 1, 0, 0};
    Quat half = a;
    math_QuatSlerp(&half, &b, 0.5f, &half);  // out may be q0
    EXPECT_NEAR(half.y, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(half.w, std::sqrt(0.5f), 1e-6);
}

TEST_F(RenderMath, Matrix3ToQuat) {
    const struct {
        Matrix3 m;
        Quat q;
    } cases[] = {
        {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0, 1}},
        {{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {1, 0, 0, 0}},
        {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 1, 0, 0}},
        {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0, 1, 0}},
    };
    // The last three cases are half turns about x, y and z. Their trace is -1, which makes w zero,
    // so the conversion cannot divide by w and has to start from the largest of the other
    // components.
    for (const auto& c : cases) {
        Quat q;
        math_Matrix3ToQuat(&c.m, &q);
        EXPECT_FLOAT_EQ(q.x, c.q.x);
        EXPECT_FLOAT_EQ(q.y, c.q.y);
        EXPECT_FLOAT_EQ(q.z, c.q.z);
        EXPECT_FLOAT_EQ(q.w, c.q.w);
    }
    EXPECT_EQ(Quat().w, 0.0f);
}

TEST_F(RenderMath, QuatMatrixRoundTrip) {
    std::mt19937 rng(2);
    std::normal_distribution<float> n;
    for (int i = 0; i < 1000; ++i) {
        // Four normal draws scaled to unit length give rotations spread evenly over all
        // directions.
        Quat q = {n(rng), n(rng), n(rng), n(rng)};
        const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        q = {q.x / len, q.y / len, q.z / len, q.w / len};
        Matrix3 m;
        math_QuatToMatrix3(&q, &m);
        Quat back;
        math_Matrix3ToQuat(&m, &back);
        // The conversion may return either of the two quaternions for a rotation. A negative dot
        // product with q means it chose the opposite one, so the signs are flipped before
        // comparing.
        const float sign = back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z < 0 ? -1.0f : 1.0f;
        ASSERT_NEAR(back.x * sign, q.x, 1e-4);
        ASSERT_NEAR(back.y * sign, q.y, 1e-4);
        ASSERT_NEAR(back.z * sign, q.z, 1e-4);
        ASSERT_NEAR(back.w * sign, q.w, 1e-4);
    }
}

TEST_F(RenderMath, EulerRoundTrip) {
    Matrix3 m;
    math_Matrix3FromEuler(&m, 10, 20, 30);
    float a1, a2, a3;
    math_Matrix3ToEuler(&m, &a1, &a2, &a3);
    EXPECT_NEAR(a1, 10, 1e-4);
    EXPECT_NEAR(a2, 20, 1e-4);
    EXPECT_NEAR(a3, 30, 1e-4);
    float only;
    // Null outputs are skipped, so a caller can ask for a single angle.
    math_Matrix3ToEuler(&m, &only, nullptr, nullptr);
    EXPECT_NEAR(only, 10, 1e-4);
    math_Matrix3ToEuler(&m, nullptr, nullptr, &only);
    EXPECT_NEAR(only, 30, 1e-4);
}

TEST_F(RenderMath, Matrix3Operations) {
    Matrix3 a, b, ab, t;
    math_Matrix3FromEuler(&a, 10, 20, 30);
    math_Matrix3FromEuler(&b, -40, 5, 60);
    math_Matrix3Multiply(&a, &b, &ab);
    // A rotation times its transpose is the identity.
    math_Matrix3Transpose(&ab, &t);
    Matrix3 id;
    math_Matrix3Multiply(&ab, &t, &id);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(id.m[i][j], i == j ? 1.0f : 0.0f, 1e-6);
    // With one matrix as input and output, writing an entry before its mirror entry is read would
    // lose a value.
    Matrix3 inPlace = ab;
    math_Matrix3Transpose(&inPlace, &inPlace);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(inPlace.m[i][j], t.m[i][j]);
    RenderMatrix r;
    math_Matrix3ToRender(&ab, &r);
    for (int i = 0; i < 3; ++i) {
        // Matrix3 keeps its rotation transposed relative to RenderMatrix, so the indices swap. The
        // added row and column are 0, 0, 0, 1.
        for (int j = 0; j < 3; ++j) EXPECT_EQ(r.m[i][j], ab.m[j][i]);
        EXPECT_EQ(r.m[i][3], 0.0f);
        EXPECT_EQ(r.m[3][i], 0.0f);
    }
    EXPECT_EQ(r.m[3][3], 1.0f);
}

}  // namespace
