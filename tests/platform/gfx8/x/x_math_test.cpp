/*
 * Checks the matrix, vector and quaternion helpers against values worked out by hand and against
 * identities such as a matrix times its inverse. Vectors are rows multiplied from the left, so
 * translation sits in the last row and the leftmost matrix of a product acts first. The helpers
 * write through their first argument and return it, which lets the tests nest one call in another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "platform/gfx8/x/gfx8x.h"

namespace {

using gfx8::Matrix;
using gfx8::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;

void ExpectVec(const Vector3& v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// A tolerance of 0 asks for equal elements, which the singular matrix test uses to show that
// nothing was written.
void ExpectMatrixNear(const Matrix& a, const Matrix& b, float tol) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tol) << "[" << i << "][" << j << "]";
}

TEST(Gfx8xMath, PerspectiveFovLhMapsTheDepthRangeToZeroToOne) {
    Matrix p;
    ASSERT_EQ(gfx8::gfx8x_MatrixPerspectiveFovLH(&p, kPi / 2, 1.0f, 0.5f, 1000.0f), &p);
    EXPECT_NEAR(p.m[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6f);
    // With near n = 0.5 and far f = 1000, this is f / (f - n) = 1000 / 999.5, and the element
    // below is -n times that. A point at z = 0.5 then gets depth 0.
    EXPECT_NEAR(p.m[2][2], 1.0005003f, 1e-6f);
    EXPECT_NEAR(p.m[3][2], -0.5002501f, 1e-6f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);

    // TransformCoord divides by w = z: near and far land on 0 and 1, and
    // a point at 45 degrees on the edge of the view.
    Vector3 out;
    const Vector3 nearPoint{0, 0, 0.5f}, farPoint{0, 0, 1000.0f}, edge{2.0f, -2.0f, 2.0f};
    ExpectVec(*gfx8::gfx8x_Vec3TransformCoord(&out, &nearPoint, &p), 0, 0, 0);
    ExpectVec(*gfx8::gfx8x_Vec3TransformCoord(&out, &farPoint, &p), 0, 0, 1);
    gfx8::gfx8x_Vec3TransformCoord(&out, &edge, &p);
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    EXPECT_NEAR(out.y, -1.0f, 1e-5f);

    // The aspect narrows x only.
    gfx8::gfx8x_MatrixPerspectiveFovLH(&p, kPi / 2, 2.0f, 0.5f, 1000.0f);
    EXPECT_NEAR(p.m[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1.0f, 1e-6f);
}

TEST(Gfx8xMath, LookAtLhPutsTheEyeAtTheOriginLookingDownZ) {
    struct Case {
        Vector3 eye, at, up;
    };
    // The second eye looks along no axis, and the third has an up vector tilted towards x, so the
    // view must roll as well.
    const Case cases[] = {
        {{0, 0, -5}, {0, 0, 0}, {0, 1, 0}},
        {{3, 4, 5}, {-1, 2, 0.5f}, {0, 1, 0}},
        {{10, -2, 7}, {10, -2, 20}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        Matrix v;
        gfx8::gfx8x_MatrixLookAtLH(&v, &c.eye, &c.at, &c.up);
        const Vector3 d{c.at.x - c.eye.x, c.at.y - c.eye.y, c.at.z - c.eye.z};
        const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        Vector3 out;
        ExpectVec(*gfx8::gfx8x_Vec3TransformCoord(&out, &c.eye, &v), 0, 0, 0, 1e-4f);
        ExpectVec(*gfx8::gfx8x_Vec3TransformCoord(&out, &c.at, &v), 0, 0, dist, 1e-4f);
        // Up stays up: it has no x in view space and a positive y.
        gfx8::gfx8x_Vec3TransformNormal(&out, &c.up, &v);
        EXPECT_NEAR(out.x, 0.0f, 1e-5f);
        EXPECT_GT(out.y, 0.0f);
        // The rotation part is orthonormal: V x V^T = I.
        Matrix r = v, rt, prod, id;
        // Clears the translation row, because only the rotation part is its own inverse when
        // transposed.
        r.m[3][0] = r.m[3][1] = r.m[3][2] = 0;
        gfx8::gfx8x_MatrixTranspose(&rt, &r);
        gfx8::gfx8x_MatrixMultiply(&prod, &r, &rt);
        ExpectMatrixNear(prod, *gfx8::gfx8x_MatrixIdentity(&id), 1e-5f);
    }
}

TEST(Gfx8xMath, InverseTimesTheMatrixIsTheIdentityOverRandomAffineMatrices) {
    std::mt19937 rng(17);
    // Scales stay at 0.25 or more, so the matrices can be inverted.
    std::uniform_real_distribution<float> angle(-kPi, kPi), scale(0.25f, 4.0f), offset(-100.0f, 100.0f);
    Matrix id;
    gfx8::gfx8x_MatrixIdentity(&id);
    for (int i = 0; i < 200; ++i) {
        Matrix m, s, t;
        gfx8::gfx8x_MatrixRotationYawPitchRoll(&m, angle(rng), angle(rng), angle(rng));
        s = id;
        s.m[0][0] = scale(rng);
        s.m[1][1] = scale(rng);
        s.m[2][2] = scale(rng);
        // Scale, then rotation, then translation. The output is also an operand here and below, so
        // the multiply must read its inputs before overwriting them.
        gfx8::gfx8x_MatrixMultiply(&m, &s, &m);
        gfx8::gfx8x_MatrixTranslation(&t, offset(rng), offset(rng), offset(rng));
        gfx8::gfx8x_MatrixMultiply(&m, &m, &t);
        Matrix inv, prod;
        float det = 0;
        ASSERT_EQ(gfx8::gfx8x_MatrixInverse(&inv, &det, &m), &inv);
        // Rotation and translation have determinant 1, which leaves the product of the three
        // scales. The tolerance is relative, as that product ranges from about 0.016 to 64.
        EXPECT_NEAR(det, s.m[0][0] * s.m[1][1] * s.m[2][2], 1e-3f * std::fabs(det));
        ExpectMatrixNear(*gfx8::gfx8x_MatrixMultiply(&prod, &inv, &m), id, 1e-4f);
        ExpectMatrixNear(*gfx8::gfx8x_MatrixMultiply(&prod, &m, &inv), id, 1e-4f);
        ASSERT_EQ(gfx8::gfx8x_MatrixInverse(&inv, nullptr, &m), &inv);  // determinant is optional
    }
}

TEST(Gfx8xMath, InverseOfASingularMatrixIsNullAndLeavesTheOutputAlone) {
    Matrix m;
    gfx8::gfx8x_MatrixIdentity(&m);
    m.m[2][2] = 0;  // flattens z
    Matrix out;
    gfx8::gfx8x_MatrixTranslation(&out, 1, 2, 3);
    const Matrix before = out;
    // Starts at a value that is not 0, so the call has to write the 0 itself.
    float det = 5;
    EXPECT_EQ(gfx8::gfx8x_MatrixInverse(&out, &det, &m), nullptr);
    EXPECT_EQ(det, 0.0f);
    ExpectMatrixNear(out, before, 0);
    EXPECT_EQ(gfx8::gfx8x_MatrixInverse(&out, nullptr, &m), nullptr);
}

TEST(Gfx8xMath, RotationsTurnTheAxesTheLeftHandedWay) {
    struct Case {
        Matrix* (*rotate)(Matrix*, float);
        Vector3 in, out;
        gfx8::Quaternion q;  // the same quarter turn
    };
    // A quarter turn's quaternion holds the sine and cosine of half the angle, 45 degrees, and
    // both are sqrt(0.5). The axis takes the sine, w the cosine.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {gfx8::gfx8x_MatrixRotationX, {0, 1, 0}, {0, 0, 1}, {h, 0, 0, h}},
        {gfx8::gfx8x_MatrixRotationY, {0, 0, 1}, {1, 0, 0}, {0, h, 0, h}},
        {gfx8::gfx8x_MatrixRotationZ, {1, 0, 0}, {0, 1, 0}, {0, 0, h, h}},
    };
    for (const Case& c : cases) {
        Matrix m, fromQ;
        Vector3 out;
        c.rotate(&m, kPi / 2);
        ExpectVec(*gfx8::gfx8x_Vec3TransformNormal(&out, &c.in, &m), c.out.x, c.out.y, c.out.z);
        ExpectMatrixNear(*gfx8::gfx8x_MatrixRotationQuaternion(&fromQ, &c.q), m, 1e-6f);
    }
}

TEST(Gfx8xMath, YawPitchRollIsRollThenPitchThenYaw) {
    Matrix z, x, y, expected, m;
    gfx8::gfx8x_MatrixRotationZ(&z, 0.3f);
    gfx8::gfx8x_MatrixRotationX(&x, -1.1f);
    gfx8::gfx8x_MatrixRotationY(&y, 2.0f);
    gfx8::gfx8x_MatrixMultiply(&expected, &z, &x);
    gfx8::gfx8x_MatrixMultiply(&expected, &expected, &y);
    // The arguments come as yaw, pitch, roll, the reverse of the order in which they act. Three
    // different angles make a swapped pair show up.
    ExpectMatrixNear(*gfx8::gfx8x_MatrixRotationYawPitchRoll(&m, 2.0f, -1.1f, 0.3f), expected, 1e-6f);
}

TEST(Gfx8xMath, NormalizeAndProject) {
    Vector3 out;
    const Vector3 v{3, 0, -4}, zero{0, 0, 0};
    ExpectVec(*gfx8::gfx8x_Vec3Normalize(&out, &v), 0.6f, 0, -0.8f);
    ExpectVec(*gfx8::gfx8x_Vec3Normalize(&out, &zero), 0, 0, 0);

    // World moves the point, view is the identity (null), the projection
    // sees it: the centre of the view lands in the viewport's centre, the
    // top edge on its top row, depth in the viewport's range.
    Matrix proj, world;
    gfx8::gfx8x_MatrixPerspectiveFovLH(&proj, kPi / 2, 1.0f, 1.0f, 11.0f);
    gfx8::gfx8x_MatrixTranslation(&world, 0, 0, 10);
    const gfx8::Viewport vp{100, 50, 200, 100, 0.25f, 0.75f};
    // World moves both points to z = 11, the far plane, so depth is 1 and maps to 0.75. The centre
    // lands at 100 + 200 / 2 and 50 + 100 / 2. For the top point y / w is 11 / 11 = 1, which is
    // the viewport's first row, 50.
    const Vector3 centre{0, 0, 1}, top{0, 11, 1};
    gfx8::gfx8x_Vec3Project(&out, &centre, &vp, &proj, nullptr, &world);
    EXPECT_NEAR(out.x, 200.0f, 1e-3f);
    EXPECT_NEAR(out.y, 100.0f, 1e-3f);
    EXPECT_NEAR(out.z, 0.75f, 1e-5f);
    gfx8::gfx8x_Vec3Project(&out, &top, &vp, &proj, nullptr, &world);
    EXPECT_NEAR(out.y, 50.0f, 1e-3f);
}

}  // namespace
