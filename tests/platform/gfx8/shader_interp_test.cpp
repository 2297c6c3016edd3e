// The interpreter's rules, case by case: the oracle the GL translation is
// held to must itself be right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/gfx8/core/report.h"
#include "platform/gfx8/shader/interp.h"
#include "platform/gfx8/x/gfx8x.h"

using namespace gfx8;
using namespace gfx8::shader;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Assembles a text and decodes the block into the Program that the interpreter runs. The texts are
// meant to be good: any line logged on the way fails the running test, and after a failed assembly
// an empty Program is returned.
Program Compile(const std::string& text) {
    Program p;
    XBuffer* code = nullptr;
    gfx8_SetLogHook([](const char* line) { ADD_FAILURE() << line; });
    if (gfx8x_AssembleShader(text.data(), static_cast<uint32_t>(text.size()), 0, nullptr, &code, nullptr) ==
        OK) {
        std::string why;
        const uint32_t* w = static_cast<const uint32_t*>(code->GetBufferPointer());
        // The decoder reads straight from the buffer, so it has to run before the release below.
        EXPECT_TRUE(ir_Decode(w, code->GetBufferSize() / 4, &p, &why)) << why;
        code->Release();
    }
    // Takes the hook away again, so that a line logged later is not counted as a failure of this
    // compile.
    gfx8_SetLogHook(nullptr);
    return p;
}

// An array inside a struct can be copied and stored in a std::pair, which a bare array cannot.
// This is also why the tables need double braces.
struct Vec {
    float v[4];
};

void ExpectVec(const float* got, const Vec& want) {
    for (int i = 0; i < 4; ++i) {
        // Infinity minus infinity is not a number, so a tolerance check would reject even a
        // correct result. Infinite values are compared exactly, sign included.
        if (std::isinf(want.v[i]))
            EXPECT_EQ(got[i], want.v[i]) << "component " << i;
        else
            EXPECT_NEAR(got[i], want.v[i], 1e-6f) << "component " << i;
    }
}

