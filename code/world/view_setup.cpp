// View set-up from a camera description and the camera-space sphere test.
#include <cmath>
#include <cstring>

#include "render/render.h"
#include "runtime/math_render.h"
#include "world/view.h"

namespace {

constexpr double kRot = 4194304.0;  // 1.0 in 2.22
constexpr double kPi = 3.14159265358979323846;

// Pins a 64-bit result to the nearest 32-bit limit, so that an extreme viewport or position
// saturates instead of wrapping to the opposite sign.
int32_t sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

int32_t rot22(double v) { return math_TruncToInt(v * kRot); }

void setPlane(int32_t* p, int32_t a, int32_t b, int32_t c, int32_t d) {
    p[0] = a, p[1] = b, p[2] = c, p[3] = d;
}

// The render-frame rotation of one angle pair (2.22), placed at the four
// entries given in a 4x4 identity.
RenderMatrix pairRotation(const int32_t cosSin[2], int i0, int i1, int i2, int i3, float sign1, float sign2) {
    RenderMatrix m;
    math_MatIdentity(&m);
    const float c = static_cast<float>(cosSin[0] / kRot), s = static_cast<float>(cosSin[1] / kRot);
    float* w = &m.m[0][0];
    // The indices run through the matrix row by row, so 0, 2, 8 and 10 are the corners of the x/z
    // block and give a turn about y. The two signs choose the direction of the turn.
    w[i0] = c, w[i1] = sign1 * s, w[i2] = sign2 * s, w[i3] = c;
    return m;
}

void worldPlane(float* out, const RenderVec& n, const RenderVec& eye) {
    out[0] = n.x, out[1] = n.y, out[2] = n.z;
    // The offset cancels n.eye, so the eye itself lies on the plane and the distance there is 0.
    out[3] = -(n.x * eye.x + n.y * eye.y + n.z * eye.z);
}

RenderVec combine(float a, const float* ra, float b, const float* rb) {
    return RenderVec{a * ra[0] + b * rb[0], a * ra[1] + b * rb[1], a * ra[2] + b * rb[2]};
}

}  // namespace

FixMatrix view_WorldToCamera(const ViewRecord* view) {
    FixMatrix m;
    std::memcpy(m.m, view->worldToCamera, sizeof m.m);
    return m;
}

