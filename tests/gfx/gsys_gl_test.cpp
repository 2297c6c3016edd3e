// The render layer on GL, on the software rasteriser: the darkened screen,
// a sphere under the scene lights and a projected shadow texture against
// the fixed-function oracle, and the scene cube's faces rendered a call
// each.
#include <cmath>
#include <cstring>
#include <vector>

#include "cube_faces.h"
#include "gfx/glib2/gtexture.h"
#include "gsys_fixture.h"
#include "platform/gfx8/core/core.h"
#include "platform/gfx8/gl/gl_host.h"
#include "testkit/ffref.h"
#include "testkit/gfx8test.h"

namespace {

using gsystest::GsysTest;

// The camera-space point at depth that lands on vertex (i, j)'s pixel.
RenderVec OnPixel(const gfx8test::Grid& g, uint32_t i, uint32_t j, float depth) {
    const float cx = gfx8test::ClipX(gsys_Camera.viewport, static_cast<float>(g.PixelX(i)));
    const float cy = gfx8test::ClipY(gsys_Camera.viewport, static_cast<float>(g.PixelY(j)));
    return RenderVec{cx * depth / gsys_Camera.projection.m[0][0], cy * depth / gsys_Camera.projection.m[1][1], depth};
}

class GsysGl : public GsysTest {
protected:
    static constexpr uint32_t kSide = 32;
    void SetUp() override {
        GsysTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
    }
    void TearDown() override {
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        GsysTest::TearDown();
    }
    void OpenScene(uint32_t clear) {
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kSide, kSide, 1, 1, 32, 0), kGhwOk);
        Ghw::SetClearColor(clear);
        Ghw::Clear(nullptr, 3);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    }
    // Viewport, a camera turned by yaw and the world matrix that undoes it,
    // so that grids are built in camera space; culling, depth, fog and
    // blending off. The view.
    RenderMatrix TurnedCamera(float yaw, float fov) {
        gsys_SetViewport(0, 0, kSide, kSide);
        RenderMatrix view;
        math_MatRotateY(&view, yaw);
        gsys_SetCamera(&view, fov);
        const RenderMatrix world = *math_MatInverse(&view);
        gsys_SetWorldMatrix(&world);
        gfx8::Device* d = Ghw::GetDevice();
        d->SetRenderState(gfx8::RS_CULLMODE, gfx8::CULL_NONE);
        d->SetRenderState(gfx8::RS_ZENABLE, 0);
        d->SetRenderState(gfx8::RS_FOGENABLE, 0);
        d->SetRenderState(gfx8::RS_ALPHABLENDENABLE, 0);
        return view;
    }
    gfx8test::Image EndAndShoot() {
        Ghw::EndScene();
        gfx8test::Image img;
        img.width = img.height = kSide;
        img.argb.assign(kSide * kSide, 0);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), kSide * kSide, 1), kGhwOk);
        for (uint32_t& p : img.argb) p |= 0xFF000000u;
        return img;
    }
};

uint32_t Darkened(uint32_t argb) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) out |= ((argb >> shift & 0xFF) * 0x60 / 0xFF) << shift;
    return out;
}

TEST_F(GsysGl, DarkeningMultipliesTheScreenBy0x60Over0xFF) {
    OpenScene(0xFFFF8040);
    gsys_DarkenScreen(kSide, kSide);
    const gfx8test::Image img = EndAndShoot();
    for (uint32_t y = 0; y < kSide; y += 5)
        for (uint32_t x = 0; x < kSide; x += 3) EXPECT_PIXEL(img, x, y, Darkened(0xFFFF8040), 1);
    uint32_t src = 0, dst = 0;
    Ghw::GetDevice()->GetRenderState(gfx8::RS_SRCBLEND, &src);
    Ghw::GetDevice()->GetRenderState(gfx8::RS_DESTBLEND, &dst);
    EXPECT_EQ(src, gfx8::BLEND_SRCALPHA);
    EXPECT_EQ(dst, gfx8::BLEND_INVSRCALPHA);
}

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
};
constexpr uint32_t kLitFvf = gfx8::FVF_XYZ | gfx8::FVF_NORMAL | gfx8::FVF_DIFFUSE;

