// The vertex half of the fixed-function emulation against the oracle:
// directional and point lights with the material sources, vertex fog,
// table fog and the specular-alpha fog of pre-transformed vertices,
// texture transforms with the (u, v, 1, 0) expansion, camera-space
// coordinate generation and vertex blending. Each draws a grid of vertices
// on whole pixels and checks the pixel at every inner vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/ffref.h"
#include "testkit/gfx8test.h"

using namespace gfx8;
using gfx8test::Grid;
using gfx8test::Image;
using gfx8test::Scene;

namespace {

// With the 8 by 8 grids below, which start at pixel 2 and step by 4, vertices land on columns and
// rows 2, 6, up to 30, so the whole grid fits the 32 pixel target.
constexpr uint32_t kSide = 32;
// Tests clear to this colour before drawing, and ExpectGrid hands it to the oracle as the pixel
// underneath, so both sides must use the same value.
constexpr uint32_t kBackground = 0xFF202020;

using gfx8test::FloatBits;

// Checks every inner vertex of a grid against the oracle.
void ExpectGrid(Scene& s, uint32_t fvf, const Grid& g, const Image* const textures[4], int tolerance,
                const std::string& what) {
    // The oracle reads s.State() as it stands now, so a caller must leave the state alone between
    // drawing the grid and calling this.
    const Image img = s.Snapshot();
    // Writing the bound as j + 1 < rows skips the outer vertices and also keeps an empty grid from
    // wrapping the unsigned count. An 8 by 8 grid gives 36 checks, i and j from 1 to 6.
    for (uint32_t j = 1; j + 1 < g.rows; ++j)
        for (uint32_t i = 1; i + 1 < g.cols; ++i) {
            const uint8_t* v = g.Vertex(i, j);
            const ffref::VertexOut out = ffref::ProcessVertex(s.State(), ffref::ReadVertex(fvf, v));
            // The oracle must put the vertex on the pixel about to be read, or the colours
            // compared would belong to different places. A failed ASSERT returns from this helper
            // alone; the calling test carries on, including any texture release at its end.
            ASSERT_NEAR(out.x, g.PixelX(i), 1e-3) << what;
            ASSERT_NEAR(out.y, g.PixelY(j), 1e-3) << what;
            const uint32_t want = gfx8test::ExpectAtVertex(s.State(), fvf, v, textures, kBackground);
            EXPECT_PIXEL(img, g.PixelX(i), g.PixelY(j), want, tolerance)
                << what << ", vertex " << i << "," << j;
        }
}

// Grids hold raw bytes, so the field order has to follow kLitFvf: position, normal, diffuse,
// specular, with no padding between them.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse, specular;
};
constexpr uint32_t kLitFvf = FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_SPECULAR;

// A grid of lit vertices at depths 0.2 to 0.8, with normals turning from
// facing the viewer to grazing, and colours of their own.
Grid LitGrid(const Viewport& vp, float normalScale) {
    // The size of the vertex struct is the grid's stride, so it must be the same struct that is
    // copied in below and that the FVF describes.
    Grid g = gfx8test::MakeGrid(sizeof(LitVertex), 2, 2, 4, 8, 8);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            // Over eight columns a runs from -1.2 to 1.25, and over eight rows b runs from -1.0 to
            // 1.1. The squared length of the resulting normal is 1 + sin²a sin²b before scaling,
            // so even a scale of 1 leaves many normals slightly longer than a unit.
            const float a = static_cast<float>(i) * 0.35f - 1.2f, b = static_cast<float>(j) * 0.3f - 1.0f;
            // Positions are computed back from the pixel wanted, which holds as long as world,
            // view and projection leave x and y as they are. Depth grows with i + j, from 0.2 at
            // the first vertex to 0.76 at the last. The colour channels reach at most 7 * 30 =
            // 210, so none spills into its neighbour.
            LitVertex v{gfx8test::ClipX(vp, static_cast<float>(g.PixelX(i))),
                        gfx8test::ClipY(vp, static_cast<float>(g.PixelY(j))),
                        0.2f + 0.08f * static_cast<float>(i + j) / 2.0f,
                        std::sin(a) * normalScale,
                        std::sin(b) * normalScale,
                        -std::cos(a) * std::cos(b) * normalScale,
                        0xFF000000u | (i * 30) << 16 | (j * 30) << 8 | 0x80,
                        0x40000000u | (j * 20) << 16 | 0x40 << 8 | (i * 20)};
            std::memcpy(g.Vertex(i, j), &v, sizeof v);
        }
    return g;
}

