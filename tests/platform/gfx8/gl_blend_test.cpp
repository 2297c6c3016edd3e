// Indexed vertex blending in the fixed-function emulation against the
// oracle: each vertex's index bytes pick the world matrices its weights
// blend (the last weight 1 - the sum), positions and lit normals alike.
// Every case is a small triangle of three vertices sharing weights, index
// bytes and normal, so its colour is flat and the pixel where the oracle
// puts the triangle's anchor can be checked without rasterising on the CPU.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/ffref.h"
#include "testkit/gfx8test.h"

using namespace gfx8;
using gfx8test::Image;
using gfx8test::Scene;

namespace {

constexpr uint32_t kSide = 64;
constexpr uint32_t kBackground = 0xFF202020;

// The layout of a vertex of k weights and a UBYTE4 of indices.
uint32_t BlendFvf(uint32_t weights) {
    const uint32_t position = FVF_XYZB1 + 2 * weights;  // XYZB(k + 1): k weights and the index word
    return position | FVF_LASTBETA_UBYTE4 | FVF_NORMAL | FVF_DIFFUSE;
}

// Sixteen world matrices, each turned about y and x by its own angles and
// moved a little, so that every pick and every mix shows in place and in
// the light.
Matrix WorldMatrix(uint32_t n) {
    const float b = -0.9f + 0.12f * static_cast<float>(n), c = 0.5f - 0.07f * static_cast<float>(n);
    const float cb = std::cos(b), sb = std::sin(b), cc = std::cos(c), sc = std::sin(c);
    // Ry(b) x Rx(c) in row vectors, then a translation.
    Matrix m{};
    m.m[0][0] = cb, m.m[0][1] = 0, m.m[0][2] = -sb;
    m.m[1][0] = sb * sc, m.m[1][1] = cc, m.m[1][2] = cb * sc;
    m.m[2][0] = sb * cc, m.m[2][1] = -sc, m.m[2][2] = cb * cc;
    m.m[3][0] = 0.02f * static_cast<float>(n % 4) - 0.03f;
    m.m[3][1] = 0.02f * static_cast<float>(n / 4) - 0.03f;
    m.m[3][2] = 0.0f;
    m.m[3][3] = 1.0f;
    return m;
}

struct BlendCase {
    const char* what;
    uint32_t layoutWeights;  // weights in the vertex (1 to 3)
    uint32_t vertexBlend;    // VERTEXBLEND: weights read
    float weights[3];
    uint8_t indices[4];
};

// The bytes of one vertex: position, weights, index word, normal, colour.
std::vector<uint8_t> VertexBytes(const BlendCase& c, float x, float y) {
    std::vector<uint8_t> v;
    auto put = [&v](const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        v.insert(v.end(), b, b + n);
    };
    const float position[3] = {x, y, 0.0f};
    put(position, sizeof position);
    put(c.weights, c.layoutWeights * sizeof(float));
    put(c.indices, 4);
    const float normal[3] = {0.0f, 0.0f, -1.0f};
    put(normal, sizeof normal);
    const uint32_t diffuse = 0xFFF0C080;
    put(&diffuse, 4);
    return v;
}

class GlBlend : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.Ok());
        s.Clear(kBackground);
        Device* d = s.dev;
        d->SetRenderState(RS_ZENABLE, 0);
        d->SetRenderState(RS_CULLMODE, CULL_NONE);
        d->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 1);
        // As the game asks it of a device without hardware matrix indices.
        d->SetRenderState(RS_SOFTWAREVERTEXPROCESSING, 1);
        d->SetRenderState(RS_AMBIENT, 0xFF202020);
        // Depth turned by the matrices lands well inside [0, 1].
        Matrix projection{};
        projection.m[0][0] = projection.m[1][1] = projection.m[3][3] = 1;
        projection.m[2][2] = 0.25f;
        projection.m[3][2] = 0.5f;
        d->SetTransform(TS_PROJECTION, &projection);
        for (uint32_t n = 0; n < 16; ++n) {
            const Matrix m = WorldMatrix(n);
            d->SetTransform(TS_WORLDMATRIX(n), &m);
        }
        Light l{};
        l.Type = LIGHT_DIRECTIONAL;
        l.Diffuse = {1, 1, 1, 1};
        l.Direction = {0.3f, -0.2f, 1.0f};
        d->SetLight(0, &l);
        d->LightEnable(0, 1);
        Material m{};
        m.Ambient = {1, 1, 1, 1};
        d->SetMaterial(&m);
    }

    // Draws each case alone as a triangle about one anchor point and
    // checks the pixel where the oracle puts the anchor.
    void DrawAndCheck(const std::vector<BlendCase>& cases, uint32_t vertexShader = 0) {
        const float ax = 0.25f, ay = 0.15f, d = 0.3f;  // d: about 10 pixels
        for (const BlendCase& c : cases) {
            s.Clear(kBackground);
            std::vector<uint8_t> tri;
            for (const auto& [dx, dy] : {std::pair{-d, -d}, std::pair{d, -d}, std::pair{0.0f, d}}) {
                const std::vector<uint8_t> v = VertexBytes(c, ax + dx, ay + dy);
                tri.insert(tri.end(), v.begin(), v.end());
            }
            const uint32_t fvf = BlendFvf(c.layoutWeights);
            const uint32_t stride = static_cast<uint32_t>(tri.size() / 3);
            ASSERT_EQ(stride, vfmt_FvfSize(fvf)) << c.what;
            s.dev->SetRenderState(RS_VERTEXBLEND, c.vertexBlend);
            s.dev->SetVertexShader(vertexShader ? vertexShader : fvf);
            s.dev->BeginScene();
            ASSERT_EQ(s.dev->DrawPrimitiveUP(PT_TRIANGLELIST, 1, tri.data(), stride), OK) << c.what;
            s.dev->EndScene();
            const std::vector<uint8_t> anchor = VertexBytes(c, ax, ay - d / 3);  // the centroid
            const ffref::VertexOut o = ffref::ProcessVertex(s.State(), ffref::ReadVertex(fvf, anchor.data()));
            const Expected e{static_cast<uint32_t>(std::lround(o.x)), static_cast<uint32_t>(std::lround(o.y)),
                             gfx8test::ExpectAtVertex(s.State(), fvf, anchor.data(), kNoTextures, kBackground)};
            expected.push_back(e);
            const Image img = s.Snapshot();
            EXPECT_NE(e.argb, kBackground) << c.what;
            EXPECT_PIXEL(img, e.x, e.y, e.argb, 1) << c.what;
        }
    }

    struct Expected {
        uint32_t x, y, argb;
    };
    static constexpr const Image* kNoTextures[4] = {};
    std::vector<Expected> expected;
    Scene s{kSide, kSide};
};

