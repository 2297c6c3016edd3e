// The terrain's light passes on GL, on the software rasteriser: a light
// over a flat ground seen from above, through the projected pass against
// the fixed-function oracle and the Gaussian it must show, and through the
// per-pixel pass against the shader interpreter.
#include <cmath>
#include <cstring>
#include <vector>

#include "gfx/glib2/genvcube.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/light.h"
#include "gsys_fixture.h"
#include "platform/gfx8/core/core.h"
#include "platform/gfx8/gl/gl_host.h"
#include "platform/gfx8/shader/interp.h"
#include "platform/gfx8/x/gfx8x.h"
#include "testkit/ffref.h"
#include "testkit/gfx8test.h"

namespace {

using gsystest::GsysTest;

struct GroundVertex {
    float x, y, z;
    float nx, ny, nz;
};
constexpr uint32_t kGroundFvf = gfx8::FVF_XYZ | gfx8::FVF_NORMAL;

class LightGl : public GsysTest {
protected:
    static constexpr uint32_t kSide = 32;
    static constexpr float kHeight = 10.0f;  // the eye above the ground
    void SetUp() override {
        GsysTest::SetUp();
        light_ResetProcess();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
    }
    void TearDown() override {
        light_ResetProcess();
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        GsysTest::TearDown();
    }
    void OpenScene() {
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kSide, kSide, 1, 1, 32, 0), kGhwOk);
        Ghw::SetClearColor(0xFF000000);
        Ghw::Clear(nullptr, 3);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_ResetScene(1024);
        light_ResetAll();
        // The eye looks straight down onto the ground (render y = 0): right
        // is render x, up render z.
        camera = RenderMatrix{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, kHeight, 0, 1}}};
        gsys_SetViewport(0, 0, kSide, kSide);
        const RenderMatrix view = *math_MatInverse(&camera);
        gsys_SetCamera(&view, 90.0f);
        RenderMatrix identity;
        math_MatIdentity(&identity);
        gsys_SetWorldMatrix(&identity);
        gfx8::Device* d = Ghw::GetDevice();
        d->SetRenderState(gfx8::RS_CULLMODE, gfx8::CULL_NONE);
        d->SetRenderState(gfx8::RS_ZENABLE, 0);
        d->SetRenderState(gfx8::RS_FOGENABLE, 0);
        d->SetRenderState(gfx8::RS_LIGHTING, 1);
        d->SetRenderState(gfx8::RS_AMBIENT, 0xFFFFFFFF);
    }
    // The ground point that lands on vertex (i, j)'s pixel.
    RenderVec GroundAt(const gfx8test::Grid& g, uint32_t i, uint32_t j) const {
        const float cx = gfx8test::ClipX(gsys_Camera.viewport, static_cast<float>(g.PixelX(i)));
        const float cy = gfx8test::ClipY(gsys_Camera.viewport, static_cast<float>(g.PixelY(j)));
        const RenderVec p{cx * kHeight / gsys_Camera.projection.m[0][0],
                          cy * kHeight / gsys_Camera.projection.m[1][1], kHeight};
        float w[4];
        math_MatTransformVec4(&camera, &p, w);
        return RenderVec{w[0], w[1], w[2]};
    }
    gfx8test::Grid Ground() const {
        gfx8test::Grid g = gfx8test::MakeGrid(sizeof(GroundVertex), 1, 1, 2, 16, 16);
        for (uint32_t j = 0; j < g.rows; ++j)
            for (uint32_t i = 0; i < g.cols; ++i) {
                const RenderVec p = GroundAt(g, i, j);
                const GroundVertex v{p.x, p.y, p.z, 0, 1, 0};
                std::memcpy(g.Vertex(i, j), &v, sizeof v);
            }
        return g;
    }
    static void Draw(const gfx8test::Grid& g, uint32_t fvf) {
        gfx8::Device* d = Ghw::GetDevice();
        d->SetVertexShader(fvf);
        d->DrawIndexedPrimitiveUP(gfx8::PT_TRIANGLELIST, 0, g.cols * g.rows,
                                  static_cast<uint32_t>(g.indices.size() / 3), g.indices.data(), gfx8::FMT_INDEX16,
                                  g.vertices.data(), g.stride);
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
    static gfx8test::Image Falloff() {
        gfx8test::Image t{64, 64, std::vector<uint32_t>(64 * 64)};
        EXPECT_EQ(GTexture::ReadPixels(light_Objects.light2d, t.argb.data(), 0), kGhwOk);
        return t;
    }
    RenderMatrix camera{};
};