// Googletest builds a new fixture for each test, so render state, lights and transforms set in one
// test do not reach another. Cases looped over inside a single test do share the scene, which is
// why those loops set their state again every time.
class GlVertex : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use s.dev
        // without checking it.
        ASSERT_TRUE(s.Ok());
        s.Clear(kBackground);
    }
    Scene s{kSide, kSide};
};

TEST_F(GlVertex, DirectionalAndPointLightsFollowTheFormulas) {
    Light sun{};
    sun.Type = LIGHT_DIRECTIONAL;
    sun.Diffuse = {0.9f, 0.8f, 0.6f, 1};
    sun.Specular = {0.5f, 0.5f, 0.7f, 1};
    sun.Ambient = {0.05f, 0.1f, 0.05f, 1};
    sun.Direction = {0.3f, -0.5f, 0.8f};
    Light lamp{};
    lamp.Type = LIGHT_POINT;
    lamp.Diffuse = {0.2f, 0.7f, 1.0f, 1};
    lamp.Specular = {1, 1, 1, 1};
    lamp.Ambient = {0.1f, 0, 0.1f, 1};
    lamp.Position = {0.2f, 0.1f, -0.3f};
    // The range cuts through the grid. Vertex (3,3) is about 0.8 from the lamp and is lit, while
    // vertex (6,6) is about 1.3 away and gets nothing from it, so both sides of the cutoff are
    // checked.
    lamp.Range = 1.2f;
    // The three terms divide the light by 0.5 + 0.8 d + 0.3 d². At d = 0.8 that is about 1.33,
    // leaving roughly three quarters of it.
    lamp.Attenuation0 = 0.5f;
    lamp.Attenuation1 = 0.8f;
    lamp.Attenuation2 = 0.3f;
    Material m{};
    m.Diffuse = {0.8f, 0.6f, 0.9f, 0.7f};
    m.Ambient = {0.5f, 0.5f, 0.5f, 1};
    m.Specular = {0.6f, 0.7f, 0.8f, 1};
    m.Emissive = {0.05f, 0.02f, 0, 0};
    m.Power = 8;
    // The cases differ by few switches at a time, so a failing name points to one part of the
    // formula. The last two share normals scaled by 1.7: without normalising, that length goes
    // straight into the dot products, and with it the length has to drop out.
    const struct {
        const char* name;
        bool sun, lamp, specular, normalize, colorVertex, localViewer;
        float normalScale;
    } cases[] = {
        {"directional", true, false, false, false, false, true, 1},
        {"point", false, true, false, false, false, true, 1},
        {"both with specular", true, true, true, false, false, true, 1},
        {"specular, distant viewer", true, true, true, false, false, false, 1},
        {"vertex colours as material", true, true, true, false, true, true, 1},
        {"unnormalised normals", true, true, false, false, false, true, 1.7f},
        {"normalised normals", true, true, true, true, false, true, 1.7f},
    };
    for (const auto& c : cases) {
        s.Clear(kBackground);
        s.dev->SetRenderState(RS_LIGHTING, 1);
        s.dev->SetMaterial(&m);
        s.dev->SetRenderState(RS_AMBIENT, 0xFF181020);
        // The lights sit at indices 3 and 7, with gaps before and between them, so an
        // implementation that took light indices for consecutive slots would fail.
        s.dev->SetLight(3, &sun);
        s.dev->SetLight(7, &lamp);
        // Both switches are written in each case, since a light enabled by the case before would
        // otherwise stay on.
        s.dev->LightEnable(3, c.sun);
        s.dev->LightEnable(7, c.lamp);
        s.dev->SetRenderState(RS_SPECULARENABLE, c.specular);
        s.dev->SetRenderState(RS_NORMALIZENORMALS, c.normalize);
        s.dev->SetRenderState(RS_COLORVERTEX, c.colorVertex);
        s.dev->SetRenderState(RS_LOCALVIEWER, c.localViewer);
        // Set for all the cases, but just one of them turns RS_COLORVERTEX on. The others
        // therefore check that the source is ignored and the material's own ambient is used while
        // vertex colours are off.
        s.dev->SetRenderState(RS_AMBIENTMATERIALSOURCE, MCS_COLOR2);
        const Grid g = LitGrid(s.State().viewport, c.normalScale);
        gfx8test::DrawGrid(s, kLitFvf, g);
        ExpectGrid(s, kLitFvf, g, nullptr, 1, c.name);
    }
}

