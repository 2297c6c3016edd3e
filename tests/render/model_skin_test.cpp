// Processor skinning over a table of bones that each move a point in a way
// of their own, so that the bone a result came from shows: the weights and
// the implied fourth weight (also below zero), the homogeneous divide, the
// normal from the first bone alone and unnormalised, the copied words, and
// counts that write nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "render/model_skin.h"

namespace {

gfx8::Matrix Identity() {
    gfx8::Matrix m{};
    for (int32_t i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}
gfx8::Matrix Translation(float x, float y, float z) {
    gfx8::Matrix m = Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}
gfx8::Matrix Scale(float s) {
    gfx8::Matrix m = Identity();
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    return m;
}
// A quarter turn about z (x goes to y) raised by 5 along z.
gfx8::Matrix QuarterTurnRaised() {
    gfx8::Matrix m = Translation(0, 0, 5);
    m.m[0][0] = 0;
    m.m[0][1] = 1;
    m.m[1][0] = -1;
    m.m[1][1] = 0;
    return m;
}
// w comes out 2, so the point is halved.
gfx8::Matrix HalvingW() {
    gfx8::Matrix m = Identity();
    m.m[3][3] = 2;
    return m;
}

const gfx8::Matrix kBones[] = {Translation(10, 0, 0), Translation(0, 20, 0), Scale(2), QuarterTurnRaised(),
                               HalvingW()};

struct SkinCase {
    const char* what;
    float w0, w1, w2;
    uint8_t i0, i1, i2, i3;
    float x, y, z;     // of the point (1, 2, 3)
    float nx, ny, nz;  // of the normal (0, 1, 0)
};
const SkinCase kCases[] = {
    {"w0 = 1 takes bone i0 alone whatever the others are", 1, 0, 0, 0, 4, 2, 3, 11, 2, 3, 0, 1, 0},
    {"no weights take bone i3 alone, the normal still from i0", 0, 0, 0, 2, 1, 0, 3, -2, 1, 8, 0, 2, 0},
    {"two bones halved", 0.5f, 0.5f, 0, 0, 1, 4, 4, 6, 12, 3, 0, 1, 0},
    {"the implied fourth weight", 0.25f, 0.25f, 0.25f, 0, 1, 2, 3, 3, 7.25f, 5, 0, 1, 0},
    {"weights over 1 leave the fourth below zero", 1, 0.5f, 0, 0, 1, 4, 2, 10.5f, 11, 1.5f, 0, 1, 0},
    {"the homogeneous divide", 1, 0, 0, 4, 0, 0, 0, 0.5f, 1, 1.5f, 0, 1, 0},
    {"the normal turned but not moved by the first bone", 1, 0, 0, 3, 0, 0, 0, -2, 1, 8, -1, 0, 0},
};

TEST(ModelSkin, EachVertexBlendsItsFourBonesAndTakesItsNormalFromTheFirst) {
    for (const SkinCase& c : kCases) {
        const SkinVertexIn in{1, 2, 3, c.w0, c.w1, c.w2, c.i0, c.i1, c.i2, c.i3, 0, 1, 0,
                              0x80FF4020u, 0.25f, 0.5f, 0.75f, 1.0f};
        SkinVertexOut out{};
        model_SkinVertices(&in, &out, 1, kBones);
        EXPECT_NEAR(out.x, c.x, 1e-5f) << c.what;
        EXPECT_NEAR(out.y, c.y, 1e-5f) << c.what;
        EXPECT_NEAR(out.z, c.z, 1e-5f) << c.what;
        EXPECT_NEAR(out.nx, c.nx, 1e-6f) << c.what;
        EXPECT_NEAR(out.ny, c.ny, 1e-6f) << c.what;
        EXPECT_NEAR(out.nz, c.nz, 1e-6f) << c.what;
        EXPECT_EQ(out.diffuse, 0x80FF4020u) << c.what;
        EXPECT_EQ(out.u0, 0.25f) << c.what;
        EXPECT_EQ(out.v0, 0.5f) << c.what;
        EXPECT_EQ(out.u1, 0.75f) << c.what;
        EXPECT_EQ(out.v1, 1.0f) << c.what;
    }
}

TEST(ModelSkin, EveryVertexOfTheCountIsWrittenAndNonePastIt) {
    SkinVertexIn in[3]{};
    for (int32_t i = 0; i < 3; ++i) {
        in[i].x = static_cast<float>(i);
        in[i].w0 = 1;
    }
    SkinVertexOut out[3];
    std::memset(out, 0xAB, sizeof out);
    SkinVertexOut untouched;
    std::memset(&untouched, 0xAB, sizeof untouched);
    model_SkinVertices(in, out, 0, kBones);
    model_SkinVertices(in, out, -1, kBones);
    EXPECT_EQ(std::memcmp(&out[0], &untouched, sizeof untouched), 0);
    model_SkinVertices(in, out, 2, kBones);
    EXPECT_FLOAT_EQ(out[0].x, 10);
    EXPECT_FLOAT_EQ(out[1].x, 11);
    EXPECT_EQ(std::memcmp(&out[2], &untouched, sizeof untouched), 0);
}

}  // namespace
