// Float render math. Integer-to-float conversions are formed exactly in
// double and rounded to float once; float-to-integer conversions truncate
// toward zero and saturate.
#include "runtime/math_render.h"

#include <cmath>
#include <cstring>

namespace {

// Positions carry 16 fractional bits and rotation entries 22, so 65536 and 4194304 stand for 1.0.
// A 32-bit value times either power of two stays exact in double.
constexpr double kK16 = 1.52587890625e-05;       // 2^-16
constexpr double kK22 = 2.384185791015625e-07;   // 2^-22
constexpr double kRadToDeg = 57.29577951308232;  // 180 / pi
constexpr double kDegToRad = 0.017453292519943295;

// Process lifetime: the result matrices that the non-reentrant operations return.
struct {
    RenderMatrix product, inverse, reflection, direction;
} g_results;

// Takes 64 bits so that callers can negate INT32_MIN or pass an unsigned scale without overflow;
// the cast to float is the one step that rounds.
inline float fixToFloat(int64_t v, double k) { return static_cast<float>(static_cast<double>(v) * k); }

inline int32_t floatToFix(float f, double k) { return math_TruncToInt(static_cast<double>(f) * k); }

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// Rotations of the pose in render axes, in the order roll, pitch, yaw,
// multiplied onto acc; zero angles are skipped.
void rotateByPose(RenderMatrix* acc, RenderMatrix* scratch, const FixPose* pose) {
    // The index doubles as the axis number of math_MatAxisRotationFix: 0 turns about render z, 1
    // about x, 2 about y. Reordering the angles would change their axes too.
    const BinAngle angles[3] = {pose->roll, pose->pitch, pose->yaw};
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] == 0) continue;
        int32_t s, c;
        math_SinCos(angles[axis], &s, &c);
        math_MatAxisRotationFix(scratch, axis, c, -s);
        *acc = *math_MatMultiply(acc, scratch);
    }
}

// Steps 2 to 4 of the pose builders: rotations, then the translation to the
// pose's render position; the result goes to out and stays in the static product.
const RenderMatrix* finishPose(RenderMatrix* acc, RenderMatrix* out, const FixPose* pose) {
    // out is scratch space for the rotations and then holds the translation, so it must not be the
    // same matrix as acc.
    rotateByPose(acc, out, pose);
    math_MatTranslate(out, fixToFloat(-static_cast<int64_t>(pose->pos.y), kK16),
                      fixToFloat(pose->pos.z, kK16), fixToFloat(pose->pos.x, kK16));
    const RenderMatrix* product = math_MatMultiply(acc, out);
    *out = *product;
    return product;
}

}  // namespace

// World (65536, 131072, -32768) becomes render (-2, -0.5, 1). y is widened before its sign
// changes, so INT32_MIN gives 32768.0.
void math_FixVecToRender(RenderVec* out, const FixVec* v) {
    const RenderVec r = {fixToFloat(-static_cast<int64_t>(v->y), kK16), fixToFloat(v->z, kK16),
                         fixToFloat(v->x, kK16)};
    *out = r;
}

void math_RenderVecToFix(FixVec* out, const RenderVec* r) {
    const FixVec v = {floatToFix(r->z, 65536.0), floatToFix(r->x, -65536.0), floatToFix(r->y, 65536.0)};
    *out = v;
}