// A check that does not go through the oracle, so a mistake shared by the renderer and the oracle
// would still show here.
TEST_F(GlVertex, LightingCanBeCheckedAgainstAHandValue) {
    // One directional light straight into a normal facing the viewer:
    // colour = emissive + ambient x AMBIENT + diffuse x light.
    Light sun{};
    sun.Type = LIGHT_DIRECTIONAL;
    sun.Diffuse = {0.5f, 0.25f, 1, 1};
    sun.Direction = {0, 0, 1};
    Material m{};
    m.Diffuse = {1, 1, 0.5f, 1};
    m.Ambient = {1, 1, 1, 1};
    m.Emissive = {0.25f, 0, 0, 0};
    s.dev->SetRenderState(RS_LIGHTING, 1);
    // The grid's vertices carry diffuse and specular colours; with this off they stay out of the
    // sum and the material alone decides.
    s.dev->SetRenderState(RS_COLORVERTEX, 0);
    s.dev->SetRenderState(RS_AMBIENT, 0xFF202020);
    s.dev->SetMaterial(&m);
    s.dev->SetLight(0, &sun);
    s.dev->LightEnable(0, 1);
    const Viewport vp = s.State().viewport;
    Grid g = LitGrid(vp, 1);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            LitVertex v;
            std::memcpy(&v, g.Vertex(i, j), sizeof v);
            // The light travels along +z and the normal points along -z, so the dot product with
            // the reversed direction is exactly 1 and the diffuse term comes through whole.
            v.nx = v.ny = 0, v.nz = -1;
            std::memcpy(g.Vertex(i, j), &v, sizeof v);
        }
    gfx8test::DrawGrid(s, kLitFvf, g);
    // 0.25 + 32/255 + 0.5, 32/255 + 0.25, 32/255 + 0.5
    EXPECT_PIXEL(s.Snapshot(), g.PixelX(3), g.PixelY(3), 0xFFDF60A0, 1);
}

// Laid out to match kFogFvf. It has no texture coordinates, which also suits the camera-space
// test, where the coordinates are generated.
struct FogVertex {
    float x, y, z;
    uint32_t diffuse;
};
constexpr uint32_t kFogFvf = FVF_XYZ | FVF_DIFFUSE;

