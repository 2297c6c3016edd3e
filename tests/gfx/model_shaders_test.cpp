// The model shader set on the null executor: the composed texts, the
// assembly of all 33, and how the device's capabilities choose the usage
// and the software-processing state of each group.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/model_file.h"
#include "gfx/model_shader_fragments.h"
#include "gfx/model_shaders.h"
#include "ghw_fixture.h"
#include "model_caps.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

using gfx8::rec::Arg;
using gfx8::Method;
using gfx8::rec::Op;
using gfx8::rec::Pattern;
using gfx8::rec::RS;

// A length of 0, which the composer returns when the text does not fit, gives an empty string
// here.
std::string ComposedVs(int n) {
    char text[4096];
    const uint32_t length = gpm_ComposeModelVs(n, text, sizeof text);
    return std::string(text, length);
}

// The assembler hands over a buffer that the caller must release. After the release the pointer is
// only compared with null and never followed, and both a good result and a buffer are needed for
// success.
bool Assembles(const std::string& text) {
    gfx8::XBuffer* code = nullptr;
    const int32_t r =
        gfx8::gfx8x_AssembleShader(text.data(), static_cast<uint32_t>(text.size()), 0, nullptr, &code, nullptr);
    if (code) code->Release();
    return r == gfx8::OK && code != nullptr;
}

// The graphics layer with a device of the test's profile; the model
// manager's capability copy taken from it with the option bits cleared.
class ModelShaderTest : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        gpm_ResetShaders();
        gpm_ResetFileWords();
    }
    void TearDown() override {
        modeltest::ReleaseModelShaders();
        GhwTest::TearDown();
    }
    // The device opens under whichever profile is set by then, so a test that wants another one
    // must set it before this call. The capabilities are taken afterwards because they come from
    // the open device.
    void OpenWith(uint32_t optionMask) {
        Open();
        modeltest::TakeDeviceCaps(optionMask);
    }
    void CreateAll() {
        gpm_CreateVertexShaders();
        gpm_CreatePixelShaders();
    }
};

// The text starts with a newline, hence the empty first line. getline yields no extra entry for
// the newline at the end, so the test checks that one separately.
TEST(ModelShaderText, ModelVS12IsItsFragmentsLineForLine) {
    const std::vector<std::string> expected = {
        "",
        "vs.1.1",
        "",
        "mov r10, v0",
        "mov r11, v3",
        "m4x4 oPos, r10, c0",
        "dp4 r1, r10, c[2]",
        "add r1, r1, -c[20].x",
        "mad oFog.x, -r1.x, c[20].y, c[20].z",
        "mov oD0, c10.y",
        "mov oD1, c10.x",
        "mov oT0.xy, v7.xy",
        "mov oT1.xy, v8.xy",
    };
    const std::string text = ComposedVs(12);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(lines, expected);
}

TEST(ModelShaderText, AllThirtyThreeTextsAssemble) {
    for (int n = 1; n <= kModelVertexShaderCount; ++n) EXPECT_TRUE(Assembles(ComposedVs(n))) << "ModelVS" << n;
    for (int n = 1; n <= kModelPixelShaderCount; ++n)
        EXPECT_TRUE(Assembles(gpm_ModelPsText[n - 1])) << "ModelPS" << n;
}

TEST(ModelShaderText, ATextTooLongForTheBufferIsNotComposed) {
    char small[64];
    // Text that outgrows the 64 bytes is reported as length 0 and not as a shortened shader.
    EXPECT_EQ(gpm_ComposeModelVs(3, small, sizeof small), 0u);
}

// One way the device can be: what each group of vertex shaders is made
// with, and whether pixel shaders are made.
struct UsageCase {
    const char* name;
    const char* profile;      // built-in profile, or null for the indexed-blending record
    uint32_t optionMask;      // the model manager's option bits
    // In the three usage fields 0 leaves the work to the hardware and 0x10 asks for software
    // vertex processing.
    uint32_t shaderUsage;     // the 24 programmable shaders
    uint32_t tangentUsage;    // ModelDeclTangent
    uint32_t paletteUsage;    // ModelDeclPalette
    bool pixelShaders;
};