// One to three weights, repeated picks, a byte past the last matrix, a
// sum above 1 (a negative last weight) and fewer weights read than the
// vertex holds.
const std::vector<BlendCase> kCases = {
    {"one weight, matrices 0 and 15", 1, 1, {0.75f}, {0, 15, 3, 3}},
    {"one weight, 9 then 2", 1, 1, {0.3f}, {9, 2, 0, 0}},
    {"two weights", 2, 2, {0.5f, 0.25f}, {4, 11, 7, 0}},
    {"two weights, one matrix twice", 2, 2, {0.4f, 0.4f}, {6, 6, 13, 0}},
    {"three weights", 3, 3, {0.5f, 0.25f, 0.125f}, {7, 2, 15, 1}},
    {"three weights, reversed picks", 3, 3, {0.1f, 0.2f, 0.3f}, {15, 10, 5, 0}},
    {"three weights summing above one", 3, 3, {0.6f, 0.5f, 0.2f}, {1, 8, 12, 14}},
    {"a byte past 15 picks 15", 3, 3, {0.2f, 0.2f, 0.2f}, {3, 200, 255, 16}},
    {"two of three weights read", 3, 2, {0.3f, 0.3f, 0.9f}, {12, 5, 9, 2}},
    {"one weight, the other byte unread", 3, 1, {0.6f, 0.0f, 0.0f}, {10, 1, 15, 15}},
    {"all the weight on the implied one", 3, 3, {0.0f, 0.0f, 0.0f}, {0, 0, 0, 11}},
    {"all the weight on the first", 2, 2, {1.0f, 0.0f}, {14, 3, 3, 3}},
};

TEST_F(GlBlend, IndexBytesPickTheBlendedMatricesAsTheOracleDoes) { DrawAndCheck(kCases); }

// The same vertices through a fixed-function declaration with the index
// word at register 2, as the game's palette-skinned meshes declare it.
TEST_F(GlBlend, ADeclarationWithIndicesAtRegisterTwoBlendsTheSame) {
    const uint32_t decl[] = {VSD_STREAM(0),
                             VSD_REG(0, VSDT_FLOAT3),
                             VSD_REG(1, VSDT_FLOAT3),
                             VSD_REG(2, VSDT_UBYTE4),
                             VSD_REG(3, VSDT_FLOAT3),
                             VSD_REG(5, VSDT_COLOR),
                             VSD_END};
    uint32_t handle = 0;
    ASSERT_EQ(s.dev->CreateVertexShader(decl, nullptr, &handle, 0), OK);
    std::vector<BlendCase> threeWeights;
    for (const BlendCase& c : kCases)
        if (c.layoutWeights == 3) threeWeights.push_back(c);
    DrawAndCheck(threeWeights, handle);
    s.dev->DeleteVertexShader(handle);
}

// Turned off, the bytes are not read: a vertex blends matrices 0 to k in
// order, as the same weights picking 0, 1, 2, 3 do when it is on.
TEST_F(GlBlend, WithoutTheIndexedStateTheBytesAreIgnored) {
    const BlendCase picked = kCases[4];  // 7, 2, 15, 1
    BlendCase inOrder = picked;
    const uint8_t order[4] = {0, 1, 2, 3};
    std::memcpy(inOrder.indices, order, 4);
    DrawAndCheck({picked});
    s.dev->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 0);
    DrawAndCheck({picked});
    s.dev->SetRenderState(RS_INDEXEDVERTEXBLENDENABLE, 1);
    DrawAndCheck({inOrder});
    ASSERT_EQ(expected.size(), 3u);
    const Expected &indexed = expected[0], &off = expected[1], &ordered = expected[2];
    EXPECT_EQ(off.x, ordered.x);
    EXPECT_EQ(off.y, ordered.y);
    EXPECT_EQ(off.argb, ordered.argb);
    EXPECT_TRUE(off.x != indexed.x || off.y != indexed.y || off.argb != indexed.argb);
}

}  // namespace