// The front of a sphere seen by the camera: vertices on whole pixels at
// depth 10, each with the sphere's normal there.
gfx8test::Grid SphereGrid() {
    gfx8test::Grid g = gfx8test::MakeGrid(sizeof(LitVertex), 2, 2, 4, 8, 8);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            const RenderVec p = OnPixel(g, i, j, 10.0f);
            const float sx = static_cast<float>(i) / 3.6f - 0.97f, sy = static_cast<float>(j) / 3.6f - 0.97f;
            const float sz = -std::sqrt(std::fmax(0.0f, 1.0f - sx * sx - sy * sy) + 0.01f);
            const LitVertex v{p.x, p.y, p.z, sx, sy, sz, 0xFF081020};
            std::memcpy(g.Vertex(i, j), &v, sizeof v);
        }
    return g;
}

TEST_F(GsysGl, ASphereUnderSunFillAndHemisphereMatchesTheOracle) {
    OpenScene(0xFF202020);
    gsys_ResetScene(1024);
    SceneLightRecord lights{};
    lights.sunOn = 1;
    lights.sun[0] = 0.9f, lights.sun[1] = 0.8f, lights.sun[2] = 0.6f;
    lights.fillOn = 1;
    lights.fill[0] = 0.1f, lights.fill[1] = 0.15f, lights.fill[2] = 0.3f;
    lights.sky[0] = 0.3f, lights.sky[1] = 0.4f, lights.sky[2] = 0.6f;
    lights.ground[0] = 0.2f, lights.ground[1] = 0.15f, lights.ground[2] = 0.1f;
    lights.hemisphere = 0.8f;
    gsys_SetSceneLights(&lights);
    TurnedCamera(0.6f, 70.0f);  // sideways, so the sun's side shows
    gfx8::Device* d = Ghw::GetDevice();
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(0, gfx8::TSS_COLOROP, gfx8::TOP_SELECTARG1);
    d->SetTextureStageState(0, gfx8::TSS_COLORARG1, gfx8::TA_DIFFUSE);
    d->SetTextureStageState(1, gfx8::TSS_COLOROP, gfx8::TOP_DISABLE);
    const gfx8test::Grid g = SphereGrid();
    d->SetVertexShader(kLitFvf);
    d->DrawIndexedPrimitiveUP(gfx8::PT_TRIANGLELIST, 0, g.cols * g.rows, static_cast<uint32_t>(g.indices.size() / 3),
                              g.indices.data(), gfx8::FMT_INDEX16, g.vertices.data(), g.stride);
    const gfx8test::Image img = EndAndShoot();
    const gfx8::DeviceState& s = gfx8::core_State(d);
    const gfx8test::Image* none[4] = {};
    uint32_t lit = 0;
    for (uint32_t j = 1; j + 1 < g.rows; ++j)
        for (uint32_t i = 1; i + 1 < g.cols; ++i) {
            const uint8_t* v = g.Vertex(i, j);
            const ffref::VertexOut out = ffref::ProcessVertex(s, ffref::ReadVertex(kLitFvf, v));
            ASSERT_NEAR(out.x, g.PixelX(i), 1e-2);
            ASSERT_NEAR(out.y, g.PixelY(j), 1e-2);
            const uint32_t want = gfx8test::ExpectAtVertex(s, kLitFvf, v, none, 0xFF202020);
            EXPECT_PIXEL(img, g.PixelX(i), g.PixelY(j), want, 1) << "vertex " << i << "," << j;
            if ((want & 0xFF) > 0x40) ++lit;
        }
    EXPECT_GT(lit, 6u);  // the lights reach a good part of it
}