// Mask 6 moves the programmable shaders to software and drops the pixel shaders, but leaves the
// tangent declaration at 0. Without hardware T&L every vertex group goes to software while pixel
// shaders stay. The palette declaration gets 0 only on the record with the larger blending limits,
// and mask 8 takes that back to 0x10.
const UsageCase kUsageCases[] = {
    {"DefaultCaps", "default", 0, 0, 0, 0x10, true},
    {"ShadersMasked", "default", 6, 0x10, 0, 0x10, false},
    {"NoHardwareTnL", "no hardware T&L", 0, 0x10, 0x10, 0x10, true},
    {"IndexedBlending", nullptr, 0, 0, 0, 0, true},
    {"IndexedBlendingMasked", nullptr, 8, 0, 0, 0x10, true},
};

// The software-processing state follows each group's usage while it is
// made, and is 0 again after the tangent and the palette declarations.
std::vector<Pattern> ExpectedCreation(const UsageCase& c) {
    // The list holds 26 creations (15 + 1 + 9 + 1) and 6 state writes. For ShadersMasked the
    // states run 1, 0, 0, 1, 1, 0; for DefaultCaps they run 0, 0, 0, 0, 1, 0. Writes that repeat
    // the current value are listed too, because the match is exact.
    const uint32_t kSw = gfx8::RS_SOFTWAREVERTEXPROCESSING;
    auto on = [](uint32_t usage) { return usage ? 1u : 0u; };
    std::vector<Pattern> p;
    p.push_back(RS(kSw, on(c.shaderUsage)));
    // The last argument is 1 for the programmable shaders and 0 for the two declarations.
    for (int i = 0; i < 15; ++i) p.push_back(Op(Method::CreateVertexShader, {gfx8::rec::kAny, c.shaderUsage, 1}));
    p.push_back(RS(kSw, on(c.tangentUsage)));
    p.push_back(Op(Method::CreateVertexShader, {gfx8::rec::kAny, c.tangentUsage, 0}));
    p.push_back(RS(kSw, 0));
    // The tangent step has just put the state back to 0, so the second group of programmable
    // shaders has to set its own again.
    p.push_back(RS(kSw, on(c.shaderUsage)));
    for (int i = 0; i < 9; ++i) p.push_back(Op(Method::CreateVertexShader, {gfx8::rec::kAny, c.shaderUsage, 1}));
    p.push_back(RS(kSw, on(c.paletteUsage)));
    p.push_back(Op(Method::CreateVertexShader, {gfx8::rec::kAny, c.paletteUsage, 0}));
    p.push_back(RS(kSw, 0));
    return p;
}

class ModelShaderUsage : public ModelShaderTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ModelShaderUsage, EachGroupIsMadeWithItsUsageAndProcessingState) {
    const UsageCase& c = GetParam();
    if (c.profile) {
        ASSERT_TRUE(gfx8::gfx8_SetProfile(c.profile));
    } else {
        // Starts from the default profile and raises only the two blending limits, so a difference
        // from DefaultCaps comes from them alone.
        gfx8::Profile p = gfx8::gfx8_DefaultProfile();
        p.caps.MaxVertexBlendMatrices = 24;
        p.caps.MaxVertexBlendMatrixIndex = 255;
        gfx8::gfx8_SetProfileRecord(p);
    }
    OpenWith(c.optionMask);
    rec.SetFilter({Method::SetRenderState, Method::CreateVertexShader});
    gpm_CreateVertexShaders();
    EXPECT_TRUE(gfx8::rec::MatchExactly(Calls(), ExpectedCreation(c)));

    rec.ClearLog();
    rec.SetFilter({Method::CreatePixelShader});
    gpm_CreatePixelShaders();
    EXPECT_EQ(Calls().size(), c.pixelShaders ? 9u : 0u);
    // A handle stays 0 when its shader was not made, so the handles must agree with the number of
    // creation calls.
    for (int n = 1; n <= kModelPixelShaderCount; ++n) EXPECT_EQ(gpm_ModelPS(n) != 0, c.pixelShaders) << n;
    for (int n = 1; n <= kModelVertexShaderCount; ++n) EXPECT_NE(gpm_ModelVS(n), 0u) << n;
    EXPECT_NE(ModelDeclTangent, 0u);
    EXPECT_NE(ModelDeclPalette, 0u);
}