void view_Setup(ViewRecord* v, const CameraDescription* cam) {
    v->lead = cam->lead;
    v->x = cam->x, v->y = cam->y, v->z = cam->z;
    v->yaw = cam->yaw, v->pitch = cam->pitch, v->roll = cam->roll;
    // The edges are inclusive, hence the 1 added: left 0 and right 639 make 640. The sums are done
    // in 64 bits because the difference of two extreme edges does not fit in 32.
    const int64_t width = int64_t{cam->right} - cam->left + 1, height = int64_t{cam->bottom} - cam->top + 1;
    v->width = sat32(width), v->height = sat32(height);
    v->left = cam->left, v->top = cam->top, v->right = cam->right, v->bottom = cam->bottom;
    v->unread[0] = cam->unread[0], v->unread[1] = cam->unread[1];
    // Only the derived values use the clamped angle; the record keeps the one asked for. The clamp
    // holds the half angle within 0.5 to 89.5 degrees, where the tangent below is neither 0 nor
    // unbounded.
    const int32_t fov = cam->fov < kViewFovMin ? kViewFovMin : cam->fov > kViewFovMax ? kViewFovMax : cam->fov;
    v->fov = cam->fov;

    const double h = (fov >> 1) * kPi / (180.0 * 65536.0);
    // Half the width over the tangent of the half angle, rounded to a whole pixel: 640 pixels at
    // 90 degrees give 320.
    const double focal = std::trunc(static_cast<double>(width) * 0.5 / std::tan(h) + 0.5);
    v->focal = math_TruncToInt(focal);
    v->centreX = sat32((width >> 1) + cam->left);
    v->centreY = sat32((height >> 1) + cam->top);
    v->centreX16 = sat32(int64_t{v->centreX} * 65536);
    v->centreY16 = sat32(int64_t{v->centreY} * 65536);
    math_SinCos(static_cast<BinAngle>(cam->yaw), &v->yawCosSin[1], &v->yawCosSin[0]);
    math_SinCos(static_cast<BinAngle>(cam->pitch), &v->pitchCosSin[1], &v->pitchCosSin[0]);
    math_SinCos(static_cast<BinAngle>(cam->roll), &v->rollCosSin[1], &v->rollCosSin[0]);

    // The vertical half angle from half the height over the focal length,
    // a fraction: an integer quotient would be 0.
    const double half = static_cast<double>((int64_t{cam->bottom} - cam->top + 2) >> 1);
    // With 480 lines and a focal length of 320 the quotient is 240 / 320 = 0.75, about 36.9
    // degrees. A one-pixel width at 179 degrees rounds the focal length to 0, and the guard then
    // makes the angle 0 instead of dividing.
    const double vAngle = std::atan2(focal != 0.0 ? half / focal : 0.0, 1.0);
    const int32_t sh = rot22(std::sin(h)), ch = rot22(std::cos(h));
    const int32_t sv = rot22(std::sin(vAngle)), cv = rot22(std::cos(vAngle));
    // Camera space has x as depth, y towards the left of the screen and z up. Each normal points
    // inwards: at 90 degrees the first side plane keeps y <= x and the second y >= -x.
    setPlane(v->cameraPlanes[0], kRotOne, 0, 0, kViewNearOffset);
    setPlane(v->cameraPlanes[1], sh, -ch, 0, 0);
    setPlane(v->cameraPlanes[2], sh, ch, 0, 0);
    setPlane(v->cameraPlanes[3], sv, 0, -cv, 0);
    setPlane(v->cameraPlanes[4], sv, 0, cv, 0);

    // World to camera: the position taken off, then the yaw, pitch and roll
    // undone in that order.
    FixMatrix m, r;
    // The negation is done in 64 bits because the lowest 32-bit value has no positive counterpart.
    math_FixTranslate(&m, sat32(-int64_t{cam->x}), sat32(-int64_t{cam->y}), sat32(-int64_t{cam->z}));
    // Negating the sine alone turns the rotation into its inverse. Each product is written back
    // over its second operand, so the three steps build on one another and cannot be reordered.
    math_FixRotationAxis(&r, 2, v->yawCosSin[0], -v->yawCosSin[1]);
    math_FixMultiply(&r, &m, &m);
    math_FixRotationAxis(&r, 1, v->pitchCosSin[0], -v->pitchCosSin[1]);
    math_FixMultiply(&r, &m, &m);
    math_FixRotationAxis(&r, 0, v->rollCosSin[0], -v->rollCosSin[1]);
    math_FixMultiply(&r, &m, &m);
    std::memcpy(v->worldToCamera, m.m, sizeof m.m);

    // The device's view matrix in the render frame (row vectors).
    RenderMatrix view, step;
    math_MatIdentity(&view);
    // The render frame's axes are minus world y, world z and world x. A camera at (10, 20, 5)
    // therefore stands at (-20, 5, 10) there, and the translation is the negative of that.
    math_MatTranslate(&step, static_cast<float>(cam->y / 65536.0), static_cast<float>(-(cam->z / 65536.0)),
                      static_cast<float>(-(cam->x / 65536.0)));
    view = *math_MatMultiply(&view, &step);
    step = pairRotation(v->yawCosSin, 0, 2, 8, 10, -1.0f, 1.0f);
    view = *math_MatMultiply(&view, &step);
    step = pairRotation(v->pitchCosSin, 5, 6, 9, 10, 1.0f, -1.0f);
    view = *math_MatMultiply(&view, &step);
    step = pairRotation(v->rollCosSin, 0, 1, 4, 5, 1.0f, -1.0f);
    view = *math_MatMultiply(&view, &step);
    std::memcpy(v->viewMatrix, view.m, sizeof v->viewMatrix);

    // World planes from the inverse view's rows and the eye.
    const RenderMatrix inverse = *math_MatInverse(&view);
    RenderVec eye;
    math_MatGetTranslation(&inverse, &eye);
    // The inverse maps view axes back to the render frame, so its first three rows are the
    // camera's right, up and forward directions.
    const float* r0 = inverse.m[0];
    const float* r1 = inverse.m[1];
    const float* r2 = inverse.m[2];
    const float fsh = static_cast<float>(sh / kRot), fch = static_cast<float>(ch / kRot);
    const float fsv = static_cast<float>(sv / kRot), fcv = static_cast<float>(cv / kRot);
    // The order differs from cameraPlanes: the two sides, top, bottom, and the near plane last.
    // That last plane passes through the eye, without the near offset.
    worldPlane(v->worldPlanes[0], combine(fch, r0, fsh, r2), eye);
    worldPlane(v->worldPlanes[1], combine(-fch, r0, fsh, r2), eye);
    worldPlane(v->worldPlanes[2], combine(fsv, r2, -fcv, r1), eye);
    worldPlane(v->worldPlanes[3], combine(fsv, r2, fcv, r1), eye);
    worldPlane(v->worldPlanes[4], RenderVec{r2[0], r2[1], r2[2]}, eye);
}

int32_t view_IsSphereOutside(ViewRecord* v, FixVec* point, int32_t radius) {
    // Set first so that each early return below leaves the record marked as outside; those returns
    // leave the projected radius as it was.
    v->cullFlags = kViewOutside;
    const int64_t x = point->x, y = point->y, z = point->z, r = radius;
    const int64_t d = ((int64_t{v->cameraPlanes[0][0]} * x) >> 22) - kViewNearOffset;
    if (d < -r || d - r > env_ViewDistance) return kViewOutside;
    // A plane counts as touched up to 1.125 radii away: a radius of 65536 gives 73728.
    const int64_t tol = (r * 0x12000) >> 16;
    int32_t mask = d > tol ? 0 : 2;
    for (int p = 1; p < 5; ++p) {
        const int32_t* n = v->cameraPlanes[p];
        // Each of these planes has one zero component, so two products are enough: y for the
        // sides, z for top and bottom.
        const int64_t s = p < 3 ? ((n[0] * x) >> 22) + ((n[1] * y) >> 22) : ((n[0] * x) >> 22) + ((n[2] * z) >> 22);
        if (s < -r) return kViewOutside;
        if (s <= tol) mask |= 2 << p;
    }
    // The second condition matters when the radius is 0 or less; together they guarantee a
    // positive x for the division below.
    if (x < r || x <= 0) {
        v->cullFlags = kViewAtCamera;
        v->projectedRadius = kViewAtCameraRadius;
        return kViewAtCamera;
    }
    // The screen scale at that depth (16.16), kept within 32 bits.
    const __int128 scale = static_cast<__int128>((int64_t{1} << 32) / x) * v->focal;
    // At depth 10.0 (655360) the reciprocal is 6553, and a focal length of 320 makes the scale
    // 2096960, just under 32 pixels per unit.
    const int64_t k = scale > INT32_MAX ? INT32_MAX : scale < INT32_MIN ? INT32_MIN : static_cast<int64_t>(scale);
    v->projectedRadius = sat32((k * r) >> 16);
    *point = FixVec{sat32(int64_t{v->centreX16} - ((k * y) >> 16)), sat32(int64_t{v->centreY16} - ((k * z) >> 16)),
                    point->x};
    v->cullFlags = mask;
    return mask;
}