TEST_F(GlVertex, VertexAndTableFog) {
    // The last case sets both modes to curves that are far apart: at depth 0.4 the table's linear
    // fog leaves (0.7 - 0.4) / 0.6 = 0.5 of the colour, while the vertex exponential would leave
    // e^-1.2, about 0.3. Picking the wrong mode, or applying both, misses by far more than the
    // tolerance.
    const struct {
        const char* name;
        uint32_t vertexMode, tableMode;
        bool range;
        float start, end, density;
    } cases[] = {
        {"vertex linear", FOG_LINEAR, FOG_NONE, false, 0.2f, 0.9f, 0},
        {"vertex exp with range", FOG_EXP, FOG_NONE, true, 0, 0, 1.5f},
        {"vertex exp2", FOG_EXP2, FOG_NONE, false, 0, 0, 2.0f},
        {"table exp", FOG_NONE, FOG_EXP, false, 0, 0, 2.5f},
        {"table linear over vertex exp", FOG_EXP, FOG_LINEAR, false, 0.1f, 0.7f, 3.0f},
    };
    for (const auto& c : cases) {
        s.Clear(kBackground);
        s.dev->SetRenderState(RS_LIGHTING, 0);
        s.dev->SetRenderState(RS_FOGENABLE, 1);
        s.dev->SetRenderState(RS_FOGCOLOR, 0xFF3070B0);
        s.dev->SetRenderState(RS_FOGVERTEXMODE, c.vertexMode);
        s.dev->SetRenderState(RS_FOGTABLEMODE, c.tableMode);
        s.dev->SetRenderState(RS_RANGEFOGENABLE, c.range);
        // Render states are 32-bit integers, so the float goes in as its bit pattern; a plain
        // conversion would turn 0.2 into 0.
        s.dev->SetRenderState(RS_FOGSTART, FloatBits(c.start));
        s.dev->SetRenderState(RS_FOGEND, FloatBits(c.end));
        s.dev->SetRenderState(RS_FOGDENSITY, FloatBits(c.density));
        const Viewport vp = s.State().viewport;
        Grid g = gfx8test::MakeGrid(sizeof(FogVertex), 2, 2, 4, 8, 8);
        for (uint32_t j = 0; j < g.rows; ++j)
            for (uint32_t i = 0; i < g.cols; ++i) {
                // The 64 vertices get 64 different depths, from 0.05 to 0.95, so the linear cases
                // have vertices before the start, within the ramp and past the end. The colour
                // steps take at most 70 from red and from green, so no subtraction borrows from
                // the next channel.
                const FogVertex v{gfx8test::ClipX(vp, static_cast<float>(g.PixelX(i))),
                                  gfx8test::ClipY(vp, static_cast<float>(g.PixelY(j))),
                                  0.05f + 0.9f * static_cast<float>(i * 8 + j) / 63.0f,
                                  0xFFE0C0A0u - i * 0x0A0000 - j * 0x000A00};
                std::memcpy(g.Vertex(i, j), &v, sizeof v);
            }
        gfx8test::DrawGrid(s, kFogFvf, g);
        ExpectGrid(s, kFogFvf, g, nullptr, 1, c.name);
    }
}

