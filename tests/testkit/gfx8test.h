// gfx8test: the headless pixel harness. One GL context per test binary
// (EGL surfaceless, the software rasteriser forced), a device per scene,
// snapshots through the path the game's snapshot takes (GetRenderTarget,
// an image surface, CopyRects, a read-only lock), pixel and golden-image
// assertions with tolerances. On a failed golden comparison the actual
// image and a difference image go to $TEST_ARTIFACTS (else the working
// folder); running a test binary with --update-goldens rewrites them.
//
//   gfx8test::Scene s(64, 64);
//   s.Clear(0xFF000000);
//   s.DrawTL({...});
//   auto img = s.Snapshot();
//   EXPECT_PIXEL(img, 3, 5, 0xFFFEFEFE, 1);
//   EXPECT_NEAR_GOLDEN(img, "mirror_quad.tga", 2, 0.1);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/gfx8.h"
#include "platform/gfx8/gl/gl_executor.h"
#include "testkit/tga.h"

namespace gfx8test {

// The process's GL executor on its context; null (with the reason in the
// failure of the test that asked) when there is no GL.
gfx8::gl::GlExecutor* Gl();
// Leaves the thread without it (before a test makes another current), and
// makes it current again.
void ReleaseGl();
void MakeGlCurrent();

inline constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// A float render state's word.
uint32_t FloatBits(float f);

// The pre-transformed vertex of 2D drawing (FVF 0x2C4).
struct TLVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u0, v0, u1, v1;
};
inline constexpr uint32_t kTLFvf = 0x2C4;

class Scene {
public:
    // A device with a back buffer of this size and format and an automatic
    // depth buffer (FMT_UNKNOWN: none) on the GL executor; windowed, or full
    // screen (in a display mode of that size), as the game asks for formats
    // with alpha.
    explicit Scene(uint32_t width, uint32_t height, gfx8::Format backBuffer = gfx8::FMT_X8R8G8B8,
                   gfx8::Format depth = gfx8::FMT_D24S8, bool fullScreen = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    bool Ok() const { return dev != nullptr; }
    const gfx8::DeviceState& State() const { return gfx8::core_State(dev); }

    void Clear(uint32_t argb, float z = 1.0f, uint32_t stencil = 0);
    // Draws from memory in a scene with the FVF given.
    void Draw(uint32_t fvf, uint32_t type, const void* vertices, uint32_t count, uint32_t stride);
    void DrawTL(const std::vector<TLVertex>& strip, uint32_t type = gfx8::PT_TRIANGLESTRIP);
    // A pre-transformed rectangle [x0, x1) x [y0, y1) as a strip, with texture
    // coordinates (u0, v0) to (u1, v1) on both sets.
    void Quad(float x0, float y0, float x1, float y1, uint32_t diffuse, uint32_t specular = 0xFF000000,
              float z = 0.0f, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);

    // The render target as the game's snapshot reads it.
    Image Snapshot();
    Image Snapshot(gfx8::Surface* target);

    // A one-level texture filled from 0xAARRGGBB texels (top row first),
    // converted to the format (DXT formats encoded).
    gfx8::Texture* MakeTexture(uint32_t width, uint32_t height, gfx8::Format format,
                               const std::vector<uint32_t>& argb, uint32_t pool = gfx8::POOL_MANAGED);
    // Sets the fixed-function state of one stage: COLOROP(c1, c2) and
    // ALPHAOP(a1, a2).
    void Stage(uint32_t stage, uint32_t colorOp, uint32_t c1, uint32_t c2, uint32_t alphaOp, uint32_t a1,
               uint32_t a2);
    // Unlit, stage 0 showing the diffuse colour, or the texture as it is.
    void FlatColor();
    void TextureOnly(gfx8::BaseTexture* texture);

    gfx8::Root* root = nullptr;
    gfx8::Device* dev = nullptr;
    gfx8::PresentParameters pp{};
};

// A grid of cols x rows vertices `step` pixels apart from (x0, y0), drawn
// as an indexed triangle list. A pixel at a vertex shows exactly that
// vertex's attributes, so the oracle's per-vertex answer can be checked
// there without rasterising on the CPU.
struct Grid {
    uint32_t cols = 0, rows = 0, stride = 0;
    uint32_t x0 = 0, y0 = 0, step = 1;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint8_t* Vertex(uint32_t i, uint32_t j) {
        return &vertices[(static_cast<size_t>(j) * cols + i) * stride];
    }
    const uint8_t* Vertex(uint32_t i, uint32_t j) const {
        return &vertices[(static_cast<size_t>(j) * cols + i) * stride];
    }
    uint32_t PixelX(uint32_t i) const { return x0 + i * step; }
    uint32_t PixelY(uint32_t j) const { return y0 + j * step; }
};
Grid MakeGrid(uint32_t stride, uint32_t x0, uint32_t y0, uint32_t step, uint32_t cols, uint32_t rows);
void DrawGrid(Scene& s, uint32_t fvf, const Grid& g);
// Clip coordinates of a pixel of the viewport with identity transforms.
float ClipX(const gfx8::Viewport& vp, float px);
float ClipY(const gfx8::Viewport& vp, float py);

// What the oracle says a pixel at a vertex shows: the vertex processed,
// each stage's texture sampled from its image (null: none; point sampled
// and wrapped, or bilinear and clamped when its MAGFILTER is LINEAR), the
// stages, and, with blending on, blended over dst, as the bound render
// target keeps it (alpha 1 without an alpha channel). *passes: the alpha
// test.
uint32_t ExpectAtVertex(const gfx8::DeviceState& s, uint32_t fvf, const void* vertex,
                        const Image* const textures[4], uint32_t dst, bool* passes = nullptr);

::testing::AssertionResult PixelNear(const Image& image, uint32_t x, uint32_t y, uint32_t expected,
                                     int tolerance);
::testing::AssertionResult NearGolden(const Image& image, const char* name, int tolerance,
                                      double maxBadPercent);
// The same comparison with a golden image read elsewhere (named in the
// failure): at most maxBadPercent of the pixels further than tolerance in
// any channel.
::testing::AssertionResult NearImage(const Image& image, const Image& golden, const std::string& name,
                                     int tolerance, double maxBadPercent);
// Writes <label>_actual.tga, and <label>_diff.tga when an expected image is
// given, to the artifact folder.
void WriteArtifacts(const Image& actual, const Image* expected, const std::string& label);

}  // namespace gfx8test

#define EXPECT_PIXEL(img, x, y, argb, tol) EXPECT_TRUE(::gfx8test::PixelNear(img, x, y, argb, tol))
#define EXPECT_NEAR_GOLDEN(img, name, tol, pct) EXPECT_TRUE(::gfx8test::NearGolden(img, name, tol, pct))