// Changes axes and transposes at once, since the fixed matrix has its translation in column 3 and
// the render matrix in row 3. Render axes 0, 1, 2 are world axes 1, 2, 0, with the first negated.
// An entry changes sign when exactly one of its axes is render x: R[0][0] is m[1][1], as two signs
// cancel, while R[0][1] is -m[2][1].
void math_FixMatrixToRender(RenderMatrix* out, const FixMatrix* fix) {
    const auto& m = fix->m;
    auto neg = [](int32_t v) { return -static_cast<int64_t>(v); };
    RenderMatrix r = {{
        {fixToFloat(m[1][1], kK22), fixToFloat(neg(m[2][1]), kK22), fixToFloat(neg(m[0][1]), kK22), 0.0f},
        {fixToFloat(neg(m[1][2]), kK22), fixToFloat(m[2][2], kK22), fixToFloat(m[0][2], kK22), 0.0f},
        {fixToFloat(neg(m[1][0]), kK22), fixToFloat(m[2][0], kK22), fixToFloat(m[0][0], kK22), 0.0f},
        {fixToFloat(neg(m[1][3]), kK16), fixToFloat(m[2][3], kK16), fixToFloat(m[0][3], kK16), 1.0f},
    }};
    *out = r;
}

// The same mapping backwards, with the signs carried by the factors. Column 3 of the render matrix
// is not read, and the fourth fixed row is written as zeros. Rotation entries of magnitude 512 or
// more don't fit 22 fractional bits and saturate.
void math_RenderMatrixToFix(FixMatrix* out, const RenderMatrix* rm) {
    const auto& R = rm->m;
    const double r22 = 4194304.0, r16 = 65536.0;
    FixMatrix f = {{
        {floatToFix(R[2][2], r22), floatToFix(R[0][2], -r22), floatToFix(R[1][2], r22),
         floatToFix(R[3][2], r16)},
        {floatToFix(R[2][0], -r22), floatToFix(R[0][0], r22), floatToFix(R[1][0], -r22),
         floatToFix(R[3][0], -r16)},
        {floatToFix(R[2][1], r22), floatToFix(R[0][1], -r22), floatToFix(R[1][1], r22),
         floatToFix(R[3][1], r16)},
        {0, 0, 0, 0},
    }};
    *out = f;
}

void math_MatIdentity(RenderMatrix* r) {
    std::memset(r->m, 0, sizeof r->m);
    r->m[0][0] = r->m[1][1] = r->m[2][2] = r->m[3][3] = 1.0f;
}

void math_MatTranslate(RenderMatrix* r, float x, float y, float z) {
    math_MatIdentity(r);
    r->m[3][0] = x;
    r->m[3][1] = y;
    r->m[3][2] = z;
}

// The angle is in radians. Row r is the image of axis r, so a quarter turn takes +y to about +z.
void math_MatRotateX(RenderMatrix* r, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    math_MatIdentity(r);
    r->m[1][1] = c, r->m[1][2] = s, r->m[2][1] = -s, r->m[2][2] = c;
}

void math_MatRotateY(RenderMatrix* r, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    math_MatIdentity(r);
    r->m[0][0] = c, r->m[0][2] = -s, r->m[2][0] = s, r->m[2][2] = c;
}

void math_MatRotateZ(RenderMatrix* r, float angle) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    math_MatIdentity(r);
    r->m[0][0] = c, r->m[0][1] = s, r->m[1][0] = -s, r->m[1][1] = c;
}

// The cosine and sine have 22 fractional bits and are used as given, so the pair must lie on the
// unit circle or the matrix also scales. Another axis number leaves the identity.
void math_MatAxisRotationFix(RenderMatrix* r, int32_t axis, int32_t cosine, int32_t sine) {
    const float c = fixToFloat(cosine, kK22), s = fixToFloat(sine, kK22);
    math_MatIdentity(r);
    auto& m = r->m;
    if (axis == 0) {
        m[0][0] = c, m[0][1] = s, m[1][0] = -s, m[1][1] = c;
    } else if (axis == 1) {
        m[1][1] = c, m[1][2] = s, m[2][1] = -s, m[2][2] = c;
    } else if (axis == 2) {
        m[0][0] = c, m[0][2] = -s, m[2][0] = s, m[2][2] = c;
    }
}

void math_ResetRender() { g_results = {}; }

