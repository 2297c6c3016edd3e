// Row-vector matrix and vector math: p' = p x M, translation in row 3.
#include <cmath>

#include "platform/gfx8/x/gfx8x.h"

namespace gfx8 {

namespace {

Vector3 sub(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The order of the arguments sets the sign: (1,0,0) with (0,1,0) gives (0,0,1), and swapping them
// gives (0,0,-1).
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 normalized(const Vector3& v) {
    const float len = std::sqrt(dot(v, v));
    // A zero vector comes back as zero instead of being divided into NaNs. The look-at and
    // normalize functions both inherit this.
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}

// (v, w) x m, all four components.
void transform4(const Vector3& v, float w, const Matrix& m, float out[4]) {
    // A w of 1 adds row 3, the translation, and a w of 0 leaves it out. The matrix is read again
    // for each component, so out must not overlap it.
    for (int c = 0; c < 4; ++c) out[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + w * m.m[3][c];
}

}  // namespace

// Returns out, so calls can be nested. The translation and rotation builders start from this and
// then overwrite only the entries that differ.
Matrix* gfx8x_MatrixIdentity(Matrix* out) {
    *out = Matrix{};
    for (int i = 0; i < 4; ++i) out->m[i][i] = 1.0f;
    return out;
}

Matrix* gfx8x_MatrixPerspectiveFovLH(Matrix* out, float fovY, float aspect, float zNear, float zFar) {
    // The cotangent of half the vertical angle, in radians: 90 degrees gives 1 / tan(45 degrees) =
    // 1, so at depth 1 a height of 1 reaches the top edge.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    *out = Matrix{};
    out->m[0][0] = yScale / aspect;
    out->m[1][1] = yScale;
    // With m[2][3] = 1 the output w is the view depth, and dividing by it maps zNear to 0 and zFar
    // to 1. For 1 and 101 the two terms are 1.01 and -1.01: depth 1 gives 0, and depth 101 gives
    // 101, which over w is 1. The planes must differ, or the division is by zero.
    out->m[2][2] = zFar / (zFar - zNear);
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
    return out;
}

Matrix* gfx8x_MatrixLookAtLH(Matrix* out, const Vector3* eye, const Vector3* at, const Vector3* up) {
    // The view axes: z runs from eye to at, x is square to up and z, and y completes the set. The
    // axes fill the columns, and the negated dot products in row 3 bring eye to the origin.
    const Vector3 z = normalized(sub(*at, *eye));
    // When at equals eye, or up lies exactly along z, this axis becomes zero and the matrix cannot
    // be inverted.
    const Vector3 x = normalized(cross(*up, z));
    // Needs no normalizing, since z and x are already perpendicular and of unit length.
    const Vector3 y = cross(z, x);
    *out = Matrix{{{x.x, y.x, z.x, 0.0f},
                   {x.y, y.y, z.y, 0.0f},
                   {x.z, y.z, z.z, 0.0f},
                   {-dot(x, *eye), -dot(y, *eye), -dot(z, *eye), 1.0f}}};
    return out;
}

Matrix* gfx8x_MatrixTranslation(Matrix* out, float x, float y, float z) {
    gfx8x_MatrixIdentity(out);
    // With row vectors the offset belongs in row 3, where a w of 1 picks it up.
    out->m[3][0] = x;
    out->m[3][1] = y;
    out->m[3][2] = z;
    return out;
}

// With row vectors the product applies a first, then b.
Matrix* gfx8x_MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
    // Built aside so that out may be a or b; gfx8x_MatrixRotationYawPitchRoll and
    // gfx8x_Vec3Project multiply in place and depend on it.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j] +
                        a->m[i][3] * b->m[3][j];
    *out = r;
    return out;
}

Matrix* gfx8x_MatrixTranspose(Matrix* out, const Matrix* m) {
    // A separate result lets out be m itself; swapping in place would read entries already
    // overwritten.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = m->m[j][i];
    *out = r;
    return out;
}

Matrix* gfx8x_MatrixInverse(Matrix* out, float* determinant, const Matrix* m) {
    // Cofactors in double, so that well-conditioned matrices come back to
    // float precision.
    double a[16];
    // The input is copied whole before anything is written, so out may be m.
    for (int i = 0; i < 16; ++i) a[i] = m->m[i / 4][i % 4];
    double inv[16];
    // inv gathers the adjugate, the transposed cofactors, still undivided. For a diagonal of 2, 4,
    // 5, 1, inv[0] is 4 * 5 * 1 = 20 and the determinant 2 * 20 = 40, so the first entry of the
    // inverse is 20 / 40 = 0.5.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Expands along the first row, whose cofactors already stand in the first column of inv.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Stored before the test below, so the caller gets the determinant even when there is no
    // inverse.
    if (determinant) *determinant = static_cast<float>(det);
    // On failure the result is null and out keeps its old contents. Only an exact zero or a
    // non-finite value is refused; a nearly singular matrix still goes through.
    if (det == 0.0 || !std::isfinite(det)) return nullptr;
    for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
    return out;
}

// Angles are in radians. A positive one turns +y towards +z: at 90 degrees (0,1,0) picks row 1 and
// becomes (0,0,1).
Matrix* gfx8x_MatrixRotationX(Matrix* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    gfx8x_MatrixIdentity(out);
    out->m[1][1] = c;
    out->m[1][2] = s;
    out->m[2][1] = -s;
    out->m[2][2] = c;
    return out;
}

// A positive angle turns +z towards +x, which is why the minus sign sits in row 0 here and not in
// the lower row as for X and Z.
Matrix* gfx8x_MatrixRotationY(Matrix* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    gfx8x_MatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][2] = -s;
    out->m[2][0] = s;
    out->m[2][2] = c;
    return out;
}

// A positive angle turns +x towards +y.
Matrix* gfx8x_MatrixRotationZ(Matrix* out, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    gfx8x_MatrixIdentity(out);
    out->m[0][0] = c;
    out->m[0][1] = s;
    out->m[1][0] = -s;
    out->m[1][1] = c;
    return out;
}

// Roll about z is applied first, then pitch about x, then yaw about y; changing the order of the
// products gives a different rotation.
Matrix* gfx8x_MatrixRotationYawPitchRoll(Matrix* out, float yaw, float pitch, float roll) {
    Matrix z, x, y;
    gfx8x_MatrixRotationZ(&z, roll);
    gfx8x_MatrixRotationX(&x, pitch);
    gfx8x_MatrixRotationY(&y, yaw);
    gfx8x_MatrixMultiply(out, &z, &x);
    return gfx8x_MatrixMultiply(out, out, &y);
}

// The quaternion must have unit length; it is not normalized here, and another length distorts the
// result. For z = w = 0.7071 and x = y = 0, m[0][0] is 0, m[0][1] is 1 and m[1][0] is -1, the same
// as a 90 degree turn about z.
Matrix* gfx8x_MatrixRotationQuaternion(Matrix* out, const Quaternion* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    gfx8x_MatrixIdentity(out);
    out->m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    out->m[0][1] = 2.0f * (x * y + z * w);
    out->m[0][2] = 2.0f * (x * z - y * w);
    out->m[1][0] = 2.0f * (x * y - z * w);
    out->m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    out->m[1][2] = 2.0f * (y * z + x * w);
    out->m[2][0] = 2.0f * (x * z + y * w);
    out->m[2][1] = 2.0f * (y * z - x * w);
    out->m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return out;
}

// A zero vector stays zero, and out may be v.
Vector3* gfx8x_Vec3Normalize(Vector3* out, const Vector3* v) {
    *out = normalized(*v);
    return out;
}

Vector3* gfx8x_Vec3TransformCoord(Vector3* out, const Vector3* v, const Matrix* m) {
    float r[4];
    transform4(*v, 1.0f, *m, r);
    // A w of 0 has no finite point, so the coordinates are then returned undivided.
    const float w = r[3] != 0.0f ? r[3] : 1.0f;
    *out = {r[0] / w, r[1] / w, r[2] / w};
    return out;
}

Vector3* gfx8x_Vec3TransformNormal(Vector3* out, const Vector3* v, const Matrix* m) {
    float r[4];
    // With w as 0 the translation drops out. The result is not normalized, so any scale in the
    // matrix changes its length.
    transform4(*v, 0.0f, *m, r);
    *out = {r[0], r[1], r[2]};
    return out;
}

Vector3* gfx8x_Vec3Project(Vector3* out, const Vector3* v, const Viewport* viewport, const Matrix* projection,
                           const Matrix* view, const Matrix* world) {
    Matrix all;
    // Starting from identity lets each null matrix simply be skipped. The order is world, view,
    // projection, since the leftmost factor applies first.
    gfx8x_MatrixIdentity(&all);
    if (world) gfx8x_MatrixMultiply(&all, &all, world);
    if (view) gfx8x_MatrixMultiply(&all, &all, view);
    if (projection) gfx8x_MatrixMultiply(&all, &all, projection);
    Vector3 p;
    // Includes the divide by w, so p is in normalized device coordinates.
    gfx8x_Vec3TransformCoord(&p, v, &all);
    // x and y from -1 to 1 are spread over the viewport, with y flipped because rows count
    // downwards. In a 640 x 480 viewport at the origin, (0, 0) lands on (320, 240) and y = 1 on
    // row 0. Depth 0 to 1 becomes MinZ to MaxZ.
    const float w = static_cast<float>(viewport->Width), h = static_cast<float>(viewport->Height);
    *out = {static_cast<float>(viewport->X) + (1.0f + p.x) * 0.5f * w,
            static_cast<float>(viewport->Y) + (1.0f - p.y) * 0.5f * h,
            viewport->MinZ + p.z * (viewport->MaxZ - viewport->MinZ)};
    return out;
}

}  // namespace gfx8