// Runs each body as a complete vertex program with all inputs zero and reads the result from oT0.
TEST(ShaderInterp, VertexRules) {
    // The a0.x cases pin rounding and range. Floor takes -1.5 to -2, and -2 + 3 reads c1 with its
    // 7s; cutting off the fraction would give -1 and read the 9s of c2. 93.9 becomes 93 and
    // reaches c95, the last constant, while 94 + 2 is 96 and reads zeros. For -1.25 the index is
    // -2 + 1 = -1, which also reads zeros.
    const struct {
        const char* name;
        const char* body;  // after vs.1.1; writes oT0
        // Register number and value; registers not listed are zero.
        std::vector<std::pair<int, Vec>> constants;
        // A partial write leaves (0, 0, 0, 1) in the other components, hence the trailing 0 and 1
        // of the rsq case. dst gives (1, 2 * 6, 3, 8). For m4x4, (1, 2, 3, 4) against the rows c4
        // to c7 gives 1, 3, 10 and 4 * 2 = 8. frc of -0.25 is -0.25 - (-1) = 0.75, and lit raises
        // 0.25 to the power 2, which is 0.0625.
        Vec want;
    } kCases[] = {
        {"rcp of 0 is +inf", "rcp oT0, c0.x", {{0, {{0, 0, 0, 0}}}}, {{kInf, kInf, kInf, kInf}}},
        {"rcp takes the last swizzled component",
         "rcp oT0, c0.xy",
         {{0, {{2, 4, 8, 16}}}},
         {{.25f, .25f, .25f, .25f}}},
        {"rsq of |x|", "rsq oT0, c0.z", {{0, {{0, 0, -4, 0}}}}, {{.5f, .5f, .5f, .5f}}},
        {"rsq of 0 is +inf", "rsq oT0.xy, c0", {{0, {{1, 1, 1, 0}}}}, {{kInf, kInf, 0, 1}}},
        {"a short swizzle repeats its last component",
         "mov oT0, c0.yz",
         {{0, {{1, 2, 3, 4}}}},
         {{2, 3, 3, 3}}},
        {"dst", "dst oT0, c0, c1", {{0, {{1, 2, 3, 4}}}, {1, {{5, 6, 7, 8}}}}, {{1, 12, 3, 8}}},
        {"a0.x floors",
         "mov a0.x, c0.x\nmov oT0, c[a0.x + 3]",
         {{0, {{-1.5f, 0, 0, 0}}}, {1, {{7, 7, 7, 7}}}, {2, {{9, 9, 9, 9}}}},
         {{7, 7, 7, 7}}},
        {"c[a0.x + n] at c95",
         "mov a0.x, c0.x\nmov oT0, c[a0.x + 2]",
         {{0, {{93.9f, 0, 0, 0}}}, {95, {{5, 6, 7, 8}}}},
         {{5, 6, 7, 8}}},
        {"c[a0.x + n] past c95 reads 0",
         "mov a0.x, c0.x\nmov oT0, c[a0.x + 2]",
         {{0, {{94, 0, 0, 0}}}},
         {{0, 0, 0, 0}}},
        {"c[a0.x + n] below c0 reads 0",
         "mov a0.x, c0.x\nmov oT0, c[a0.x + 1]",
         {{0, {{-1.25f, 1, 1, 1}}}},
         {{0, 0, 0, 0}}},
        {"a0.x of a huge value reads 0",
         "mov a0.x, c0.x\nmov oT0, c[a0.x]",
         {{0, {{3e38f, 1, 1, 1}}}},
         {{0, 0, 0, 0}}},
        {"m4x4 rows",
         "m4x4 oT0, c0, c4",
         {{0, {{1, 2, 3, 4}}},
          {4, {{1, 0, 0, 0}}},
          {5, {{0, 0, 1, 0}}},
          {6, {{1, 1, 1, 1}}},
          {7, {{0, 0, 0, 2}}}},
         {{1, 3, 10, 8}}},
        {"log of 0 is -inf", "log oT0, c0.x", {{0, {{0, 0, 0, 0}}}}, {{-kInf, -kInf, -kInf, -kInf}}},
        {"exp and frc",
         "exp oT0.xy, c0.w\nfrc oT0.zw, c1",
         {{0, {{0, 0, 0, 3}}}, {1, {{0, 0, 2.75f, -0.25f}}}},
         {{8, 8, .75f, .75f}}},
        {"slt sge min max",
         "slt oT0.x, c0, c1\nsge oT0.y, c0, c1\nmin oT0.z, c0, c1\nmax oT0.w, c0, c1",
         {{0, {{1, 1, 1, 1}}}, {1, {{2, 2, 2, 2}}}},
         {{1, 0, 1, 2}}},
        {"lit", "lit oT0, c0", {{0, {{0.5f, 0.25f, 0, 2}}}}, {{1, 0.5f, 0.0625f, 1}}},
        {"lit facing away", "lit oT0, c0", {{0, {{-0.5f, 0.25f, 0, 2}}}}, {{1, 0, 0, 1}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Program p = Compile(std::string("vs.1.1\n") + c.body + "\n");
        // Cleared for each case, so no constant carries over from the case before.
        float constants[96][4] = {};
        for (const auto& [r, v] : c.constants) std::memcpy(constants[r], v.v, 16);
        float inputs[16][4] = {};
        VertexOut out;
        Interp::Vertex(p, constants, inputs, &out);
        ExpectVec(out.t[0], c.want);
    }
}

// Covers how each output is finished after the last instruction: colours are limited to 0..1, the
// position is not, and outputs the program never writes get their defaults.
TEST(ShaderInterp, VertexOutputs) {
    const Program p = Compile("vs.1.1\nmov oD0, c0\nmov oD1.xy, c0\nm4x4 oPos, v0, c4\nmov oFog.x, c1.z\n");
    float c[96][4] = {{-1, 0.5f, 2, 1}, {0, 0, 0.25f, 0}};
    // Puts 2 on the diagonal of c4 to c7, so m4x4 doubles v0: (1, 2, 3, 1) becomes (2, 4, 6, 2).
    for (int i = 0; i < 4; ++i) c[4 + i][i] = 2.0f;
    float v[16][4] = {{1, 2, 3, 1}};
    VertexOut out;
    Interp::Vertex(p, c, v, &out);
    ExpectVec(out.d[0], {{0, 0.5f, 1, 1}});  // saturated
    ExpectVec(out.d[1], {{0, 0.5f, 0, 0}});  // unwritten components 0
    ExpectVec(out.pos, {{2, 4, 6, 2}});
    EXPECT_FLOAT_EQ(out.fog, 0.25f);
    // oT5 is never written and must read (0, 0, 0, 1); an unwritten colour component, by contrast,
    // is 0.
    ExpectVec(out.t[5], {{0, 0, 0, 1}});
}

// Stage s samples the colour kColors[s]; the coordinates are kept.
class FlatSampler : public Sampler {
public:
    // The colour depends only on the stage, so a pixel result tells which stage was sampled, and
    // at tells where. Three floats of the coordinate are kept, and a second sample of the same
    // stage replaces them.
    void Sample(uint32_t stage, const float coord[3], float out[4]) override {
        std::memcpy(at[stage], coord, 12);
        std::memcpy(out, colors[stage], 16);
    }
    // Stage 0 is chosen so that _bx2, which is 2x - 1, gives the exact values (0.5, -0.5, 0, 1).
    float colors[4][4] = {
        {0.75f, 0.25f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f, 0.5f}, {1, 1, 1, 1}, {0.2f, 0.4f, 0.6f, 0.8f}};
    float at[4][3] = {};
};

TEST(ShaderInterp, PixelRules) {
    // In the _bias case 1-t0 is (.25, .75, .5, 0) and -(t0 - .5) is (-.25, .25, 0, -.5), which add
    // up to the wanted value. In the _x4 case (.5 + .5) * 4 is held at 1 before the mul, giving
    // .25; without that limit it would be 1. In the paired case the colour half must see the old
    // alpha .75, not the .1 written beside it.
    const struct {
        const char* name;
        const char* body;  // after ps.1.1
        // dp3 of the two stage colours is .375 + .125 + .5 = 1 in all four components. In the lrp
        // case r0.a is .75, above the .5 that cnd tests for, so c1 is taken; the blend is .75 * c1
        // + .25 * c0, and alpha becomes .75 + .1875 = .9375.
        Vec want;
    } kCases[] = {
        {"_bx2", "tex t0\nmov r0, t0_bx2", {{0.5f, -0.5f, 0, 1}}},
        {"_bias, 1- and negation", "tex t0\nadd r0, 1-t0, -t0_bias", {{0, 1.0f, 0.5f, -0.5f}}},
        {"_x4 results clamp before they are read",
         "def c0, .5, .5, .5, .5\ndef c1, .25, .25, .25, .25\n"
         "add_x4 r1, c0, c0\nmul r0, r1, c1",
         {{.25f, .25f, .25f, .25f}}},
        {"_d2 and _sat", "def c0, -.5, .5, 1, 1\nmov_d2 r1, c0\nadd_sat r0, r1, r1", {{0, .5f, 1, 1}}},
        {"a co-issued pair reads before it writes",
         "def c0, .25, .25, .25, .75\ndef c1, 0, 0, 0, .1\n"
         "mov r0, c0\nmov r0.a, c1\n+mov r0.rgb, r0.a",
         {{.75f, .75f, .75f, .1f}}},
        {"dp3 replicates", "tex t0\ntex t1\ndp3 r0, t0, t1", {{1.0f, 1.0f, 1.0f, 1.0f}}},
        {"lrp and cnd",
         "def c0, 0, 0, 0, .75\ndef c1, 1, 0, .5, 1\nmov r0, c0\ncnd r1, r0.a, c1, c0\n"
         "lrp r0, r0.a, r1, c0",
         {{.75f, 0, .375f, .9375f}}},
        {"alpha replicate", "tex t1\nmov r0, t1.a", {{.5f, .5f, .5f, .5f}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Program p = Compile(std::string("ps.1.1\n") + c.body + "\n");
        // All zero: the cases bring their values in through def.
        const float constants[8][4] = {};
        PixelIn in{};
        FlatSampler s;
        float out[4];
        // Pixel returns false for a killed pixel. Stopping here keeps out from being compared when
        // it may not have been written.
        ASSERT_TRUE(Interp::Pixel(p, constants, in, &s, out));
        ExpectVec(out, c.want);
    }
}

TEST(ShaderInterp, PixelInputsAndConstants) {
    // def wins over the set value; set values and colours are clamped.
    const Program p =
        Compile("ps.1.1\ndef c0, .5, .5, .5, .5\nmul r0, c0, c1\nadd r0, r0, v0\nmul r0, r0, c2\n");
    // Here c0 is 1 but the def makes it .5, and the 3 in c1 counts as 1, so the first mul gives
    // .5. v0 is limited to (1, 0, .25, 0), so y, z and w end as .5, .75 and .5. The x component
    // comes out at the lower limit, -1.
    const float set[8][4] = {{1, 1, 1, 1}, {3, 3, 3, 3}, {-2, 1, 1, 1}};
    PixelIn in{};
    const float v0[4] = {1.5f, -0.5f, 0.25f, 0};
    std::memcpy(in.v[0], v0, 16);
    FlatSampler s;
    float out[4];
    ASSERT_TRUE(Interp::Pixel(p, set, in, &s, out));
    ExpectVec(out, {{-1.0f, 0.5f, 0.75f, 0.5f}});
}

TEST(ShaderInterp, MatrixTextureOps) {
    FlatSampler s;
    PixelIn in{};
    const float constants[8][4] = {};
    float out[4];
    // texm3x2tex samples stage 2 at (t1 . n, t2 . n), n = t0_bx2 = (0.5, -0.5, 0).
    const float tc1[4] = {1, 0, 0, 0}, tc2[4] = {0, 2, 1, 0};
    std::memcpy(in.t[1], tc1, 16);
    std::memcpy(in.t[2], tc2, 16);
    ASSERT_TRUE(
        Interp::Pixel(Compile("ps.1.1\ntex t0\ntexm3x2pad t1, t0_bx2\ntexm3x2tex t2, t0_bx2\nmov r0, t2\n"),
                      constants, in, &s, out));
    EXPECT_FLOAT_EQ(s.at[2][0], 0.5f);
    EXPECT_FLOAT_EQ(s.at[2][1], -1.0f);
    // White is the colour of stage 2, so r0 holds the texture read at the computed coordinate.
    ExpectVec(out, {{1, 1, 1, 1}});

    // texm3x3vspec: N = (0, 0, 2) from t1..t3, E = (1, 0, 1) from their
    // w; R = 2 N (N . E) / (N . N) - E = (-1, 0, 1).
    s.colors[0][0] = 0.5f, s.colors[0][1] = 0.5f, s.colors[0][2] = 1.0f;  // t0_bx2 = (0, 0, 1)
    // Each row is xyz for the matrix and w for one component of E. With n = (0, 0, 1) only the z
    // column counts. N . E is 2 and N . N is 4, so the first term is (0, 0, 2). N is deliberately
    // not of length 1: without the division the z result would be 7 instead of 1.
    const float rows[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 2, 1}};
    // One copy of 48 bytes fills t[1] to t[3], replacing the rows of the first half of the test.
    std::memcpy(in.t[1], rows, sizeof rows);
    ASSERT_TRUE(Interp::Pixel(Compile("ps.1.1\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\n"
                                      "texm3x3vspec t3, t0_bx2\nmov r0, t3\n"),
                              constants, in, &s, out));
    EXPECT_FLOAT_EQ(s.at[3][0], -1.0f);
    EXPECT_FLOAT_EQ(s.at[3][1], 0.0f);
    EXPECT_FLOAT_EQ(s.at[3][2], 1.0f);
    ExpectVec(out, {{0.2f, 0.4f, 0.6f, 0.8f}});
}

TEST(ShaderInterp, ProjectionAndTexkill) {
    FlatSampler s;
    PixelIn in{};
    const float constants[8][4] = {};
    float out[4];
    const float tc[4] = {1, 2, 0, 4};
    std::memcpy(in.t[0], tc, 16);
    // Turns on the projective divide for stage 0, so (1, 2) with a fourth coordinate of 4 reaches
    // the sampler as (0.25, 0.5). The other tests leave this field at zero and their coordinates
    // arrive undivided.
    in.projected[0] = 4;
    ASSERT_TRUE(Interp::Pixel(Compile("ps.1.1\ntex t0\nmov r0, t0\n"), constants, in, &s, out));
    EXPECT_FLOAT_EQ(s.at[0][0], 0.25f);
    EXPECT_FLOAT_EQ(s.at[0][1], 0.5f);
    const Program k = Compile("ps.1.1\ntexkill t1\ntex t0\nmov r0, t0\n");
    // The rest of t1 is zero, so z alone decides. Slightly below zero kills the pixel, while
    // exactly zero, tried next, must not.
    in.t[1][2] = -0.01f;
    EXPECT_FALSE(Interp::Pixel(k, constants, in, &s, out));
    in.t[1][2] = 0.0f;
    EXPECT_TRUE(Interp::Pixel(k, constants, in, &s, out));
}

}  // namespace