// The suffix comes from the name field because the profile strings hold spaces and an ampersand,
// which test names may not contain.
INSTANTIATE_TEST_SUITE_P(Devices, ModelShaderUsage, ::testing::ValuesIn(kUsageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelShaderTest, ReleasesDeleteEveryHandleAndARecreationDeletesTheHeldOnesFirst) {
    OpenWith(0);
    CreateAll();
    // Kept before the second creation, which replaces the handle in the table.
    const uint32_t vs1 = gpm_ModelVS(1);
    rec.SetFilter({Method::DeleteVertexShader, Method::DeletePixelShader});
    rec.ClearLog();
    gpm_CreateVertexShaders();
    // 24 shaders and 2 declarations are deleted. The filter also lets pixel shader deletions
    // through, so the count shows that remaking the vertex shaders leaves the pixel shaders alone.
    EXPECT_EQ(Calls().size(), 26u);
    EXPECT_TRUE(gfx8::rec::MatchInOrder(Calls(), {Op(Method::DeleteVertexShader, {vs1})}));
    rec.ClearLog();
    gpm_ReleasePixelShaders();
    gpm_ReleaseVertexShaders();
    EXPECT_EQ(Calls().size(), 9u + 26u);
    for (uint32_t h : gpm_Shaders.ps) EXPECT_EQ(h, 0u);
    for (uint32_t h : gpm_Shaders.vs) EXPECT_EQ(h, 0u);
    EXPECT_EQ(ModelDeclTangent | ModelDeclPalette, 0u);
    rec.ClearLog();
    // The first release left every handle at 0, so a second one has nothing to delete.
    gpm_ReleaseVertexShaders();
    EXPECT_TRUE(Calls().empty());
}

// Puts a text that does not assemble in one table entry for the test.
class BrokenText {
public:
    // Saves the old pointer before overwriting the entry. Only the pointer is stored, so the text
    // must outlive this object, as the literals used here do.
    BrokenText(const char** slot, const char* text) : slot_(slot), saved_(*slot) { *slot = text; }
    // Runs on every way out of the test, so later tests find the shared table whole.
    ~BrokenText() { *slot_ = saved_; }

private:
    const char** slot_;
    const char* saved_;
};

TEST_F(ModelShaderTest, APixelShaderThatDoesNotAssembleKeepsZeroAndTheRestAreMade) {
    OpenWith(0);
    // The table counts from 0 and the shaders from 1, so entry 3 is ModelPS04.
    BrokenText broken(&gpm_ModelPsText[3], "ps.1.1\nfrobnicate r0, t0\n");
    CreateAll();
    for (int n = 1; n <= kModelPixelShaderCount; ++n) EXPECT_EQ(gpm_ModelPS(n) != 0, n != 4) << n;
    EXPECT_TRUE(HasLogged("ModelPS04"));
    EXPECT_TRUE(HasLogged("frobnicate"));
}

TEST_F(ModelShaderTest, ASkinnedShaderThatDoesNotAssembleKeepsZeroAndTheRestAreMade) {
    OpenWith(0);
    BrokenText broken(&gpm_ModelVsFragment[18], "\nfrobnicate r6, r5");  // only ModelVS24 has it
    CreateAll();
    // The other 23 shaders are still made, and so is the palette declaration, which is created
    // after the last group.
    for (int n = 1; n <= kModelVertexShaderCount; ++n) EXPECT_EQ(gpm_ModelVS(n) != 0, n != 24) << n;
    EXPECT_NE(ModelDeclPalette, 0u);
    EXPECT_NE(gpm_ModelPS(9), 0u);
    EXPECT_TRUE(HasLogged("ModelVS24"));
}

TEST_F(ModelShaderTest, ARigidShaderThatDoesNotAssembleStopsTheVertexShaders) {
    OpenWith(0);
    BrokenText broken(&gpm_ModelVsFragment[47], "\nfrobnicate oT0.xy, v7.xy");  // only ModelVS14 has it
    rec.SetFilter({Method::CreateVertexShader, Method::SetRenderState});
    CreateAll();
    // Not even a state write is sent, so the failure is found before the first creation and no
    // half-made set is left behind.
    EXPECT_TRUE(Calls().empty());
    for (uint32_t h : gpm_Shaders.vs) EXPECT_EQ(h, 0u);
    EXPECT_EQ(ModelDeclTangent | ModelDeclPalette, 0u);
    // The pixel shaders are made by a separate call and do not depend on the vertex shaders'
    // success.
    EXPECT_NE(gpm_ModelPS(1), 0u);
    EXPECT_TRUE(HasLogged("ModelVS14"));
}

TEST_F(ModelShaderTest, WithoutADeviceNothingIsMade) {
    // Both abilities are switched on by hand, so the zero handles must come from the absent device
    // and not from cleared capabilities.
    gpm_File.hwPixelShaders = gpm_File.hwVertexShaders = 1;
    CreateAll();
    EXPECT_EQ(gpm_ModelVS(1) | gpm_ModelPS(1), 0u);
}

}  // namespace