TEST_F(LightGl, AProjectedLightShowsAGaussianCentredBelowIt) {
    OpenScene();
    const gfx8test::Grid g = Ground();
    // A light a unit above the ground point of vertex (6, 9), reaching 8
    // units, grey so that the pass does not saturate.
    RenderVec above = GroundAt(g, 6, 9);
    above.y += 1.0f;
    FixVec at;
    math_RenderVecToFix(&at, &above);
    const LightHandle h = light_Create(&at, 8 * 65536, 0x808080, 0, 0);
    ASSERT_NE(h, 0u);
    light_SetupTerrainPass(h, 1);
    Draw(g, kGroundFvf);
    const gfx8::DeviceState& s = gfx8::core_State(Ghw::GetDevice());
    const gfx8test::Image falloff = Falloff();
    const gfx8test::Image* textures[4] = {&falloff, &falloff, nullptr, nullptr};
    std::vector<uint32_t> want;
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i)
            want.push_back(gfx8test::ExpectAtVertex(s, kGroundFvf, g.Vertex(i, j), textures, 0xFF000000));
    const gfx8test::Image img = EndAndShoot();
    // The last row and column lie on the viewport's far edges, which the
    // rasteriser does not fill.
    for (uint32_t j = 0; j + 1 < g.rows; ++j)
        for (uint32_t i = 0; i + 1 < g.cols; ++i)
            EXPECT_PIXEL(img, g.PixelX(i), g.PixelY(j), want[j * g.cols + i], 2) << "vertex " << i << "," << j;

    // Brightest below the light, falling as e^(-d^2 / 16) with the ground
    // distance d (u - 0.5 = d / 16 across the texture's Gaussian), and dark
    // beyond the radius.
    auto green = [&](uint32_t i, uint32_t j) {
        return static_cast<float>(img.argb[g.PixelY(j) * kSide + g.PixelX(i)] >> 8 & 0xFF);
    };
    const float peak = green(6, 9);
    EXPECT_GT(peak, 60.0f);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            const RenderVec p = GroundAt(g, i, j), c = GroundAt(g, 6, 9);
            const float d2 = (p.x - c.x) * (p.x - c.x) + (p.z - c.z) * (p.z - c.z);
            EXPECT_NEAR(green(i, j) / peak, std::exp(-d2 / 16.0f), 0.05f) << "vertex " << i << "," << j;
        }
}

// The light shader's reads as the device makes them: the normalising cube
// by direction, a flat normal map, and the falloff bilinear and clamped.
class PassSampler : public gfx8::shader::Sampler {
public:
    PassSampler(const gfx8test::Image& falloff, uint32_t normal) : falloff_(falloff), normal_(normal) {}
    void Sample(uint32_t stage, const float coord[3], float out[4]) override {
        ffref::Color c{0, 0, 0, 1};
        if (stage == 0) {
            const float l = std::sqrt(coord[0] * coord[0] + coord[1] * coord[1] + coord[2] * coord[2]);
            for (int k = 0; k < 3; ++k) out[k] = l > 0.0f ? coord[k] / l * 0.5f + 0.5f : 0.5f;
            out[3] = 1.0f;
            return;
        }
        if (stage == 1) c = ffref::FromArgb(normal_);
        if (stage >= 2)
            c = ffref::SampleLinearClamped(falloff_.argb.data(), falloff_.width, falloff_.height, coord[0], coord[1]);
        out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    }

private:
    const gfx8test::Image& falloff_;
    uint32_t normal_;
};