// Applies a first, then b. Column 3 of both inputs is not read and counts as 0, 0, 0, 1, so
// projections don't survive this. If a moves x by 1 and b scales by 2 and moves x by 5, row 3 gets
// 1 * 2 + 5 = 7.
const RenderMatrix* math_MatMultiply(const RenderMatrix* a, const RenderMatrix* b) {
    const auto& A = a->m;
    const auto& B = b->m;
    RenderMatrix p;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            p.m[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
            if (i == 3) p.m[i][j] += B[3][j];
        }
        p.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    // Stored once the whole product is formed in p, so a or b may itself be the static product.
    g_results.product = p;
    return &g_results.product;
}

// Inverts the 3x3 part by cofactors over the determinant and ignores column 3. That part must be
// invertible: det is not tested, and a zero makes the reciprocal infinite.
const RenderMatrix* math_MatInverse(const RenderMatrix* mat) {
    const auto& m = mat->m;
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[2][0] * m[1][2]) +
                      m[0][2] * (m[2][1] * m[1][0] - m[2][0] * m[1][1]);
    const float f = 1.0f / det;
    RenderMatrix r;
    auto& I = r.m;
    I[0][0] = (m[1][1] * m[2][2] - m[2][1] * m[1][2]) * f;
    I[0][1] = -(m[0][1] * m[2][2] - m[2][1] * m[0][2]) * f;
    I[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * f;
    I[1][0] = -(m[1][0] * m[2][2] - m[2][0] * m[1][2]) * f;
    I[1][1] = (m[0][0] * m[2][2] - m[2][0] * m[0][2]) * f;
    I[1][2] = -(m[0][0] * m[1][2] - m[1][0] * m[0][2]) * f;
    I[2][0] = (m[2][1] * m[1][0] - m[2][0] * m[1][1]) * f;
    I[2][1] = -(m[2][1] * m[0][0] - m[2][0] * m[0][1]) * f;
    I[2][2] = (m[1][1] * m[0][0] - m[1][0] * m[0][1]) * f;
    // The new translation is the negated old one sent through the inverted 3x3 part, so those nine
    // entries must be ready. A scale of 2 with x moved by 6 gives 0.5 and -3.
    for (int j = 0; j < 3; ++j) {
        I[3][j] = -(m[3][0] * I[0][j] + m[3][1] * I[1][j] + m[3][2] * I[2][j]);
        I[j][3] = 0.0f;
    }
    I[3][3] = 1.0f;
    g_results.inverse = r;
    return &g_results.inverse;
}

// Mirrors in the plane through point. The normal must have unit length, but its sign makes no
// difference, since d changes sign with n. For point (0, 3, 0) and normal (0, 1, 0), d is -3, the
// y entry -1 and the y shift 6, so y = 5 goes to 1.
const RenderMatrix* math_MatReflect(const RenderVec* point, const RenderVec* normal) {
    const float n[3] = {normal->x, normal->y, normal->z};
    const float d = -(point->x * n[0] + point->y * n[1] + point->z * n[2]);
    RenderMatrix& F = g_results.reflection;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) F.m[i][j] = (i == j ? 1.0f : 0.0f) - 2.0f * n[i] * n[j];
        F.m[i][3] = 0.0f;
        F.m[3][i] = -2.0f * d * n[i];
    }
    F.m[3][3] = 1.0f;
    return &F;
}

