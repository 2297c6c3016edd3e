// View set-up from a camera description and the camera-space sphere test.
#include <gtest/gtest.h>

#include <cmath>

#include "render/render.h"
#include "runtime/math_fixed.h"
#include "runtime/math_render.h"
#include "world/view.h"

namespace {

constexpr int32_t kUnit = 0x10000;

// Saves the global view distance, sets it to 1000 units for the tests and puts it back afterwards,
// so that other tests do not see the change.
class View : public ::testing::Test {
protected:
    void SetUp() override {
        math_InitSineTable();
        farBefore = env_ViewDistance;
        env_ViewDistance = 1000 * kUnit;
    }
    void TearDown() override {
        env_ViewDistance = farBefore;
        view_Reset();
    }
    static CameraDescription Camera(int32_t fov, FixVec at = {}, BinAngle yaw = 0) {
        CameraDescription c{};
        c.lead = 7;
        c.x = at.x, c.y = at.y, c.z = at.z;
        c.yaw = static_cast<int32_t>(yaw);
        c.copied[0] = 11, c.copied[1] = 12;
        // Right and bottom are the last pixels inside the view, so 639 and 479 make it 640 by 480.
        c.left = 0, c.top = 0, c.right = 639, c.bottom = 479;
        c.fov = fov;
        return c;
    }
    int32_t farBefore = 0;
};

TEST_F(View, NinetyDegreesOverSixHundredFortyPixels) {
    const CameraDescription c = Camera(5898240);
    ViewRecord v;
    view_Setup(&v, &c);
    EXPECT_EQ(v.lead, 7);
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 480);
    EXPECT_EQ(v.focal, 320);
    EXPECT_EQ(v.centreX, 320);
    EXPECT_EQ(v.centreY, 240);
    EXPECT_EQ(v.centreX16, 320 << 16);
    EXPECT_EQ(v.centreY16, 240 << 16);
    // Plane normals are scaled by 2^22. At 90 degrees the focal length equals the half width, 320,
    // so a side normal is 0.7071 in both parts, 2965820. Vertically the half height is 240, and
    // (240, 320) / 400 gives 0.6 and 0.8, 2516582 and 3355443.
    const int32_t planes[5][4] = {{kRotOne, 0, 0, 2048},
                                  {2965820, -2965820, 0, 0},
                                  {2965820, 2965820, 0, 0},
                                  {2516582, 0, -3355443, 0},
                                  {2516582, 0, 3355443, 0}};
    for (int p = 0; p < 5; ++p)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v.cameraPlanes[p][i], planes[p][i]) << p << "," << i;
}

TEST_F(View, FieldOfViewOutsideOneTo179DegreesIsClamped) {
    // The focal length is 320 / tan(fov / 2): 36668 at 1 degree, and 2.79, rounded to 3, at 179.
    const struct {
        int32_t fov, focal;
    } cases[] = {
        {0, 36668},          // as 1 degree
        {-(90 << 16), 36668},
        {1 << 16, 36668},
        {179 << 16, 3},
        {360 << 16, 3},      // as 179 degrees: no negative focal length
    };
    for (const auto& c : cases) {
        const CameraDescription cam = Camera(c.fov);
        ViewRecord v;
        view_Setup(&v, &cam);
        EXPECT_EQ(v.focal, c.focal) << c.fov;
        EXPECT_GT(v.cameraPlanes[1][0], 0) << c.fov;
    }
}