// Covers two sources of fog for vertices that skip the transform: the specular alpha while both
// the vertex mode and the table mode leave it in charge, then the table once that is set.
TEST_F(GlVertex, PreTransformedVerticesFogBySpecularAlpha) {
    s.dev->SetRenderState(RS_FOGENABLE, 1);
    s.dev->SetRenderState(RS_FOGCOLOR, 0xFF80FF00);
    // The vertex mode is for transformed vertices only.
    s.dev->SetRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
    s.dev->SetRenderState(RS_FOGTABLEMODE, FOG_NONE);
    Grid g = gfx8test::MakeGrid(sizeof(gfx8test::TLVertex), 2, 2, 4, 8, 8);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            // Position is given in pixels here, so no clip conversion is needed. Depth and rhw are
            // the same for all vertices, which leaves the specular alpha, 36 per column and 252 at
            // most, as the one thing that varies the fog.
            const gfx8test::TLVertex v{static_cast<float>(g.PixelX(i)),
                                       static_cast<float>(g.PixelY(j)),
                                       0.5f,
                                       1,
                                       0xFF4040C0u,
                                       (i * 36) << 24 | (j * 30) << 16,
                                       0,
                                       0,
                                       0,
                                       0};
            std::memcpy(g.Vertex(i, j), &v, sizeof v);
        }
    gfx8test::DrawGrid(s, gfx8test::kTLFvf, g);
    ExpectGrid(s, gfx8test::kTLFvf, g, nullptr, 1, "specular alpha fog");
    // Alpha 0 is all fog, 255 none.
    const Image img = s.Snapshot();
    // Vertex (1,3) has specular alpha 36, so about 0.14 of the diffuse 4040C0 is kept and 0.86 of
    // the fog 80FF00 is added. Its specular red of 90 does not appear in the sum, as this test
    // does not enable specular.
    EXPECT_PIXEL(img, g.PixelX(1), g.PixelY(3),
                 ffref::ToArgb(ffref::Color{(36.f / 255) * 0x40 / 255.f + (1 - 36.f / 255) * 0x80 / 255.f,
                                            (36.f / 255) * 0x40 / 255.f + (1 - 36.f / 255),
                                            (36.f / 255) * 0xC0 / 255.f, 1}),
                 1);
    // Table fog of pre-transformed vertices runs on w = 1 / rhw.
    s.dev->SetRenderState(RS_FOGTABLEMODE, FOG_EXP);
    s.dev->SetRenderState(RS_FOGDENSITY, FloatBits(0.5f));
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            gfx8test::TLVertex v;
            std::memcpy(&v, g.Vertex(i, j), sizeof v);
            // This gives w = 0.5 + 0.25 (i + j), while z stays 0.5 everywhere. Fog taken from z
            // would be flat across the grid; fog from w leaves e^-0.5, about 0.61, at vertex (1,1)
            // and e^-1.75, about 0.17, at (6,6). The specular alphas are still in the vertices and
            // must no longer matter.
            v.rhw = 1.0f / (0.5f + 0.25f * static_cast<float>(i + j));
            std::memcpy(g.Vertex(i, j), &v, sizeof v);
        }
    s.Clear(kBackground);
    gfx8test::DrawGrid(s, gfx8test::kTLFvf, g);
    ExpectGrid(s, gfx8test::kTLFvf, g, nullptr, 1, "table fog of pre-transformed vertices");
}

struct TexVertex {
    float x, y, z;
    float u, v;
};
constexpr uint32_t kTexFvf = FVF_XYZ | FVF_TEX(1);