// Builds a rotation that turns d onto +z. The unit direction n, the horizontal side u = (0, 1, 0)
// x n and w = n x u become the columns, so new coordinates are dot products with u, w and n. For
// (2, 0, 0), u is (0, 0, -1), w is (0, 1, 0), and d lands on (0, 0, 2).
const RenderMatrix* math_MatFromDirection(const RenderVec* d) {
    RenderVec n = {0.0f, 0.0f, 0.0f}, u = {0.0f, 0.0f, 0.0f}, w = {0.0f, 0.0f, 0.0f};
    const float dl = length3(d->x, d->y, d->z);
    if (dl != 0.0f) n = {d->x / dl, d->y / dl, d->z / dl};
    const float hl = std::sqrt(n.x * n.x + n.z * n.z);
    // A direction straight up or down has no horizontal part to derive a side from, so u and w
    // stay zero columns; a zero direction leaves n zero as well.
    if (hl != 0.0f) u = {n.z / hl, 0.0f, -n.x / hl};
    const RenderVec c = {n.y * u.z - u.y * n.z, n.z * u.x - u.z * n.x, n.x * u.y - n.y * u.x};
    const float cl = length3(c.x, c.y, c.z);
    if (cl != 0.0f) w = {c.x / cl, c.y / cl, c.z / cl};
    RenderMatrix r = {{
        {u.x, w.x, n.x, 0.0f},
        {u.y, w.y, n.y, 0.0f},
        {u.z, w.z, n.z, 0.0f},
        {0.0f, 0.0f, 0.0f, 1.0f},
    }};
    g_results.direction = r;
    return &g_results.direction;
}

// out gets a lasting copy; the returned pointer is math_MatMultiply's static result and changes
// with the next multiplication.
const RenderMatrix* math_RenderMatrixFromAngles(RenderMatrix* out, const FixPose* pose) {
    RenderMatrix acc;
    math_MatIdentity(&acc);
    return finishPose(&acc, out, pose);
}

// scale has 16 fractional bits. It comes first in the chain, so it does not affect the pose's
// translation.
void math_RenderMatrixFromAngles2(RenderMatrix* out, const FixPose* pose, uint32_t scale) {
    RenderMatrix acc;
    math_MatIdentity(&acc);
    const float k = fixToFloat(scale, kK16);
    acc.m[0][0] = acc.m[1][1] = acc.m[2][2] = k;
    finishPose(&acc, out, pose);
}

// Starts from the negated render position, so the pivot moves to the origin, the rotations act
// there and finishPose moves it back. The pose's own position stays fixed, up to rounding.
void math_RenderMatrixRotateAbout(RenderMatrix* out, const FixPose* pose) {
    RenderMatrix acc;
    math_MatTranslate(&acc, fixToFloat(pose->pos.y, kK16),
                      fixToFloat(-static_cast<int64_t>(pose->pos.z), kK16),
                      fixToFloat(-static_cast<int64_t>(pose->pos.x), kK16));
    finishPose(&acc, out, pose);
}