// A grid in front of a turned camera, textured through the projected
// shadow's first matrix on stage 0 (camera-space positions): each vertex
// shows the texel the oracle finds at its coordinates, and the vertex at
// the shadow's position shows the texel at (0.5, 0.5).
TEST_F(GsysGl, TheProjectedShadowTextureLandsWhereItsMatrixSendsEachPoint) {
    OpenScene(0xFF202020);
    gsys_ResetScene(1024);
    const RenderMatrix view = TurnedCamera(0.4f, 90.0f);
    gsys_LightingOff();
    gfx8test::Grid g = gfx8test::MakeGrid(sizeof(RenderVec), 2, 2, 4, 8, 8);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            const RenderVec p = OnPixel(g, i, j, 10.0f);
            std::memcpy(g.Vertex(i, j), &p, sizeof p);
        }
    // The shadow's centre is the world point of vertex (3, 4), seen along the view.
    const RenderVec c = OnPixel(g, 3, 4, 10.0f);
    float w[4];
    math_MatTransformVec4(math_MatInverse(&view), &c, w);
    const RenderVec position{w[0], w[1], w[2]}, along{view.m[0][2], view.m[1][2], view.m[2][2]},
        across{1.0f, 0.0f, 0.0f};
    gsys_SetProjectedTexMatrices(&along, 12.0f, &position, &across);

    std::vector<uint32_t> texels(8 * 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) texels[y * 8 + x] = 0xFF000000u | (x * 32) << 16 | (y * 32) << 8 | 0x80;
    GTexture* t = GTexture::CreateFromPixels("shadow texels", texels.data(), 8, 8, 0, GTF_ONELEVEL);
    ASSERT_NE(t, nullptr);
    gfx8::Device* d = Ghw::GetDevice();
    d->SetTexture(0, t->texture);
    d->SetTextureStageState(0, gfx8::TSS_MAGFILTER, gfx8::TEXF_POINT);
    d->SetTextureStageState(0, gfx8::TSS_MINFILTER, gfx8::TEXF_POINT);
    d->SetTextureStageState(0, gfx8::TSS_MIPFILTER, gfx8::TEXF_NONE);
    d->SetTextureStageState(0, gfx8::TSS_COLOROP, gfx8::TOP_SELECTARG1);
    d->SetTextureStageState(0, gfx8::TSS_COLORARG1, gfx8::TA_TEXTURE);
    d->SetTextureStageState(1, gfx8::TSS_COLOROP, gfx8::TOP_DISABLE);
    constexpr uint32_t kFvf = gfx8::FVF_XYZ;
    d->SetVertexShader(kFvf);
    d->DrawIndexedPrimitiveUP(gfx8::PT_TRIANGLELIST, 0, g.cols * g.rows, static_cast<uint32_t>(g.indices.size() / 3),
                              g.indices.data(), gfx8::FMT_INDEX16, g.vertices.data(), g.stride);
    const gfx8::DeviceState& s = gfx8::core_State(d);
    float at[4];
    const ffref::VertexOut o = ffref::ProcessVertex(s, ffref::ReadVertex(kFvf, g.Vertex(3, 4)));
    ffref::StageCoord(s, 0, o.tex[0], at);
    EXPECT_NEAR(at[0], 0.5f, 1e-5);
    EXPECT_NEAR(at[1], 0.5f, 1e-5);
    // Asked before the scene's end unbinds the texture.
    const gfx8test::Image texture{8, 8, texels};
    const gfx8test::Image* textures[4] = {&texture, nullptr, nullptr, nullptr};
    std::vector<uint32_t> want;
    for (uint32_t j = 1; j + 1 < g.rows; ++j)
        for (uint32_t i = 1; i + 1 < g.cols; ++i)
            want.push_back(gfx8test::ExpectAtVertex(s, kFvf, g.Vertex(i, j), textures, 0xFF202020));
    const gfx8test::Image img = EndAndShoot();
    size_t n = 0;
    for (uint32_t j = 1; j + 1 < g.rows; ++j)
        for (uint32_t i = 1; i + 1 < g.cols; ++i)
            EXPECT_PIXEL(img, g.PixelX(i), g.PixelY(j), want[n++], 1) << "vertex " << i << "," << j;
}

// Each face cleared to a colour of its own and darkened, as the world's
// face renderer does.
constexpr uint32_t kFaceColour[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
void ColourFace(const gfx8::Matrix*, uint32_t face) {
    Ghw::GetDevice()->Clear(0, nullptr, gfx8::CLEAR_TARGET, kFaceColour[face], 1.0f, 0);
    gsys_DarkenScreen(256, 256);
}

TEST_F(GsysGl, SixCubeRendersFillTheSceneCubesFacesInOrder) {
    OpenScene(0xFF000000);
    gsys_ResetScene(1024);
    gsys_CreateEnvCubes();
    ASSERT_NE(gsys_Objects.sceneCube, nullptr);
    for (int i = 0; i < 6; ++i) gsys_RenderEnvCube(0.0f, 1.0f, 2.0f, ColourFace);
    Ghw::EndScene();
    for (uint32_t f = 0; f < 6; ++f) {
        const std::vector<uint32_t> face = ghwtest::cube_ReadFace(gsys_Objects.sceneCube, f);
        ASSERT_EQ(face.size(), 256u * 256u);
        const gfx8test::Image img{256, 256, face};
        for (uint32_t y : {0u, 128u, 255u})
            for (uint32_t x : {0u, 128u, 255u}) EXPECT_PIXEL(img, x, y, Darkened(kFaceColour[f]) & 0xFFFFFF, 1) << "face " << f;
    }
    gsys_FreeEnvCubes();
}

}  // namespace
