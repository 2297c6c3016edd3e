// The model tint, the default opacity, the vertex-blend modes and the
// render layer's material reset, on the null executor behind the recorder.
#include <gtest/gtest.h>

#include "gfx/glib2/ghw_local.h"
#include "gfx/model_apply.h"
#include "gsys_fixture.h"

namespace {

using gfx8::rec::CallWithData;
using gfx8::rec::RS;
using gsystest::GsysTest;

// Checks the model and render-layer state setters through two traces: the words they remember and
// the device calls the recorder logs. The tint and draw alpha tests read remembered words alone
// and need no open scene. The others start with OpenScene, which opens the device, puts the
// capability mask in place before the scene reset and then empties the log, so that setup calls
// are not taken for calls of the code under test. Remembered modes carry over from one call to the
// next, so the order of calls within a test matters.
class ModelApply : public GsysTest {
protected:
    void OpenScene(uint32_t capsMask = 0) {
        Open();
        gsys_Scene.capsMask = capsMask;
        gsys_ResetScene(1000);
        rec.ClearLog();
    }
};

// A byte below 0x40 is multiplied by four and a larger one becomes 0xFF: 0x102030 gives 0x4080C0.
// In 0xFF3F0001 the top byte is dropped, 0x3F gives 0xFC and 0x01 gives 0x04.
TEST_F(ModelApply, TheTintTakesBytesBelow64AtAQuarterOfTheirScale) {
    struct Case {
        uint32_t given, want;
    };
    for (const Case c : {Case{0x102030, 0x4080C0}, Case{0x40FF00, 0xFFFF00}, Case{0x404040, 0xFFFFFF},
                         Case{0x000000, 0x000000}, Case{0xFF3F0001, 0xFC0004}}) {
        model_SetTint(c.given);
        EXPECT_EQ(model_Words.tint, c.want) << std::hex << c.given;
    }
    model_ResetWords();
    EXPECT_EQ(model_Words.tint, 0xFFFFFFu);
}

TEST_F(ModelApply, TheDrawAlphaIsTheSceneConstantOfTheShaders) {
    model_SetDrawAlpha(0.375f);
    EXPECT_EQ(gsys_Scene.constants[kSceneDrawAlpha], 0.375f);
}

// Each step: the mode asked for, the three states sent (none when the
// device's mode stays), and the modes remembered afterwards.
struct BlendStep {
    int32_t mode;
    bool sends;
    uint32_t blend, indexed, software;
    int32_t device;
};

// The steps share one running state, so each expectation depends on the steps before it. The log
// is cleared per step, which lets the exact match see that step's calls alone.
void ExpectBlendSteps(const std::vector<BlendStep>& steps, gfx8::rec::Recorder& rec) {
    for (const BlendStep& s : steps) {
        rec.ClearLog();
        model_SetBlendMode(s.mode);
        if (s.sends) {
            EXPECT_CALLS_EXACTLY(rec.Log(), {RS(gfx8::RS_VERTEXBLEND, s.blend),
                                             RS(gfx8::RS_INDEXEDVERTEXBLENDENABLE, s.indexed),
                                             RS(gfx8::RS_SOFTWAREVERTEXPROCESSING, s.software)});
        } else {
            EXPECT_TRUE(rec.Log().empty()) << "mode " << s.mode;
        }
        EXPECT_EQ(model_Words.requestedBlend, s.mode);
        EXPECT_EQ(model_Words.deviceBlend, s.device) << "mode " << s.mode;
    }
}

TEST_F(ModelApply, BlendModesGoToTheDeviceOnlyWhenItsModeChanges) {
    OpenScene();
    // Modes 7 and -1 are remembered as requested but send nothing and leave the device at 3, so
    // the closing 0 still has a change to send.
    ExpectBlendSteps({{0, false, 0, 0, 0, 0},
                      {4, true, 1, 0, 0, 4},
                      {4, false, 0, 0, 0, 4},
                      {2, true, 0, 0, 0, 0},  // the processor's skinning is mode 0 on the device
                      {0, false, 0, 0, 0, 0},
                      {1, true, 0, 0, 0, 1},  // vertex shaders: no software processing
                      {3, true, 3, 1, 1, 3},  // no indexed blending: software processing
                      {7, false, 0, 0, 0, 3},
                      {-1, false, 0, 0, 0, 3},
                      {0, true, 0, 0, 0, 0}},
                     rec);
}

TEST_F(ModelApply, WithoutVertexShadersModeOneProcessesInSoftware) {
    OpenScene(kGsysMaskVertexShaders);
    ExpectBlendSteps({{1, true, 0, 0, 1, 1}}, rec);
}

TEST_F(ModelApply, TheMaterialResetPutsStagesSourcesAndMaterialBack) {
    OpenScene();
    for (const uint32_t mask : {0u, kGsysMaskPixelShaders}) {
        gsys_SetCapsMask(mask);
        const gfx8::Matrix m{};
        // Every stage starts at op 8, so a stage that was reset, at 1, can be told from one left
        // alone.
        for (uint32_t stage = 0; stage < 4; ++stage) Ghw::SetStageOp(stage, 8, &m);
        gsys_Lights.kept.ambient[0] = 0.25f;
        gsys_Lights.kept.ambient[1] = 0.5f;
        gsys_Lights.kept.ambient[2] = 0.75f;
        rec.ClearLog();
        gsys_ResetMaterial();
        // With pixel shaders masked out, stages 2 and 3 keep their op 8.
        const uint32_t reset = mask == 0 ? 4 : 2;
        for (uint32_t stage = 0; stage < 4; ++stage)
            EXPECT_EQ(ghw_Module.stageMode[stage], stage < reset ? 1u : 8u) << "mask " << mask << " stage " << stage;
        gfx8::Material want{};
        want.Diffuse = {1, 1, 1, 1};
        // The kept ambient light becomes the material's ambient colour, with alpha 0.
        want.Ambient = {0.25f, 0.5f, 0.75f, 0};
        EXPECT_CALLS_IN_ORDER(Calls(), {RS(gfx8::RS_DIFFUSEMATERIALSOURCE, 0), RS(gfx8::RS_AMBIENTMATERIALSOURCE, 0),
                                        RS(gfx8::RS_EMISSIVEMATERIALSOURCE, 0), RS(gfx8::RS_AMBIENT, 0xFFFFFF),
                                        RS(gfx8::RS_LIGHTING, 1),
                                        CallWithData(gfx8::Method::SetMaterial, {}, &want, sizeof want)});
    }
}

TEST_F(ModelApply, OneStageResetAndTheRememberedWinding) {
    OpenScene();
    const gfx8::Matrix m{};
    Ghw::SetStageOp(3, 8, &m);
    gsys_ResetStage(0xDEAD, 3);
    EXPECT_EQ(ghw_Module.stageMode[3], 1u);
    // The winding is held both by the scene and by the device object, and the two must agree after
    // each change.
    gsys_SetCullWinding(1);
    EXPECT_EQ(gsys_Scene.cullWinding, 1u);
    EXPECT_EQ(ghw_Object.m_bCullClockwise, 1u);
    gsys_SetCullWinding(0);
    EXPECT_EQ(gsys_Scene.cullWinding, 0u);
    EXPECT_EQ(ghw_Object.m_bCullClockwise, 0u);
}

}  // namespace