// v and out keep render axis order with 16 fractional bits, so the translation is scaled to match:
// 65536 moved by 1.5 gives 65536 + 98304 = 163840. Results wait in r, so out may be v.
void math_TransformToFix(const RenderMatrix* rm, const int32_t v[3], int32_t out[3]) {
    const auto& R = rm->m;
    int32_t r[3];
    for (int j = 0; j < 3; ++j) {
        const double s = v[0] * static_cast<double>(R[0][j]) + v[1] * static_cast<double>(R[1][j]) +
                         v[2] * static_cast<double>(R[2][j]) + static_cast<double>(R[3][j]) * 65536.0;
        r[j] = math_TruncToInt(s);
    }
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

// Reads column 3 too, unlike math_MatMultiply, and does not divide by out[3].
void math_MatTransformVec4(const RenderMatrix* rm, const RenderVec* v, float out[4]) {
    const auto& R = rm->m;
    const float x = v->x, y = v->y, z = v->z;
    for (int j = 0; j < 4; ++j) out[j] = x * R[0][j] + y * R[1][j] + z * R[2][j] + R[3][j];
}

void math_MatGetRow1(const RenderMatrix* r, RenderVec* out) { *out = {r->m[1][0], r->m[1][1], r->m[1][2]}; }
void math_MatGetRow2(const RenderMatrix* r, RenderVec* out) { *out = {r->m[2][0], r->m[2][1], r->m[2][2]}; }
void math_MatGetTranslation(const RenderMatrix* r, RenderVec* out) {
    *out = {r->m[3][0], r->m[3][1], r->m[3][2]};
}
void math_VecCopy(const RenderVec* source, RenderVec* destination) { *destination = *source; }

// q must have unit length. With z = w = 0.7071, zz and wz come to 1, so row 0 is (0, 1, 0) and +x
// turns to +y.
void math_QuatToMatrix3(const Quat* q, Matrix3* out) {
    const float x2 = q->x + q->x, y2 = q->y + q->y, z2 = q->z + q->z;
    const float xx = q->x * x2, xy = q->x * y2, xz = q->x * z2;
    const float yy = q->y * y2, yz = q->y * z2, zz = q->z * z2;
    const float wx = q->w * x2, wy = q->w * y2, wz = q->w * z2;
    Matrix3 m = {{
        {1.0f - (yy + zz), xy + wz, xz - wy},
        {xy - wz, 1.0f - (xx + zz), yz + wx},
        {xz + wy, yz - wx, 1.0f - (xx + yy)},
    }};
    *out = m;
}

void math_Matrix3ToQuat(const Matrix3* mat, Quat* out) {
    const auto& m = mat->m;
    const float t = m[1][1] + m[0][0] + m[2][2];
    Quat q;
    // For a rotation the trace is 4w^2 - 1, so s is 2w and f is 1 / 4w, while the differences of
    // mirrored entries are 4wx, 4wy and 4wz. A trace of 1 gives w = 0.7071.
    if (t > 0.0f) {
        const float s = std::sqrt(t + 1.0f);
        q.w = s * 0.5f;
        const float f = 0.5f / s;
        q.x = (m[1][2] - m[2][1]) * f;
        q.y = (m[2][0] - m[0][2]) * f;
        q.z = (m[0][1] - m[1][0]) * f;
        *out = q;
        return;
    }
    // With w small, the largest diagonal entry selects the largest of x, y and z, which keeps the
    // divisor s away from zero. A half turn about x has diagonal (1, -1, -1), so i is 0, s is 2
    // and x is 1.
    int i;
    if (m[0][0] > m[1][1])
        i = m[2][2] > m[0][0] ? 2 : 0;
    else
        i = m[2][2] > m[1][1] ? 2 : 1;
    if (i == 0) {
        const float s = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f);
        q.x = s * 0.5f;
        const float f = 0.5f / s;
        q.y = (m[1][0] + m[0][1]) * f;
        q.z = (m[2][0] + m[0][2]) * f;
        q.w = (m[1][2] - m[2][1]) * f;
    } else if (i == 1) {
        const float s = std::sqrt(m[1][1] - m[2][2] - m[0][0] + 1.0f);
        q.y = s * 0.5f;
        const float f = 0.5f / s;
        q.z = (m[2][1] + m[1][2]) * f;
        q.x = (m[1][0] + m[0][1]) * f;
        q.w = (m[2][0] - m[0][2]) * f;
    } else {
        const float s = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f);
        q.z = s * 0.5f;
        const float f = 0.5f / s;
        q.x = (m[2][0] + m[0][2]) * f;
        q.y = (m[2][1] + m[1][2]) * f;
        q.w = (m[0][1] - m[1][0]) * f;
    }
    *out = q;
}

