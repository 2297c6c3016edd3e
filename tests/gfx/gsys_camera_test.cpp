// The viewports, the cameras' projections and their common tail, the clip
// swaps, fog and the texture projections, on the null executor.
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/glib2/ghw_local.h"
#include "gsys_fixture.h"

namespace {

using gsystest::GsysTest;

// p x M with w.
void Transform(const RenderMatrix& m, float x, float y, float z, float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
}

// (x, y, z, w) x M.
void Transform4(const RenderMatrix& m, const float in[4], float out[4]) {
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * m.m[0][c] + in[1] * m.m[1][c] + in[2] * m.m[2][c] + in[3] * m.m[3][c];
}

RenderMatrix DeviceTransform(uint32_t which) {
    gfx8::Matrix d{};
    Ghw::GetDevice()->GetTransform(which, &d);
    RenderMatrix m;
    std::memcpy(&m, &d, sizeof m);
    return m;
}

TEST_F(GsysTest, ThePerspectiveFieldFollowsTheViewportAndItsScales) {
    Open();
    gsys_ResetScene(1024);
    struct Case {
        uint32_t width, height;
        float scaleX, scaleY;
        float halfTan;  // tan of half the vertical field
        float aspect;
    };
    const RenderMatrix view = gsystest::Identity();
    for (const Case c : {Case{640, 480, 1.0f, 1.0f, 0.75f, 4.0f / 3.0f}, Case{640, 480, 1.0f, 0.5f, 0.375f, 8.0f / 3.0f},
                         Case{200, 100, 1.0f, 1.0f, 0.5f, 2.0f}}) {
        gsys_SetViewport(0, 0, c.width, c.height);
        gsys_SetCameraEx(&view, 90.0f, c.scaleX, c.scaleY);
        const RenderMatrix& p = gsys_Camera.projection;
        EXPECT_NEAR(p.m[1][1], 1.0f / c.halfTan, 1e-5) << c.width << "x" << c.height << " " << c.scaleY;
        EXPECT_NEAR(p.m[1][1] / p.m[0][0], c.aspect, 1e-5);
        EXPECT_NEAR(p.m[2][2], 1024.0f / (1024.0f - 0.2f), 1e-6);
        const RenderMatrix sent = DeviceTransform(gfx8::TS_PROJECTION);
        EXPECT_EQ(std::memcmp(&sent, &p, sizeof p), 0);
    }
    // 2 atan(0.75), about 73.74 degrees.
    gsys_SetViewport(0, 0, 640, 480);
    gsys_SetCamera(&view, 90.0f);
    EXPECT_NEAR(2.0 * std::atan(1.0 / gsys_Camera.projection.m[1][1]) * 180.0 / M_PI, 73.7398, 1e-3);
}

TEST_F(GsysTest, TheNearViewportKeepsItsDepthAndServesTheNextCamera) {
    Open();
    gsys_ResetScene(1024);
    gsys_SetViewport(0, 0, 640, 480);
    gfx8::Viewport v{};
    Ghw::GetDevice()->GetViewport(&v);
    EXPECT_EQ(gsystest::Bits(v.MaxZ), 0x3F7FFE00u);
    gsys_SetViewportNear(10, 20, 300, 100);
    Ghw::GetDevice()->GetViewport(&v);
    EXPECT_EQ(gsystest::Bits(v.MaxZ), 0x3DCCCCCDu);
    EXPECT_EQ(v.MinZ, 0.0f);
    EXPECT_EQ(v.X + v.Y, 30u);
    const RenderMatrix view = gsystest::Identity();
    gsys_SetCamera(&view, 90.0f);
    EXPECT_NEAR(gsys_Camera.projection.m[1][1] / gsys_Camera.projection.m[0][0], 3.0f, 1e-5);
}

TEST_F(GsysTest, EveryCameraEndsWithTheWhiteMaterialTheAmbientAndTheTransposedProduct) {
    Open();
    gsys_ResetScene(1024);
    gsys_Lights.kept.ambient[0] = 0.3f;  // as the scene lights leave it
    gsys_SetViewport(0, 0, 640, 480);
    RenderMatrix view = gsystest::Identity();
    view.m[3][0] = 5.0f;
    gfx8::Device* d = Ghw::GetDevice();
    d->SetRenderState(gfx8::RS_LIGHTING, 0);
    struct Case {
        const char* camera;
        float ambientRed, ambientAlpha;
    };
    const RenderVec down{0.0f, -1.0f, 0.2f};
    for (const Case c : {Case{"perspective", 0.3f, 0.1f}, Case{"ortho", 0.1f, 0.1f}, Case{"oblique", 0.1f, 0.1f}}) {
        if (c.camera[0] == 'p') gsys_SetCamera(&view, 60.0f);
        if (c.camera[0] == 'o' && c.camera[1] == 'r') gsys_SetOrthoCamera(&down, 50.0f);
        if (c.camera[1] == 'b') gsys_SetObliqueCamera(&down, 50.0f);
        gfx8::Material m{};
        d->GetMaterial(&m);
        EXPECT_EQ(m.Diffuse.r + m.Diffuse.g + m.Diffuse.b + m.Diffuse.a, 4.0f) << c.camera;
        EXPECT_NEAR(m.Ambient.r, c.ambientRed, 1e-6) << c.camera;
        EXPECT_EQ(m.Ambient.a, c.ambientAlpha);
        EXPECT_EQ(m.Specular.r + m.Emissive.g + m.Power, 0.0f);
        uint32_t state = 0;
        d->GetRenderState(gfx8::RS_LIGHTING, &state);
        EXPECT_EQ(state, 1u);
        d->GetRenderState(gfx8::RS_EMISSIVEMATERIALSOURCE, &state);
        EXPECT_EQ(state, gfx8::MCS_COLOR1);
        d->GetRenderState(gfx8::RS_AMBIENT, &state);
        EXPECT_EQ(state, 0x00FFFFFFu);
        // The constants are the transposed view x projection: row r applied
        // to a point gives its clip component r, as the view and then the
        // projection give it.
        for (const RenderVec q : {RenderVec{1, 2, 3}, RenderVec{-4, 0.5f, 20}, RenderVec{7, -3, 0.25f}}) {
            float eye[4], clip[4];
            Transform(gsys_Camera.view, q.x, q.y, q.z, eye);
            Transform4(gsys_Camera.projection, eye, clip);
            for (int r = 0; r < 4; ++r) {
                const float* row = &gsys_Scene.constants[r * 4];
                EXPECT_NEAR(row[0] * q.x + row[1] * q.y + row[2] * q.z + row[3], clip[r],
                            1e-4f * (1 + std::fabs(clip[r])))
                    << c.camera << " row " << r;
            }
        }
        const RenderMatrix sent = DeviceTransform(gfx8::TS_VIEW);
        EXPECT_EQ(std::memcmp(&sent, &gsys_Camera.view, sizeof view), 0);
    }
}

// A perspective camera's view x projection keeps the projection's w: a
// point's clip w is its depth in view space, and clip z / w its depth
// between the near and far planes.
TEST_F(GsysTest, APerspectiveViewProjectionGivesClipWAsViewDepth) {
    Open();
    gsys_ResetScene(1024);
    gsys_SetViewport(0, 0, 640, 480);
    RenderMatrix view = gsystest::Identity();
    view.m[3][0] = 5.0f;
    view.m[3][2] = -2.0f;  // the camera 2 behind the origin, 5 to the left
    gsys_SetCamera(&view, 60.0f);
    const float zn = gsys_Scene.nearClip, zf = gsys_Scene.farClip;
    for (const RenderVec q : {RenderVec{0, 0, 10}, RenderVec{3, -1, 100}, RenderVec{-5, 4, 1000}}) {
        float clip[4];
        Transform(gsys_Camera.viewProj, q.x, q.y, q.z, clip);
        const float depth = q.z - 2.0f;
        EXPECT_NEAR(clip[3], depth, 1e-4f * depth) << q.z;
        EXPECT_NEAR(clip[2] / clip[3], zf / (zf - zn) * (1 - zn / depth), 1e-5) << q.z;
        // The scene constants' fourth row gives the same w.
        const float* w = &gsys_Scene.constants[kSceneViewProj + 12];
        EXPECT_NEAR(w[0] * q.x + w[1] * q.y + w[2] * q.z + w[3], depth, 1e-4f * depth) << q.z;
    }
}

// Points the shadow cameras and the projected-shadow matrices must send
// to known places.
TEST_F(GsysTest, TheShadowCamerasSendKnownPointsToTheirPlaces) {
    Open();
    const RenderVec down{0.3f, -1.0f, 0.2f};
    gsys_SetOrthoCamera(&down, 50.0f);
    const RenderMatrix frame = *math_MatFromDirection(&down);
    // 25 across and 50 up (in the direction's frame), on the plane through the origin.
    const float x = 25.0f * frame.m[0][0] + 50.0f * frame.m[0][1], y = 25.0f * frame.m[1][0] + 50.0f * frame.m[1][1],
                z = 25.0f * frame.m[2][0] + 50.0f * frame.m[2][1];
    float out[4];
    Transform(gsys_Camera.viewProj, x, y, z, out);
    EXPECT_NEAR(out[0], 0.5f, 1e-5);
    EXPECT_NEAR(out[1], 1.0f, 1e-5);
    EXPECT_NEAR(out[2], 0.0002f * 100.0f - 0.00004f, 1e-7);
    EXPECT_EQ(out[3], 1.0f);
    // The camera matrix is the inverse taken before the depth offset.
    EXPECT_EQ(gsys_Camera.camera.m[3][2], 0.0f);

    // Oblique: depth z goes across, x down the texture, and height leans
    // across by the direction.
    const RenderVec slant{0.0f, -1.0f, 1.0f};
    const float h = std::sqrt(0.5f);
    gsys_SetObliqueCamera(&slant, 10.0f);
    struct Point {
        float x, y, z;
        float clipX, clipY, clipZ;
    };
    for (const Point q : {Point{0, 0, 5, 0.5f, 0, -0.00005f + 0.0005f * 0.1f},
                          Point{10, 0, 0, 0, -1, -0.00005f + 0.0005f * 0.1f},
                          Point{0, 10, 0, h, 0, -0.00005f + 0.0005f * (0.1f - 10 * h)}}) {
        Transform(gsys_Camera.viewProj, q.x, q.y, q.z, out);
        EXPECT_NEAR(out[0], q.clipX, 1e-6) << q.x << "," << q.y << "," << q.z;
        EXPECT_NEAR(out[1], q.clipY, 1e-6);
        EXPECT_NEAR(out[2], q.clipZ, 1e-7);
    }
}

TEST_F(GsysTest, TheProjectedShadowMatricesMapTheShadowToTexture) {
    Open();
    gsys_ResetScene(1024);
    const RenderVec a{0.2f, -1.0f, 0.1f}, b{1.0f, 0.0f, 0.0f}, p{10.0f, 20.0f, 30.0f};
    constexpr float kSize = 4.0f;
    RenderMatrix m0, m1;
    gsys_BuildProjectedTexMatrices(&a, kSize, &p, &b, false, &m0, &m1);
    const RenderMatrix fa = *math_MatFromDirection(&a);
    const float across[3] = {fa.m[0][0], fa.m[1][0], fa.m[2][0]}, up[3] = {fa.m[0][1], fa.m[1][1], fa.m[2][1]};
    float out[4];
    Transform(m0, p.x, p.y, p.z, out);
    EXPECT_NEAR(out[0], 0.5f, 1e-6);
    EXPECT_NEAR(out[1], 0.5f, 1e-6);
    // One unit of texture per 2 x size: u grows across, v falls upwards.
    Transform(m0, p.x + across[0] * kSize, p.y + across[1] * kSize, p.z + across[2] * kSize, out);
    EXPECT_NEAR(out[0], 1.0f, 1e-5);
    Transform(m0, p.x + up[0] * kSize, p.y + up[1] * kSize, p.z + up[2] * kSize, out);
    EXPECT_NEAR(out[1], 0.0f, 1e-5);
    // The second: u is the depth along b, v the depth along a scaled by k x 0.333.
    Transform(m1, p.x + 2.0f, p.y - 8.0f, p.z, out);
    const float k = 0.5f / kSize, third = gsystest::FromBits(0x3EAA7EFA);
    EXPECT_NEAR(out[0], 0.5f + 2.0f * k, 1e-6);
    const float depthA = (2.0f * a.x - 8.0f * a.y) / std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    EXPECT_NEAR(out[1], 0.5f + depthA * k * k * third, 1e-6);

    // Set: camera-space forms on stages 0 and 1, world forms in c32-c39.
    RenderMatrix view = gsystest::Identity();
    view.m[3][1] = -3.0f;
    gsys_SetViewport(0, 0, 64, 64);
    gsys_SetCamera(&view, 90.0f);
    gsys_SetProjectedTexMatrices(&a, kSize, &p, &b);
    EXPECT_EQ(ghw_Module.stageMode[0], 12u);
    EXPECT_EQ(ghw_Module.stageMode[1], 12u);
    // A camera-space point through stage 0 lands where its world point does through c32.
    const RenderMatrix stage0 = DeviceTransform(gfx8::TS_TEXTURE0);
    Transform(stage0, p.x, p.y - 3.0f, p.z, out);
    EXPECT_NEAR(out[0], 0.5f, 1e-5);
    EXPECT_NEAR(out[1], 0.5f, 1e-5);
    float c32[16];
    Ghw::GetDevice()->GetVertexShaderConstant(32, c32, 4);
    EXPECT_EQ(std::memcmp(c32, &m0, sizeof c32), 0);
    float c36[16];
    Ghw::GetDevice()->GetVertexShaderConstant(36, c36, 4);
    EXPECT_EQ(std::memcmp(c36, &m1, sizeof c36), 0);
}

TEST_F(GsysTest, TheClipSwapsReturnWhatWasThere) {
    gsys_ResetScene(1024);
    EXPECT_EQ(gsys_SwapNearPlane(0.05f), 0.2f);
    EXPECT_EQ(gsys_SwapNearPlane(0.2f), 0.05f);
    EXPECT_EQ(gsys_SwapFarPlane(50.0f), 1024.0f);
    EXPECT_EQ(gsys_SwapFarPlane(1024.0f), 50.0f);
}

TEST_F(GsysTest, TheFogModesChooseTheStartAndTheKind) {
    Open();
    struct Case {
        int32_t mode;
        float start;
        uint32_t rangeFog;  // linear fog has range fog on, exponential off
    };
    for (const Case c : {Case{2, 50.0f, 1}, Case{3, 25.0f, 1}, Case{1, 10.0f, 1}, Case{7, 10.0f, 1}, Case{0, 10.0f, 0}}) {
        gsys_SetFogRange(10.0f, 100.0f, c.mode);
        EXPECT_EQ(gsys_Camera.fogStart, c.start) << c.mode;
        EXPECT_EQ(gsys_Camera.fogEnd, 100.0f);
        const FogParams& f = ghw_Module.fog[0];
        EXPECT_EQ(f.rangeFog, c.rangeFog) << c.mode;
        if (c.rangeFog != 0) {
            EXPECT_EQ(f.start, gsystest::Bits(c.start)) << c.mode;
            EXPECT_EQ(f.end, gsystest::Bits(100.0f));
        } else {
            EXPECT_NEAR(gsystest::FromBits(f.density), std::log(64.0f) / 100.0f, 1e-7);
        }
    }
    gsys_SetFogColor(0x123456);
    EXPECT_EQ(gsys_Camera.fogColor, 0x123456u);
    EXPECT_EQ(ghw_Module.fogColor & 0xFFFFFF, 0x123456u);
}

}  // namespace