gfx8::shader::Program LightProgram() {
    const char* text = light_ShaderText();
    gfx8::XBuffer* code = nullptr;
    gfx8::shader::Program p;
    EXPECT_EQ(gfx8::gfx8x_AssembleShader(text, static_cast<uint32_t>(std::strlen(text)), 0, nullptr, &code, nullptr),
              gfx8::OK);
    if (code == nullptr) return p;
    std::string why;
    EXPECT_TRUE(gfx8::shader::ir_Decode(static_cast<const uint32_t*>(code->GetBufferPointer()),
                                        code->GetBufferSize() / 4, &p, &why))
        << why;
    code->Release();
    return p;
}

TEST_F(LightGl, ThePerPixelLightMatchesTheShaderInterpreter) {
    OpenScene();
    gsys_CreateEnvCubes();
    ASSERT_TRUE(GEnvCube::IsLive(gsys_Objects.normalCube));
    ASSERT_NE(light_Objects.perPixelA, nullptr);
    const gfx8test::Grid g = Ground();
    RenderVec above = GroundAt(g, 9, 5);
    above.y += 1.0f;
    FixVec at;
    math_RenderVecToFix(&at, &above);
    const LightHandle h = light_Create(&at, 8 * 65536, 0xFFE0C0, 0, 0);
    ASSERT_NE(h, 0u);
    // The flat ground's normal map: straight up in the pass's frame.
    constexpr uint32_t kUp = 0xFF80FF80;
    const std::vector<uint32_t> up(4 * 4, kUp);
    GTexture* normals = GTexture::CreateFromPixels("flat normals", up.data(), 4, 4, 0, GTF_ONELEVEL);
    ASSERT_NE(normals, nullptr);
    light_SetupTerrainBumpPass(h, 1, normals);
    Draw(g, kGroundFvf);
    gfx8::Device* d = Ghw::GetDevice();
    const gfx8::DeviceState& s = gfx8::core_State(d);
    const gfx8::shader::Program program = LightProgram();
    const gfx8test::Image falloff = Falloff();
    PassSampler sampler(falloff, kUp);
    std::vector<uint32_t> want;
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            const ffref::VertexOut o = ffref::ProcessVertex(s, ffref::ReadVertex(kGroundFvf, g.Vertex(i, j)));
            gfx8::shader::PixelIn in{};
            for (uint32_t k = 0; k < 4; ++k) std::memcpy(in.t[k], o.tex[k], sizeof in.t[k]);
            const ffref::Color dc[2] = {o.diffuse, o.specular};
            for (uint32_t k = 0; k < 2; ++k) {
                in.v[k][0] = dc[k].r, in.v[k][1] = dc[k].g, in.v[k][2] = dc[k].b, in.v[k][3] = dc[k].a;
            }
            float out[4] = {};
            gfx8::shader::Interp::Pixel(program, s.pixelConstants, in, &sampler, out);
            want.push_back(ffref::ToArgb(ffref::Color{out[0], out[1], out[2], 1.0f}));
        }
    const gfx8test::Image img = EndAndShoot();
    uint32_t lit = 0;
    for (uint32_t j = 0; j + 1 < g.rows; ++j)
        for (uint32_t i = 0; i + 1 < g.cols; ++i) {
            const uint32_t w = want[j * g.cols + i];
            if ((w >> 16 & 0xFF) > 0x40) ++lit;
            EXPECT_PIXEL(img, g.PixelX(i), g.PixelY(j), w, 4) << "vertex " << i << "," << j;
        }
    EXPECT_GT(lit, 6u);  // the light reaches a good part of the ground
    EXPECT_GT(img.argb[g.PixelY(5) * kSide + g.PixelX(9)] >> 16 & 0xFF, 0xC0u);  // right below the light
}

}  // namespace