void math_QuatSlerp(const Quat* q0, const Quat* q1, float t, Quat* out) {
    float cosom = q1->w * q0->w + q1->z * q0->z + q0->y * q1->y + q0->x * q1->x;
    Quat b = *q1;
    // q and -q are the same rotation; negating one when the dot product is negative takes the
    // shorter way round.
    if (cosom < 0.0f) {
        cosom = -cosom;
        b = {-q1->x, -q1->y, -q1->z, -q1->w};
    }
    float s0, s1;
    // Near parallel, sinom approaches zero and the division loses its accuracy, so the weights
    // turn linear. This also keeps a cosom rounded above 1 away from acos. At a right angle with t
    // = 0.5 both weights are 0.7071.
    if (1.0f - cosom > 0.01f) {
        const float omega = static_cast<float>(std::acos(static_cast<double>(cosom)));
        const float sinom = static_cast<float>(std::sin(static_cast<double>(omega)));
        s0 = static_cast<float>(std::sin(static_cast<double>((1.0f - t) * omega))) / sinom;
        s1 = static_cast<float>(std::sin(static_cast<double>(omega * t))) / sinom;
    } else {
        s0 = 1.0f - t;
        s1 = t;
    }
    const Quat a = *q0;
    *out = {s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w};
}

// Writes into out while still reading the inputs, so out must be neither a nor b.
void math_Matrix3Multiply(const Matrix3* a, const Matrix3* b, Matrix3* out) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j];
}

void math_Matrix3Transpose(const Matrix3* m, Matrix3* out) {
    const Matrix3 t = *m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out->m[i][j] = t.m[j][i];
}

// Copies transposed, so a rotation arrives in the render matrix as its inverse.
void math_Matrix3ToRender(const Matrix3* m, RenderMatrix* out) {
    math_MatIdentity(out);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out->m[i][j] = m->m[j][i];
}

// Angles are in degrees. Turning columns multiplies on the right, so a row vector meets a3 first,
// then a2, then a1; math_Matrix3ToEuler depends on that order. With a1 = 90 alone, row 2 becomes
// (1, 0, 0).
void math_Matrix3FromEuler(Matrix3* out, float a1, float a2, float a3) {
    Matrix3 m = {{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    auto rotateColumns = [&m](int i, int j, double theta) {
        const float c = static_cast<float>(std::cos(theta));
        const float s = static_cast<float>(std::sin(theta));
        for (int r = 0; r < 3; ++r) {
            const float mi = m.m[r][i], mj = m.m[r][j];
            m.m[r][i] = mi * c - mj * s;
            m.m[r][j] = mi * s + mj * c;
        }
    };
    rotateColumns(0, 1, -static_cast<double>(a3) * kDegToRad);
    rotateColumns(1, 2, -static_cast<double>(a2) * kDegToRad);
    rotateColumns(0, 2, -static_cast<double>(a1) * kDegToRad);
    *out = m;
}

// Undoes math_Matrix3FromEuler from the last angle back. Row 2 is (cos a2 sin a1, sin a2, cos a2
// cos a1), which yields a1, then a2 within -90 to 90. With a1 undone, p is sin a3 and m[1][1] * c2
// - q * s2 is cos a3. Near a2 = 90 or -90 the other two angles can't be told apart, so an
// equivalent pair may come back. A null pointer skips that output.
void math_Matrix3ToEuler(const Matrix3* mat, float* a1, float* a2, float* a3) {
    const auto& m = mat->m;
    const double b1 = std::atan2(static_cast<double>(m[2][0]), static_cast<double>(m[2][2]));
    if (a1) *a1 = static_cast<float>(b1 * kRadToDeg);
    if (!a2 && !a3) return;
    const float s1 = static_cast<float>(std::sin(b1)), c1 = static_cast<float>(std::cos(b1));
    const float p = m[1][0] * c1 - m[1][2] * s1;
    const float q = m[1][0] * s1 + m[1][2] * c1;
    const double b2 =
        std::atan2(static_cast<double>(m[2][1]), static_cast<double>(m[2][0] * s1 + m[2][2] * c1));
    if (a2) *a2 = static_cast<float>(b2 * kRadToDeg);
    if (a3) {
        const float s2 = static_cast<float>(std::sin(b2)), c2 = static_cast<float>(std::cos(b2));
        *a3 = static_cast<float>(
            std::atan2(static_cast<double>(p), static_cast<double>(m[1][1] * c2 - q * s2)) * kRadToDeg);
    }
}