// Red encodes the column and green the row, so each texel of the small textures used here has a
// colour of its own and a wrong lookup cannot pass by chance. For side 4 the steps are 0, 63, 127
// and 191; blue alternates between 0 and 200.
std::vector<uint32_t> Checker(uint32_t side) {
    std::vector<uint32_t> t(side * side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            t[y * side + x] =
                0xFF000000u | (x * 255 / side) << 16 | (y * 255 / side) << 8 | ((x ^ y) & 1) * 200;
    return t;
}

// The expansion matters because the matrix is applied to a row vector: the third component picks
// up row 2 and the fourth row 3. Expanding to (u, v, 0, 1) instead would shift by 0.125, half a
// texel, rather than by 0.25 and 0.5.
TEST_F(GlVertex, TwoFloatCoordinatesExpandToUV10) {
    const std::vector<uint32_t> texels = Checker(4);
    Texture* t = s.MakeTexture(4, 4, FMT_A8R8G8B8, texels);
    ASSERT_NE(t, nullptr);
    const Image image{4, 4, texels};
    const Image* textures[4] = {&image, nullptr, nullptr, nullptr};
    s.TextureOnly(t);
    s.dev->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    // Row 2 is the offset a two-float coordinate picks up; row 3 meets its 0.
    Matrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
    m.m[2][0] = 0.25f, m.m[2][1] = 0.5f;
    m.m[3][0] = 0.125f, m.m[3][1] = 0.125f;
    s.dev->SetTransform(TS_TEXTURE0, &m);
    const Viewport vp = s.State().viewport;
    Grid g = gfx8test::MakeGrid(sizeof(TexVertex), 2, 2, 4, 8, 8);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            // Coordinates sit on texel centres, and the offsets are whole texels, so they stay on
            // centres and an exact match can be asked for. Vertex (1,1) has u = v = 0.375, which
            // becomes (0.625, 0.875), the centre of texel (2,3). At i = 3, u becomes 1.125 and
            // wraps to texel 0.
            const TexVertex v{gfx8test::ClipX(vp, static_cast<float>(g.PixelX(i))),
                              gfx8test::ClipY(vp, static_cast<float>(g.PixelY(j))), 0.5f,
                              (static_cast<float>(i % 4) + 0.5f) / 4.0f,
                              (static_cast<float>(j % 4) + 0.5f) / 4.0f};
            std::memcpy(g.Vertex(i, j), &v, sizeof v);
        }
    gfx8test::DrawGrid(s, kTexFvf, g);
    ExpectGrid(s, kTexFvf, g, textures, 0, "u, v, 1, 0");
    // By hand: texel (i + 1, j + 2) of the wrapped texture.
    const Image img = s.Snapshot();
    for (uint32_t j = 1; j < 7; ++j)
        for (uint32_t i = 1; i < 7; ++i)
            EXPECT_PIXEL(img, g.PixelX(i), g.PixelY(j), texels[((j + 2) % 4) * 4 + (i + 1) % 4], 0)
                << i << "," << j;
    // Unbound first, so the stage is not left pointing at the texture when the test gives up its
    // reference.
    s.dev->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(GlVertex, CameraSpacePositionGeneratesCoordinates) {
    const std::vector<uint32_t> texels = Checker(8);
    Texture* t = s.MakeTexture(8, 8, FMT_A8R8G8B8, texels);
    ASSERT_NE(t, nullptr);
    const Image image{8, 8, texels};
    const Image* textures[4] = {&image, nullptr, nullptr, nullptr};
    s.TextureOnly(t);
    s.dev->SetTextureStageState(0, TSS_TEXCOORDINDEX, TSS_TCI_CAMERASPACEPOSITION);
    s.dev->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    // Eye x, y in [-1, 1] to u, v in [0, 1], v downwards: the texel under
    // each pixel.
    Matrix m{};
    // A generated position has 1 as its fourth component, so the offset belongs in row 3 here, not
    // in row 2 as for a two-float coordinate.
    m.m[0][0] = 0.5f, m.m[1][1] = -0.5f, m.m[2][2] = 1, m.m[3][0] = 0.5f, m.m[3][1] = 0.5f, m.m[3][3] = 1;
    s.dev->SetTransform(TS_TEXTURE0, &m);
    // A view that moves the grid, so camera space is not the input.
    Matrix view{};
    view.m[0][0] = view.m[1][1] = view.m[2][2] = view.m[3][3] = 1;
    // Halved by the texture matrix, this offset is 0.125 in u and v, exactly one texel of eight.
    // Coordinates taken from the input position, before the view, would therefore read the
    // neighbouring texel and fail.
    view.m[3][0] = 0.25f, view.m[3][1] = -0.25f;
    s.dev->SetTransform(TS_VIEW, &view);
    const Viewport vp = s.State().viewport;
    Grid g = gfx8test::MakeGrid(sizeof(FogVertex), 2, 2, 4, 8, 8);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            // Subtracts the view's translation in advance, so that the vertices still land on
            // their pixels as ExpectGrid requires.
            const FogVertex v{gfx8test::ClipX(vp, static_cast<float>(g.PixelX(i))) - 0.25f,
                              gfx8test::ClipY(vp, static_cast<float>(g.PixelY(j))) + 0.25f, 0.5f, 0xFFFFFFFF};
            std::memcpy(g.Vertex(i, j), &v, sizeof v);
        }
    gfx8test::DrawGrid(s, kFogFvf, g);
    ExpectGrid(s, kFogFvf, g, textures, 0, "camera-space position");
    const Image img = s.Snapshot();
    for (uint32_t j = 1; j < 7; ++j)
        for (uint32_t i = 1; i < 7; ++i)
            EXPECT_PIXEL(img, g.PixelX(i), g.PixelY(j), texels[j * 8 + i], 0) << i << "," << j;
    s.dev->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(GlVertex, NormalAndReflectionVectorsGenerateCoordinates) {
    // A smooth texture, filtered and clamped, so the coordinates show as
    // colours without texel edges.
    std::vector<uint32_t> texels(16);
    // The 85 steps make even ramps from 0 to 255, red along u and green along v, so with linear
    // filtering an error in a coordinate shows up as a proportional error in colour.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            texels[y * 4 + x] = 0xFF000000u | (x * 85) << 16 | (y * 85) << 8 | 0x40;
    Texture* t = s.MakeTexture(4, 4, FMT_A8R8G8B8, texels);
    ASSERT_NE(t, nullptr);
    const Image image{4, 4, texels};
    const Image* textures[4] = {&image, nullptr, nullptr, nullptr};
    s.TextureOnly(t);
    s.dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
    s.dev->SetTextureStageState(0, TSS_MAGFILTER, TEXF_LINEAR);
    s.dev->SetTextureStageState(0, TSS_ADDRESSU, TADDRESS_CLAMP);
    s.dev->SetTextureStageState(0, TSS_ADDRESSV, TADDRESS_CLAMP);
    s.dev->SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    // x, y in [-1, 1] to [0, 1].
    Matrix m{};
    m.m[0][0] = 0.5f, m.m[1][1] = 0.5f, m.m[2][2] = 1, m.m[3][0] = 0.5f, m.m[3][1] = 0.5f, m.m[3][3] = 1;
    s.dev->SetTransform(TS_TEXTURE0, &m);
    // A view turned a little, so the normals are not the vertex's own.
    Matrix view{};
    // A turn of 0.3 radians about y. With row vectors it maps x to x cos + z sin and z to z cos -
    // x sin; the placement loop below undoes exactly this, so the two angles have to change
    // together.
    view.m[0][0] = view.m[2][2] = std::cos(0.3f), view.m[0][2] = -std::sin(0.3f),
    view.m[2][0] = std::sin(0.3f);
    view.m[1][1] = view.m[3][3] = 1;
    const struct {
        const char* name;
        uint32_t generator;
        bool localViewer, normalize;
    } cases[] = {
        {"camera-space normal", TSS_TCI_CAMERASPACENORMAL, true, true},
        {"reflection vector", TSS_TCI_CAMERASPACEREFLECTIONVECTOR, true, true},
        {"reflection vector, distant viewer", TSS_TCI_CAMERASPACEREFLECTIONVECTOR, false, false},
    };
    for (const auto& c : cases) {
        s.Clear(kBackground);
        s.dev->SetTransform(TS_VIEW, &view);
        s.dev->SetTextureStageState(0, TSS_TEXCOORDINDEX, c.generator);
        s.dev->SetRenderState(RS_LOCALVIEWER, c.localViewer);
        s.dev->SetRenderState(RS_NORMALIZENORMALS, c.normalize);
        // Positions in view space come out where LitGrid puts them once the
        // view is undone; only the coordinates matter here.
        Matrix identity{};
        identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1;
        s.dev->SetTransform(TS_VIEW, &identity);
        // Normals of about 0.8 length make the normalize switch count: the cases with it on must
        // remove the scale, while the last one must carry it into the reflection vector.
        const Grid g = LitGrid(s.State().viewport, 0.8f);
        // The turned view has to be in place for the draw and remain so through ExpectGrid, whose
        // oracle reads the transform again.
        s.dev->SetTransform(TS_VIEW, &view);
        // The view turns about y: put each vertex back so it lands on its pixel.
        Grid placed = g;
        for (uint32_t j = 0; j < g.rows; ++j)
            for (uint32_t i = 0; i < g.cols; ++i) {
                LitVertex v;
                std::memcpy(&v, g.Vertex(i, j), sizeof v);
                const float x = v.x, z = v.z, a = 0.3f;
                // The inverse turn, applied to the position alone. The normals stay as LitGrid
                // made them, so in camera space they come out turned by 0.3 and differ from the
                // input. The old x and z are saved first because both results need both of them.
                v.x = x * std::cos(a) - z * std::sin(a);
                v.z = x * std::sin(a) + z * std::cos(a);
                std::memcpy(placed.Vertex(i, j), &v, sizeof v);
            }
        gfx8test::DrawGrid(s, kLitFvf, placed);
        ExpectGrid(s, kLitFvf, placed, textures, 2, c.name);
    }
    s.dev->SetTexture(0, nullptr);
    t->Release();
}

// The weight must come straight after the position, where kBlendFvf places it, and before the
// colour.
struct BlendVertex {
    float x, y, z;
    float weight;
    uint32_t diffuse;
};
constexpr uint32_t kBlendFvf = FVF_XYZB1 | FVF_DIFFUSE;

TEST_F(GlVertex, OneBlendWeightMixesTwoWorldMatrices) {
    s.dev->SetRenderState(RS_LIGHTING, 0);
    s.dev->SetRenderState(RS_VERTEXBLEND, VBF_1WEIGHTS);
    Matrix right{}, left{};
    right.m[0][0] = right.m[1][1] = right.m[2][2] = right.m[3][3] = 1;
    // Copied while right is still the identity; after the next line it would bring the translation
    // along.
    left = right;
    right.m[3][0] = 0.25f;  // 4 pixels of 32
    left.m[3][0] = -0.25f;
    s.dev->SetTransform(TS_WORLDMATRIX(0), &right);
    s.dev->SetTransform(TS_WORLDMATRIX(1), &left);
    const Viewport vp = s.State().viewport;
    // Vertices meant for pixel columns 12 and up; the weight of matrix 0 is
    // 1, 0.5 and 0 on three bands of rows.
    Grid g = gfx8test::MakeGrid(sizeof(BlendVertex), 12, 2, 4, 3, 8);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            // Grid rows fall on pixels 2, 6 and 10 with weight 1, on 14, 18 and 22 with 0.5, and
            // on 26 and 30 with 0. Between bands the edges slant, so pixels there say nothing
            // about a single weight.
            const float w = j < 3 ? 1.0f : j < 6 ? 0.5f : 0.0f;
            const BlendVertex v{gfx8test::ClipX(vp, static_cast<float>(g.PixelX(i))),
                                gfx8test::ClipY(vp, static_cast<float>(g.PixelY(j))), 0.5f, w, 0xFFFF8000};
            std::memcpy(g.Vertex(i, j), &v, sizeof v);
        }
    gfx8test::DrawGrid(s, kBlendFvf, g);
    // ExpectGrid cannot be used here, because it insists that vertices land on the grid's own
    // pixels and these are meant to move.
    const Image img = s.Snapshot();
    // Row 4 (weight 1): shifted right by 4; row 22 (weight 0): left by 4;
    // row 16 (weight 0.5): in place.
    const struct { uint32_t y, first, last; } rows[] = {{5, 16, 23}, {17, 12, 19}, {27, 8, 15}};
    for (const auto& r : rows) {
        // Testing the pixel just outside as well as the one just inside each edge pins the shift
        // to the exact pixel.
        EXPECT_PIXEL(img, r.first - 1, r.y, kBackground, 0) << r.y;
        EXPECT_PIXEL(img, r.first, r.y, 0xFFFF8000, 0) << r.y;
        EXPECT_PIXEL(img, r.last, r.y, 0xFFFF8000, 0) << r.y;
        EXPECT_PIXEL(img, r.last + 1, r.y, kBackground, 0) << r.y;
    }
    // The oracle agrees on where the vertices went.
    const ffref::VertexOut o = ffref::ProcessVertex(s.State(), ffref::ReadVertex(kBlendFvf, g.Vertex(0, 0)));
    // Vertex (0,0) was placed at column 12 with weight 1, so matrix 0 alone moves it by 4 pixels
    // to 16.
    EXPECT_NEAR(o.x, 16, 1e-3);
}

}  // namespace