TEST_F(View, WorldToCameraPutsWhatTheCameraFacesForward) {
    // Yaw a quarter turn: the camera at (5, 5, 1) looks along +y.
    const CameraDescription c = Camera(90 << 16, {5 * kUnit, 5 * kUnit, kUnit}, 0x40000000);
    ViewRecord v;
    view_Setup(&v, &c);
    const FixMatrix m = view_WorldToCamera(&v);
    // Seen from the camera the point is (0, 10, 2) units away. After the quarter turn that is 10
    // forward, 0 sideways and 2 up, as x is forward in camera space.
    const FixVec world{5 * kUnit, 15 * kUnit, 3 * kUnit};
    FixVec cam;
    math_FixTransformPoint(&m, &world, &cam);
    EXPECT_NEAR(cam.x, 10 * kUnit, 8);
    EXPECT_NEAR(cam.y, 0, 8);
    EXPECT_NEAR(cam.z, 2 * kUnit, 8);
    // The float view matrix agrees in the render frame: forward is +z there.
    RenderVec r;
    math_FixVecToRender(&r, &world);
    const RenderMatrix* view = reinterpret_cast<const RenderMatrix*>(v.viewMatrix);
    const float vz = r.x * view->m[0][2] + r.y * view->m[1][2] + r.z * view->m[2][2] + view->m[3][2];
    const float vy = r.x * view->m[0][1] + r.y * view->m[1][1] + r.z * view->m[2][1] + view->m[3][1];
    EXPECT_NEAR(vz, 10.0f, 1e-3f);
    EXPECT_NEAR(vy, 2.0f, 1e-3f);
    // The world planes hold the point inside and one behind the camera out.
    for (int p = 0; p < 5; ++p) {
        const float* w = v.worldPlanes[p];
        EXPECT_GE(w[0] * r.x + w[1] * r.y + w[2] * r.z + w[3], 0.0f) << p;
    }
    // The near plane comes last among the world planes but first among the camera planes.
    const float* nearPlane = v.worldPlanes[4];
    const FixVec behind{5 * kUnit, -5 * kUnit, kUnit};
    RenderVec b;
    math_FixVecToRender(&b, &behind);
    EXPECT_LT(nearPlane[0] * b.x + nearPlane[1] * b.y + nearPlane[2] * b.z + nearPlane[3], 0.0f);
}

TEST_F(View, SphereMasksProjectionAndTheCameraCase) {
    const CameraDescription c = Camera(5898240);
    ViewRecord v;
    view_Setup(&v, &c);
    // The result is 1 when the sphere is outside, 0 when it is wholly inside, and otherwise a mask
    // in which camera plane p sets bit p + 1; 62 is all five. Unless it is outside or touches the
    // near plane, the point is replaced by its screen position in 16.16 pixels and its depth: (10,
    // 10, 0) lands at the left edge, x close to 0.
    const struct {
        FixVec point;
        int32_t radius, result;
        FixVec after;
        int32_t projected;
    } cases[] = {
        {{10 * kUnit, 10 * kUnit, 0}, kUnit, 4, {1920, 15728640, 655360}, 2096960},
        {{kUnit / 2, 0, 0}, kUnit, 62, {kUnit / 2, 0, 0}, 0x10000000},
        {{20 * kUnit, 0, 0}, kUnit, 0, {320 << 16, 240 << 16, 20 * kUnit}, 1048320},
        {{1002 * kUnit, 0, 0}, kUnit, 1, {1002 * kUnit, 0, 0}, -1},       // past the far distance
        {{10 * kUnit, 12 * kUnit, 0}, kUnit, 1, {10 * kUnit, 12 * kUnit, 0}, -1},  // beyond a side
        {{-2 * kUnit, 0, 0}, kUnit, 1, {-2 * kUnit, 0, 0}, -1},           // behind
    };
    for (const auto& t : cases) {
        FixVec p = t.point;
        // A marker that must survive when the sphere is outside, since no radius is projected
        // then.
        v.projectedRadius = -1;
        EXPECT_EQ(view_IsSphereOutside(&v, &p, t.radius), t.result) << t.point.x << "," << t.point.y;
        EXPECT_EQ(p.x, t.after.x);
        EXPECT_EQ(p.y, t.after.y);
        EXPECT_EQ(p.z, t.after.z);
        EXPECT_EQ(v.projectedRadius, t.projected);
        EXPECT_EQ(v.cullFlags, t.result);
    }
}

TEST_F(View, ACentreOnASidePlaneTouchesItAndANarrowViewSaturates) {
    ViewRecord v;
    const CameraDescription c = Camera(5898240);
    view_Setup(&v, &c);
    // y = x lies on side two's plane.
    FixVec p{10 * kUnit, -10 * kUnit, 0};
    EXPECT_EQ(view_IsSphereOutside(&v, &p, kUnit), 8);
    // One degree and a point just past the near plane: the screen scale
    // would pass 32 bits; it saturates instead of wrapping.
    const CameraDescription narrow = Camera(1 << 16);
    view_Setup(&v, &narrow);
    // The point is 1/16 unit ahead, and a radius of 16 is small enough to touch none of the planes
    // even in this narrow view, so it is projected.
    FixVec q{4096, 0, 0};
    EXPECT_EQ(view_IsSphereOutside(&v, &q, 16), 0);
    // The scale would be 36668 * 2^20, far above INT32_MAX. Held at that limit, it gives a
    // projected radius of 524287.
    EXPECT_EQ(v.projectedRadius, static_cast<int32_t>((int64_t{INT32_MAX} * 16) >> 16));
    EXPECT_EQ(q.x, 320 << 16);
}

}  // namespace
