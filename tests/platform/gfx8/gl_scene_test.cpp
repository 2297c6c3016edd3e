// A whole scene through gfx8 on EGL: perspective, a world and a view
// matrix, two lights, a texture, vertex fog, two stages and alpha blending
// over what was drawn before, checked against the oracle at every inner
// vertex; and a filtered, lit scene against its golden image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "testkit/ffref.h"
#include "testkit/gfx8test.h"

using namespace gfx8;
using gfx8test::Grid;
using gfx8test::Image;
using gfx8test::Scene;

namespace {

constexpr uint32_t kSide = 48;

using gfx8test::FloatBits;

Matrix Identity() {
    Matrix m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
    // Vectors are rows here, so the product applies a first and b second. The result must start at
    // zero because the loop adds into it.
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// Gauss-Jordan with partial pivoting, in double.
Matrix Inverse(const Matrix& m) {
    // The left half holds the matrix and the right half the identity. Row steps that turn the left
    // half into the identity turn the right half into the inverse. The matrix must be invertible,
    // as the product of rotations and translations passed in is.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? m.m[i][j] : (j - 4 == i ? 1 : 0);
    for (int c = 0; c < 4; ++c) {
        // Taking the row with the largest entry in the column avoids dividing by zero or by a tiny
        // pivot.
        int p = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[p][j]);
        // The pivot is copied first because the loop overwrites a[c][c] while the rest of the row
        // still needs it. The factor f below is copied for the same reason.
        const double d = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= d;
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            const double f = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = static_cast<float>(a[i][j + 4]);
    return r;
}

Matrix PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    Matrix m{};
    // The projection maps eye depth zn to 0 and zf to 1 after the division by w, which is the eye
    // depth itself. With 0.5 and 20, m[2][2] is 1.0256 and m[3][2] is -0.5128, so depth 0.5 gives
    // 0.
    const float y = 1.0f / std::tan(fovY / 2), x = y / aspect;
    m.m[0][0] = x, m.m[1][1] = y, m.m[2][2] = zf / (zf - zn), m.m[2][3] = 1, m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

Matrix RotationY(float a) {
    // For row vectors a positive angle turns the z axis towards x: (0, 0, 1) becomes (sin a, 0,
    // cos a).
    Matrix m = Identity();
    m.m[0][0] = std::cos(a), m.m[0][2] = -std::sin(a), m.m[2][0] = std::sin(a), m.m[2][2] = std::cos(a);
    return m;
}

Matrix RotationX(float a) {
    // A positive angle turns the y axis towards z: (0, 1, 0) becomes (0, cos a, sin a).
    Matrix m = Identity();
    m.m[1][1] = std::cos(a), m.m[1][2] = std::sin(a), m.m[2][1] = -std::sin(a), m.m[2][2] = std::cos(a);
    return m;
}

Matrix Translation(float x, float y, float z) {
    Matrix m = Identity();
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

void Transform(const float p[4], const Matrix& m, float out[4]) {
    // The output must not overlap the input, since all four components of p are read again for
    // each column.
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + p[3] * m.m[3][c];
}

// The field order and sizes have to match the vertex format below: position, normal, diffuse, one
// coordinate pair, 36 bytes with no padding.
struct SceneVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
constexpr uint32_t kSceneFvf = FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX(1);

// Lights, material, fog, two stages and blending, as a lit world would use
// them.
void SetUpWorld(Scene& s, const Matrix& world, const Matrix& view, const Matrix& projection) {
    Device* d = s.dev;
    d->SetTransform(TS_WORLD, &world);
    d->SetTransform(TS_VIEW, &view);
    d->SetTransform(TS_PROJECTION, &projection);
    Light sun{};
    sun.Type = LIGHT_DIRECTIONAL;
    sun.Diffuse = {0.8f, 0.75f, 0.6f, 1};
    sun.Ambient = {0.1f, 0.1f, 0.15f, 1};
    sun.Specular = {0.6f, 0.6f, 0.6f, 1};
    sun.Direction = {-0.4f, -0.7f, 0.6f};
    Light lamp{};
    lamp.Type = LIGHT_POINT;
    lamp.Diffuse = {0.9f, 0.4f, 0.1f, 1};
    lamp.Specular = {1, 0.8f, 0.5f, 1};
    lamp.Position = {0.5f, 1.5f, 1.0f};
    lamp.Range = 8;
    lamp.Attenuation0 = 0.3f, lamp.Attenuation1 = 0.2f, lamp.Attenuation2 = 0.05f;
    d->SetLight(0, &sun);
    // Index 12 leaves a gap after light 0, so enabled lights must be found by index and not
    // assumed to be consecutive.
    d->SetLight(12, &lamp);
    d->LightEnable(0, 1);
    d->LightEnable(12, 1);
    Material m{};
    m.Diffuse = {0.9f, 0.9f, 0.9f, 0.75f};
    m.Ambient = {1, 1, 1, 1};
    m.Specular = {0.5f, 0.5f, 0.5f, 1};
    m.Power = 12;
    d->SetMaterial(&m);
    d->SetRenderState(RS_LIGHTING, 1);
    d->SetRenderState(RS_AMBIENT, 0xFF141414);
    d->SetRenderState(RS_SPECULARENABLE, 1);
    // The diffuse colour comes from the material and not from the white vertices, so its alpha of
    // 0.75 feeds the stages and then the blending.
    d->SetRenderState(RS_DIFFUSEMATERIALSOURCE, MCS_MATERIAL);
    d->SetRenderState(RS_ZENABLE, 1);
    d->SetRenderState(RS_CULLMODE, CULL_NONE);
    d->SetRenderState(RS_FOGENABLE, 1);
    d->SetRenderState(RS_FOGVERTEXMODE, FOG_LINEAR);
    d->SetRenderState(RS_FOGCOLOR, 0xFF8090A0);
    // Render states are 32-bit integers, so a float is passed as its bit pattern. Linear fog is (9
    // - d) / (9 - 3), which leaves half the colour at distance 6.
    d->SetRenderState(RS_FOGSTART, FloatBits(3.0f));
    d->SetRenderState(RS_FOGEND, FloatBits(9.0f));
    d->SetRenderState(RS_ALPHABLENDENABLE, 1);
    d->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    d->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    d->SetRenderState(RS_TEXTUREFACTOR, 0x60FFE0C0);
    s.Stage(0, TOP_MODULATE2X, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE);
    // The colour mixes by the factor's alpha, 0x60 / 255 or about 0.38 of the current colour and
    // the rest of the factor. Alpha passes through unchanged for the blending.
    s.Stage(1, TOP_BLENDFACTORALPHA, TA_CURRENT, TA_TFACTOR, TOP_SELECTARG1, TA_CURRENT, TA_TFACTOR);
}

TEST(GlScene, LitTexturedFoggedBlendedGeometryMatchesTheOracle) {
    Scene s(kSide, kSide);
    ASSERT_TRUE(s.Ok());
    std::vector<uint32_t> texels(16);
    // The multipliers keep the channels within their bytes for i up to 15; alpha, for example,
    // ends at 0x60 + 135 = 231.
    for (uint32_t i = 0; i < 16; ++i)
        texels[i] =
            (0x60 + i * 9) << 24 | (0x40 + i * 12) << 16 | (0xF0 - i * 10) << 8 | (0x30 + (i * 37) % 200);
    Texture* t = s.MakeTexture(4, 4, FMT_A8R8G8B8, texels);
    ASSERT_NE(t, nullptr);
    const Image image{4, 4, texels};
    const Image* textures[4] = {&image, nullptr, nullptr, nullptr};
    s.dev->SetTexture(0, t);
    const Matrix world = Multiply(RotationY(0.6f), Translation(0.3f, -0.2f, 0.5f));
    const Matrix view = Multiply(RotationX(-0.25f), Translation(-0.1f, 0.2f, 4.0f));
    const Matrix projection = PerspectiveFovLH(0.9f, 1.0f, 0.5f, 20.0f);
    // Something to blend over: a background and an opaque pre-transformed
    // band drawn first.
    s.Clear(0xFF304050);
    // The band needs lighting and depth off and a plain diffuse stage. It has to be drawn before
    // SetUpWorld, which replaces these settings.
    s.dev->SetRenderState(RS_LIGHTING, 0);
    s.dev->SetRenderState(RS_ZENABLE, 0);
    s.Stage(0, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT, TOP_SELECTARG1, TA_DIFFUSE, TA_CURRENT);
    s.Quad(0, 20, kSide, 28, 0xFFC02020);
    SetUpWorld(s, world, view, projection);

    // Vertices placed so that each lands on a whole pixel at its own depth.
    const Viewport vp = s.State().viewport;
    // World comes before view in the product, so its inverse takes an eye-space point straight
    // back to object space.
    const Matrix toObject = Inverse(Multiply(world, view));
    Grid g = gfx8test::MakeGrid(sizeof(SceneVertex), 3, 3, 6, 8, 8);
    for (uint32_t j = 0; j < g.rows; ++j)
        for (uint32_t i = 0; i < g.cols; ++i) {
            // Depth changes from vertex to vertex, from 2.5 to 11.25, so the grid reaches from in
            // front of the fog start to beyond its end.
            const float ze = 2.5f + 0.9f * static_cast<float>(i) + 0.35f * static_cast<float>(j);
            // Undoes the projection: clip x is eye x * m[0][0], divided by the depth, so
            // multiplying by the depth and dividing by m[0][0] gives eye x back. The vertex then
            // projects onto the chosen pixel.
            const float eye[4] = {
                gfx8test::ClipX(vp, static_cast<float>(g.PixelX(i))) * ze / projection.m[0][0],
                gfx8test::ClipY(vp, static_cast<float>(g.PixelY(j))) * ze / projection.m[1][1], ze, 1};
            float obj[4];
            Transform(eye, toObject, obj);
            const float a = static_cast<float>(i) * 0.4f, b = static_cast<float>(j) * 0.3f;
            // Coordinates sit at texel centres, so the sample at a vertex is one whole texel. The
            // normals are not of unit length, so the oracle and the renderer must treat their
            // length alike.
            const SceneVertex v{obj[0] / obj[3],
                                obj[1] / obj[3],
                                obj[2] / obj[3],
                                std::sin(a) * 0.8f,
                                std::cos(b),
                                -std::cos(a) * 0.6f,
                                0xFFFFFFFF,
                                (static_cast<float>(i % 4) + 0.5f) / 4.0f,
                                (static_cast<float>(j % 4) + 0.5f) / 4.0f};
            std::memcpy(g.Vertex(i, j), &v, sizeof v);
        }
    gfx8test::DrawGrid(s, kSceneFvf, g);
    const Image img = s.Snapshot();
    // At an inner vertex the pixel centre coincides with the vertex, so no interpolation enters
    // the comparison. The outer ones are skipped because edge rules decide whether their pixels
    // are filled.
    for (uint32_t j = 1; j + 1 < g.rows; ++j)
        for (uint32_t i = 1; i + 1 < g.cols; ++i) {
            const uint8_t* v = g.Vertex(i, j);
            const ffref::VertexOut out = ffref::ProcessVertex(s.State(), ffref::ReadVertex(kSceneFvf, v));
            // Confirms the placement first; a vertex off its pixel would make the colour
            // comparison below meaningless.
            ASSERT_NEAR(out.x, g.PixelX(i), 1e-3);
            ASSERT_NEAR(out.y, g.PixelY(j), 1e-3);
            const uint32_t x = g.PixelX(i), y = g.PixelY(j);
            // The blend depends on what lay underneath: rows 20 to 27 hold the band, the others
            // the background.
            const uint32_t dst = (y >= 20 && y < 28) ? 0xFFC02020 : 0xFF304050;
            EXPECT_PIXEL(img, x, y, gfx8test::ExpectAtVertex(s.State(), kSceneFvf, v, textures, dst), 1)
                << "vertex " << i << "," << j;
        }
    s.dev->SetTexture(0, nullptr);
    t->Release();
}

TEST(GlScene, FilteredLitQuadMatchesItsGolden) {
    Scene s(32, 32);
    ASSERT_TRUE(s.Ok());
    std::vector<uint32_t> texels(64);
    // Odd cells are light grey. Even cells step up in red and green with x, reaching 0x90 and 0x68
    // at x = 7 without a carry into the next channel.
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            texels[y * 8 + x] = ((x ^ y) & 1) ? 0xFFE0E0E0 : 0xFF203080 + x * 0x100800;
    Texture* t = s.MakeTexture(8, 8, FMT_A8R8G8B8, texels);
    ASSERT_NE(t, nullptr);
    s.dev->SetTexture(0, t);
    s.dev->SetTextureStageState(0, TSS_MINFILTER, TEXF_LINEAR);
    s.dev->SetTextureStageState(0, TSS_MAGFILTER, TEXF_LINEAR);
    SetUpWorld(s, RotationY(0.7f), Translation(0, 0, 2.2f), PerspectiveFovLH(1.0f, 1.0f, 0.5f, 10.0f));
    // SetUpWorld turns both of these on, so they can be switched off only after it.
    s.dev->SetRenderState(RS_ALPHABLENDENABLE, 0);
    s.dev->SetRenderState(RS_FOGENABLE, 0);
    s.Clear(0xFF101010);
    const SceneVertex quad[4] = {{-1, 1, 0, 0, 0, -1, 0xFFFFFFFF, 0, 0},
                                 {1, 1, 0, 0, 0, -1, 0xFFFFFFFF, 1, 0},
                                 {-1, -1, 0, 0, 0, -1, 0xFFFFFFFF, 0, 1},
                                 {1, -1, 0, 0, 0, -1, 0xFFFFFFFF, 1, 1}};
    s.Draw(kSceneFvf, PT_TRIANGLESTRIP, quad, 4, sizeof(SceneVertex));
    // A golden image stands in for the oracle here, since between vertices the result depends on
    // linear filtering and interpolation across the turned quad.
    EXPECT_NEAR_GOLDEN(s.Snapshot(), "filtered_lit_quad.tga", 2, 0.5);
    s.dev->SetTexture(0, nullptr);
    t->Release();
}

}  // namespace
