// The segments' drawn matrices: node animation on mk3di models with their
// node records set in place, a set clock and set control registers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gfx/gsys.h"
#include "gfx/model_nodes.h"
#include "model_draw_fixture.h"

namespace {

using drawtest::SetValue;

constexpr float kPi = std::numbers::pi_v<float>;

RenderMatrix Translation(float x, float y, float z) {
    RenderMatrix m;
    math_MatTranslate(&m, x, y, z);
    return m;
}

RenderVec Apply(const RenderMatrix& m, RenderVec p) {
    const auto& r = m.m;
    return {p.x * r[0][0] + p.y * r[1][0] + p.z * r[2][0] + r[3][0],
            p.x * r[0][1] + p.y * r[1][1] + p.z * r[2][1] + r[3][1],
            p.x * r[0][2] + p.y * r[1][2] + p.z * r[2][2] + r[3][2]};
}

::testing::AssertionResult Near(RenderVec got, RenderVec want) {
    const float e = 1e-4f;
    if (std::fabs(got.x - want.x) < e && std::fabs(got.y - want.y) < e && std::fabs(got.z - want.z) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}

// Two segments: 0 at the origin, 1 with its pivot at (1, 2, 3); node 1's
// parent is node 0. Both nodes plain until a test sets them.
const char* kTwoNodes =
    "kind M\nvertices 8\nmatrices 3\nrmodel nodes\nmaterial\nsegment items=0\nsegment items=0 pivot=1,2,3\n"
    "node\nnode parent=0\n";
const RenderVec kPivot{1, 2, 3};

class ModelNodes : public drawtest::ModelDrawTest {
protected:
    void SetUp() override {
        ModelDrawTest::SetUp();
        rm = Load(kTwoNodes);
        ASSERT_NE(rm, nullptr);
        ASSERT_NE(rm->nodeRecords, nullptr);
        math_MatIdentity(&inputs[0]);
        math_MatIdentity(&inputs[1]);
    }
    uint8_t* Node(int i) { return rm->nodeRecords + i * kModelNodeRecordSize; }
    void SetFlags(int i, uint32_t flags) { gpm_WriteU32(Node(i) + kNodeFlags, flags); }
    // Where node i puts the point at offset d from segment 1's pivot.
    RenderVec Moved(int i, RenderVec d, const RenderMatrix* object = nullptr) {
        const RenderMatrix* out = model_ComputeNodeMatrices(rm, inputs, object);
        return Apply(out[i], {kPivot.x + d.x, kPivot.y + d.y, kPivot.z + d.z});
    }
    ModelRModel* rm = nullptr;
    RenderMatrix inputs[2];
};

TEST_F(ModelNodes, WithoutNodeRecordsOrObjectTheInputsComeBackAsTheyAre) {
    ModelRModel* plain = Load("kind M\nvertices 8\nrmodel\nmaterial\nsegment items=0 repeat=2\n");
    ASSERT_EQ(plain->nodeRecords, nullptr);
    inputs[1] = Translation(4, 5, 6);
    EXPECT_EQ(model_ComputeNodeMatrices(plain, inputs, nullptr), inputs);
    EXPECT_EQ(inputs[1].m[3][0], 4.0f);
}

TEST_F(ModelNodes, AHiddenSegmentStaysHiddenAndIsNotMultipliedByTheObject) {
    ModelRModel* plain = Load("kind M\nvertices 8\nrmodel\nmaterial\nsegment items=0 repeat=2\n");
    RenderMatrix* out = model_GetNodeMatrices();
    out[1] = Translation(7, 7, 7);
    inputs[0] = Translation(1, 0, 0);
    inputs[1] = Translation(2, 0, 0);
    inputs[1].m[3][3] = 0.0f;
    const RenderMatrix object = Translation(0, 10, 0);
    EXPECT_EQ(model_ComputeNodeMatrices(plain, inputs, &object), out);
    EXPECT_TRUE(Near(Apply(out[0], {0, 0, 0}), {1, 10, 0}));
    EXPECT_EQ(out[1].m[3][3], 0.0f);
    EXPECT_EQ(out[1].m[3][0], 7.0f);  // the rest of a hidden result is left alone

    // The same through node records: the hidden one keeps its hiding, the
    // shown one takes the object.
    inputs[0].m[3][3] = 0.0f;
    inputs[1].m[3][3] = 2.0f;
    const RenderMatrix* nodes = model_ComputeNodeMatrices(rm, inputs, &object);
    EXPECT_EQ(nodes[0].m[3][3], 0.0f);
    EXPECT_NE(nodes[1].m[3][3], 0.0f);
    // Node 1 carries its pivot by node 0's result, which has input 0's move.
    EXPECT_TRUE(Near(Apply(nodes[1], kPivot), {kPivot.x + 3, kPivot.y + 10, kPivot.z}));
}

TEST_F(ModelNodes, ARootNodeTurnsAboutItsPivotAndMovesByItsInputWhateverTheCallBefore) {
    // Node 0 is its own parent: its pivot (5, 0, 0) stays in place.
    gpm_WriteFloat(rm->segments[0].bytes + kSegPivot, 5.0f);
    RenderMatrix turn;
    math_MatRotateZ(&turn, kPi / 2);
    inputs[0] = turn;
    inputs[0].m[3][0] = 10;
    for (int call = 0; call < 2; ++call) {
        const RenderMatrix* out = model_ComputeNodeMatrices(rm, inputs, nullptr);
        EXPECT_TRUE(Near(Apply(out[0], {5, 0, 0}), {15, 0, 0})) << call;
        EXPECT_TRUE(Near(Apply(out[0], {6, 0, 0}), {15, 1, 0})) << call;
        model_GetNodeMatrices()[0] = Translation(-99, -99, -99);
    }
    // Pivot at the origin: the input itself.
    gpm_WriteFloat(rm->segments[0].bytes + kSegPivot, 0.0f);
    const RenderMatrix* out = model_ComputeNodeMatrices(rm, inputs, nullptr);
    EXPECT_TRUE(Near(Apply(out[0], {1, 2, 3}), Apply(inputs[0], {1, 2, 3})));
}

// A spin of one turn a second about Z, at the draw time: the point one
// unit along X from the pivot goes round it.
TEST_F(ModelNodes, ASpinNodeTurnsAtItsRateAboutItsPivot) {
    SetFlags(1, kNodeAnimated | kNodeSpin);
    gpm_WriteFloat(Node(1) + kNodeSpinZ, 1.0f);
    struct Case {
        uint32_t ms;
        RenderVec want;
    };
    for (const Case c : {Case{0, {1, 0, 0}}, Case{250, {0, 1, 0}}, Case{500, {-1, 0, 0}}, Case{1000, {1, 0, 0}},
                         Case{3600250, {0, 1, 0}}}) {
        At(c.ms);
        EXPECT_TRUE(Near(Moved(1, {1, 0, 0}), {kPivot.x + c.want.x, kPivot.y + c.want.y, kPivot.z + c.want.z}))
            << c.ms << " ms";
    }
    // No rates: only the pivot and the scale.
    gpm_WriteFloat(Node(1) + kNodeSpinZ, 0.0f);
    SetFlags(1, kNodeAnimated | kNodeSpin | kNodeUniformScale);
    SetValue(Node(1) + kNodeScaleX, 0x18, 0, 0, 512);
    At(250);
    EXPECT_TRUE(Near(Moved(1, {1, 0, 0}), {kPivot.x + 2, kPivot.y, kPivot.z}));
}

TEST_F(ModelNodes, ADrivenNodeTurnsAFullTurnAsItsRegisterGoesToOne) {
    SetFlags(1, kNodeAnimated | kNodeDriven);
    SetValue(Node(1) + kNodeRotZ, 0x71, 7, 0, 0, 16384);
    struct Case {
        int32_t reg;
        RenderVec want;
    };
    for (const Case c : {Case{0, {1, 0, 0}}, Case{16384, {0, 1, 0}}, Case{32768, {-1, 0, 0}},
                         Case{65536, {1, 0, 0}}}) {
        ctrlreg_Values[7] = c.reg;
        EXPECT_TRUE(Near(Moved(1, {1, 0, 0}), {kPivot.x + c.want.x, kPivot.y + c.want.y, kPivot.z + c.want.z}))
            << c.reg;
    }
}

TEST_F(ModelNodes, TheDrivenOrderBitTurnsZFirst) {
    // A quarter turn about X and one about Z (constants of 4096): X then Z
    // takes +X to +Y; Z then X takes it to +Z.
    SetValue(Node(1) + kNodeRotX, 0x18, 0, 0, 4096);
    SetValue(Node(1) + kNodeRotZ, 0x18, 0, 0, 4096);
    SetFlags(1, kNodeAnimated | kNodeDriven);
    EXPECT_TRUE(Near(Moved(1, {1, 0, 0}), {kPivot.x, kPivot.y + 1, kPivot.z}));
    SetFlags(1, kNodeAnimated | kNodeDriven | kNodeDrivenZXY);
    EXPECT_TRUE(Near(Moved(1, {1, 0, 0}), {kPivot.x, kPivot.y, kPivot.z + 1}));
}

TEST_F(ModelNodes, ScalesAboutThePivotAndAnUnsetAxisStaysOne) {
    struct Case {
        const char* name;
        uint32_t flags;
        uint8_t kinds[3];
        int16_t mins[3];
        RenderVec want;  // of (1, 1, 1) from the pivot
    };
    const Case cases[] = {
        {"uniform doubles", kNodeAnimated | kNodeUniformScale, {0x18, 0, 0}, {512, 0, 0}, {2, 2, 2}},
        {"uniform unset", kNodeAnimated | kNodeUniformScale, {0, 0x18, 0x18}, {0, 512, 512}, {1, 1, 1}},
        {"per axis", kNodeAnimated | kNodeAxisScale, {0x18, 0, 0x18}, {512, 512, 128}, {2, 1, 0.5f}},
        {"not animated", kNodeUniformScale, {0x18, 0, 0}, {512, 0, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SetFlags(1, c.flags);
        const uint32_t at[3] = {kNodeScaleX, kNodeScaleY, kNodeScaleZ};
        for (int k = 0; k < 3; ++k) SetValue(Node(1) + at[k], c.kinds[k], 0, 0, c.mins[k]);
        EXPECT_TRUE(Near(Moved(1, {1, 1, 1}), {kPivot.x + c.want.x, kPivot.y + c.want.y, kPivot.z + c.want.z}))
            << c.name;
    }
}

TEST_F(ModelNodes, RotationsTurnInsideTheNodesFrameAndFrameZeroIsNone) {
    // Render matrix 1 turns a quarter about Y, so a turn about Z inside it
    // is one about X: +X stays put. Matrix 0 could not be named.
    RenderMatrix turn;
    math_MatRotateY(&turn, kPi / 2);
    ModelRecord* record = records.back().get();
    std::memcpy(record->header.blocks.matrices + kModelMatrixSize, &turn, sizeof turn);
    std::memcpy(record->header.blocks.matrices, &turn, sizeof turn);
    SetFlags(1, kNodeAnimated | kNodeSpin);
    gpm_WriteFloat(Node(1) + kNodeSpinZ, 1.0f);
    At(250);
    struct Case {
        uint32_t frame;
        RenderVec from, want;
    };
    for (const Case c : {Case{0, {1, 0, 0}, {0, 1, 0}}, Case{1, {1, 0, 0}, {1, 0, 0}}, Case{1, {0, 1, 0}, {0, 0, -1}}}) {
        gpm_WriteU32(Node(1) + kNodeFrame, c.frame);
        EXPECT_TRUE(Near(Moved(1, c.from), {kPivot.x + c.want.x, kPivot.y + c.want.y, kPivot.z + c.want.z}))
            << "frame " << c.frame;
    }
    // A frame that cannot be inverted counts as none.
    std::memset(record->header.blocks.matrices + 2 * kModelMatrixSize, 0, kModelMatrixSize);
    gpm_WriteU32(Node(1) + kNodeFrame, 2);
    EXPECT_TRUE(Near(Moved(1, {1, 0, 0}), {kPivot.x, kPivot.y + 1, kPivot.z}));
}

TEST_F(ModelNodes, AChildsPivotFollowsItsParent) {
    // Node 0 spins a quarter turn about Z through the origin, node 1 stays
    // plain: its pivot (1, 2, 3) is carried to (-2, 1, 3), and the child
    // keeps its own orientation.
    SetFlags(0, kNodeAnimated | kNodeSpin);
    gpm_WriteFloat(Node(0) + kNodeSpinZ, 1.0f);
    At(250);
    EXPECT_TRUE(Near(Moved(1, {0, 0, 0}), {-2, 1, 3}));
    EXPECT_TRUE(Near(Moved(1, {1, 0, 0}), {-1, 1, 3}));
    // And the object matrix goes over both.
    const RenderMatrix object = Translation(0, 0, 100);
    EXPECT_TRUE(Near(Moved(1, {0, 0, 0}, &object), {-2, 1, 103}));
}

// The camera turned and pitched and standing away from the origin.
RenderMatrix Camera() {
    RenderMatrix pitch, yaw;
    math_MatRotateX(&pitch, 0.5f);
    math_MatRotateY(&yaw, 0.8f);
    RenderMatrix c = *math_MatMultiply(&pitch, &yaw);
    c.m[3][0] = 30, c.m[3][1] = 40, c.m[3][2] = 50;
    return c;
}

TEST_F(ModelNodes, ACameraFacingNodeTurnsWithTheCameraAtItsPlacedPivot) {
    gsys_Camera.camera = Camera();
    const auto& c = gsys_Camera.camera.m;
    inputs[1] = Translation(5, 0, 0);
    SetFlags(1, kNodeAnimated | kNodeFacesCamera | kNodeUniformScale);
    SetValue(Node(1) + kNodeScaleX, 0x18, 0, 0, 512);
    const RenderVec q{kPivot.x + 5, kPivot.y, kPivot.z};
    EXPECT_TRUE(Near(Moved(1, {0, 0, 0}), q));
    EXPECT_TRUE(Near(Moved(1, {1, 0, 0}), {q.x + 2 * c[0][0], q.y + 2 * c[0][1], q.z + 2 * c[0][2]}));
    EXPECT_TRUE(Near(Moved(1, {0, 0, 1}), {q.x + 2 * c[2][0], q.y + 2 * c[2][1], q.z + 2 * c[2][2]}));
}

TEST_F(ModelNodes, AnUprightCameraFacingNodeKeepsItsUpAxisVertical) {
    inputs[1] = Translation(5, 0, 0);
    SetFlags(1, kNodeAnimated | kNodeUpright | kNodeUniformScale);
    SetValue(Node(1) + kNodeScaleX, 0x18, 0, 0, 512);  // not applied upright
    const RenderVec q{kPivot.x + 5, kPivot.y, kPivot.z};
    for (const float pitch : {0.0f, 0.5f, -1.2f}) {
        RenderMatrix p, y;
        math_MatRotateX(&p, pitch);
        math_MatRotateY(&y, 0.8f);
        gsys_Camera.camera = *math_MatMultiply(&p, &y);
        const auto& c = gsys_Camera.camera.m;
        // The placement is worked with the camera's whole rotation, so only
        // an unpitched camera puts the pivot exactly at q.
        const RenderVec base = Moved(1, {0, 0, 0});
        if (pitch == 0.0f) {
            EXPECT_TRUE(Near(base, q));
        }
        EXPECT_TRUE(Near(Moved(1, {0, 1, 0}), {base.x, base.y + 1, base.z})) << pitch;
        EXPECT_TRUE(Near(Moved(1, {1, 0, 0}), {base.x + c[0][0], base.y + c[0][1], base.z + c[0][2]})) << pitch;
        EXPECT_TRUE(Near(Moved(1, {0, 0, 1}), {base.x - c[0][2], base.y, base.z + c[0][0]})) << pitch;
    }
}

}  // namespace
