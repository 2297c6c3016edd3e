// The first-person weapon drawn on the null executor behind the recorder,
// with models mk3di writes: when it is drawn (the view option, emplaced
// weapons, a missing model), the near pass's viewport, near plane and the
// weapon's field of view with the given scale, the hands after the weapon,
// the matrices the weapon is drawn with (rigid, and a bone-animated weapon
// turned about its bones' pivots), and the muzzle flash's frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "combat/player.h"
#include "combat/round.h"
#include "combat/weapon_types.h"
#include "combat/wpnslots.h"
#include "frontend/frontend.h"
#include "gfx/gsys.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_manager.h"
#include "gsys_fixture.h"
#include "mkbad/bad_write.h"
#include "model_fixture.h"
#include "runtime/game/process_reset.h"
#include "testkit/heaps.h"
#include "world/bone.h"
#include "world/dcb.h"
#include "world/view.h"

namespace {

using gfx8::Method;
using gfx8::rec::Entry;

// One opaque group of 6 indices (2 triangles) for the weapon, 9 (3) for the hands.
const char* kWeaponModel = "kind M\nvertices 12\nrmodel\nmaterial\nsegment\ngroup material=0 count=6 span=11\n";
const char* kHandsModel = "kind M\nvertices 12\nrmodel\nmaterial\nsegment\ngroup material=0 count=9 span=11\n";
// The field of view in degrees. It reaches the projection through type->renderfov, and the
// near-pass test works its expected tangent out from the same constant.
constexpr float kRenderFov = 100.0f;
constexpr int32_t kWidth = 640, kHeight = 480;
// The selectors of the first and second muzzle flash.
constexpr int32_t kMuzzle1 = 1, kMuzzle2 = 2;

// A player holding one weapon type with a gun model and a hands model, set up by hand rather than
// by player_initPlayer. Tests change the type, the view options or the player's flags, call a
// draw, then read the recorder's log through Draws and Worlds.
class PlayerDraw : public gsystest::GsysTest {
protected:
    void SetUp() override {
        GsysTest::SetUp();
        process_Reset();
        heaps = std::make_unique<GlobalHeaps>(0x1000000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        modeltest::resetModelWords();
        model_ResetDraws();
        Open(kWidth, kHeight);
        // The scene stays open for the whole test, and TearDown closes it with EndScene before the
        // device goes.
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_ResetScene(1000);
        gpm_Init(0);
        dcb_AllocArrays();
        wpn_InitTypes();
        item_NewDef();  // index 0 means none

        type = &wpn_Types[1];
        std::snprintf(type->name, sizeof type->name, "M16");
        type->category = 2;
        type->renderfov = kRenderFov;
        type->gfx1 = Load(kWeaponModel, "gun");
        type->gfxhands = Load(kHandsModel, "hands");

        player = &dcb_People[0];
        player->def = item_NewDef();
        player->defIndex = static_cast<uint32_t>(item_IndexOfDef(player->def));
        player->flags = DCB_PLAYER;
        player_State.object = dcb_MakeRef(player);
        player_State.weapons = &player_WeaponSet;
        // Clearing comes after player_State.object is set, because the slots take it as their
        // owner, and before the slot gets its type, which clearing would wipe.
        wpnslots_ClearAll(player_WeaponSet.slots, player_State.object);
        // The first slot of category 2, matching the category given to the type above.
        slot = &player_WeaponSet.slots[2 * kWeaponRanks];
        slot->type = type;
        player->weapon = slot;
        plr_ViewOptions = kPlayerViewOptionsNew;

        view_Current = ViewRecord{};
        // The view's edges are inclusive, so 0 to 639 makes 640 pixels.
        view_Current.right = kWidth - 1;
        view_Current.bottom = kHeight - 1;
        RenderMatrix identity;
        math_MatIdentity(&identity);
        std::memcpy(view_Current.viewMatrix, identity.m, sizeof view_Current.viewMatrix);
        // Loading the models went through the same recorder. Emptying the log here leaves a test
        // with just the calls its own draws make.
        rec.ClearLog();
    }
    // Undoes SetUp roughly in reverse. The heaps go last, so all the releases above still run with
    // them in place.
    void TearDown() override {
        Ghw::EndScene();
        dcb_FreeArrays();
        gpm_UnloadAll();
        modeltest::resetModelWords();
        model_ResetDraws();
        process_Reset();
        GsysTest::TearDown();
        heaps.reset();
    }
    // Writes the built model to name.3DI, then loads it by its bare name. The vertex buffers are
    // built straight away so that the model can be drawn, and the record returned is what a weapon
    // type's model fields point to.
    ModelRecord* Load(const std::string& description, const char* name) {
        modeltest::writeFile(std::string(name) + ".3DI", modeltest::modelBytes(description));
        ModelHandle h = gpm_LoadModel(name, nullptr);
        EXPECT_NE(h, nullptr);
        gpm_ReloadTextures();
        EXPECT_EQ(gpm_BuildVertexBuffers(), 0);
        return gpm_RecordOf(h);
    }
    // The recorded draws' triangle counts, in order.
    std::vector<uint32_t> Draws() const {
        std::vector<uint32_t> out;
        // Argument 4 of DrawIndexedPrimitive is the primitive count, so the gun's 6 indices show
        // as 2 and the hands' 9 as 3, which tells the two apart.
        for (const Entry& e : Calls())
            if (e.method == Method::DrawIndexedPrimitive) out.push_back(e.args[4]);
        return out;
    }

    // The world matrices the draws took, by the fixed path's transform or
    // the shader path's constants (registers 4 to 7 hold it transposed).
    std::vector<RenderMatrix> Worlds() const {
        std::vector<RenderMatrix> out;
        for (const Entry& e : Calls()) {
            RenderMatrix m;
            if (e.method == Method::SetTransform && e.args[0] == gfx8::TS_WORLDMATRIX(0)) {
                std::memcpy(&m, e.data.data(), sizeof m);
                out.push_back(m);
            } else if (e.method == Method::SetVertexShaderConstant && e.args[0] == 0 && e.args[1] == 8) {
                // The call writes eight registers of four floats from register 0 on. The world
                // matrix is the second half, and swapping the indices below undoes its
                // transposition, so both paths give matrices of one layout.
                float regs[8][4];
                std::memcpy(regs, e.data.data(), sizeof regs);
                for (int r = 0; r < 4; ++r)
                    for (int k = 0; k < 4; ++k) m.m[k][r] = regs[4 + r][k];
                out.push_back(m);
            }
        }
        return out;
    }
    // Treats the point as a row vector with w = 1: the translation is in row 3, and the result has
    // no divide by w.
    static RenderVec Apply(const RenderMatrix& m, RenderVec p) {
        return RenderVec{p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                         p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                         p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
    }
    static void ExpectNear(RenderVec a, RenderVec b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
    // Moves the player to (3, -2, 1) in 16.16 fixed point and turns the view by 45 degrees, so the
    // weapon matrix has both a translation and a rotation. An identity matrix would let a dropped
    // or swapped factor pass.
    void Turn() {
        player->pos = FixVec{3 << 16, -2 << 16, 1 << 16};
        player->yaw = 0x20000000;  // an eighth of a turn
    }

    std::unique_ptr<GlobalHeaps> heaps;
    WeaponType* type = nullptr;
    WeaponSlot* slot = nullptr;
    DCB* player = nullptr;
};

TEST_F(PlayerDraw, TheViewOptionEmplacedWeaponsAndTheModelsDecideWhatIsDrawn) {
    // Bit 0 of weaponView shows the weapon, and the emplaced flag shows it whatever the option
    // says. Without a view model or a current weapon nothing is drawn, not even the hands, while a
    // null hands model leaves the gun's draw alone.
    const struct {
        const char* name;
        int32_t weaponView;
        uint32_t flags;
        bool viewModel, hands, armed;
        std::vector<uint32_t> draws;
    } cases[] = {
        {"weapon, then hands", 1, 0, true, true, true, {2, 3}},
        {"view option 3 has bit 0", 3, 0, true, true, true, {2, 3}},
        {"no hands model", 1, 0, true, false, true, {2}},
        {"view option off", 0, 0, true, true, true, {}},
        {"view option 2 lacks bit 0", 2, 0, true, true, true, {}},
        {"emplaced without the option", 0, kWeaponEmplaced, true, true, true, {2, 3}},
        {"no view model", 1, 0, false, true, true, {}},
        {"no current weapon", 1, 0, true, true, false, {}},
    };
    // The type's pointers are replaced by null in some cases, so the loaded models are kept here
    // for the cases that follow.
    ModelRecord* gun = type->gfx1;
    ModelRecord* hands = type->gfxhands;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plr_ViewOptions.weaponView = c.weaponView;
        type->flags = c.flags;
        type->gfx1 = c.viewModel ? gun : nullptr;
        type->gfxhands = c.hands ? hands : nullptr;
        player->weapon = c.armed ? slot : nullptr;
        rec.ClearLog();
        player_DrawViewWeaponScaled(1.0f);
        EXPECT_EQ(Draws(), c.draws);
        // The scene's near plane must read 0.2 after the call whether or not anything was drawn,
        // or later drawing would inherit the weapon's closer plane.
        EXPECT_FLOAT_EQ(gsys_Scene.nearClip, 0.2f);
    }
}

TEST_F(PlayerDraw, TheWeaponMatrixIsBuiltEvenWhenTheOptionHidesTheWeapon) {
    plr_ViewOptions.weaponView = 0;
    player->pos = FixVec{5 << 16, 6 << 16, 7 << 16};
    player_DrawViewWeapon();
    EXPECT_TRUE(Draws().empty());
    // This matrix is fixed point with its translation in column 3, unlike the render matrices
    // above, which keep theirs in row 3. The position must arrive in it although no draw was made.
    EXPECT_EQ(player_GetWeaponMatrix()->m[0][3], 5 << 16);
    EXPECT_EQ(player_GetWeaponMatrix()->m[1][3], 6 << 16);
}

TEST_F(PlayerDraw, TheNearPassTakesTheWeaponsFieldOfViewAndTheGivenScale) {
    // An offset view smaller than the window, so a viewport that ignored the view's corner or used
    // the full 640 by 480 would fail.
    view_Current.left = 10;
    view_Current.top = 20;
    view_Current.right = 329;   // 320 wide
    view_Current.bottom = 259;  // 240 high
    const float kScales[] = {1.0f, 2.0f, 0.5f};
    for (float scale : kScales) {
        SCOPED_TRACE(scale);
        player_DrawViewWeaponScaled(scale);
        const gfx8::Viewport& v = gsys_Camera.viewport;
        EXPECT_EQ(v.X, 10u);
        EXPECT_EQ(v.Y, 20u);
        EXPECT_EQ(v.Width, 320u);
        EXPECT_EQ(v.Height, 240u);
        // The bits are those of the float 0.1; comparing them leaves no room for rounding.
        EXPECT_EQ(gsystest::Bits(v.MaxZ), 0x3DCCCCCDu);  // the near depth range
        const RenderMatrix& p = gsys_Camera.projection;
        // Half of 100 degrees is 50, whose tangent is about 1.192, so m[0][0] is about 0.839 at
        // any scale. The scale acts on the vertical term alone: with the 4:3 view, m[1][1] is
        // about 1.119 at scale 1, 0.559 at 2 and 2.238 at 0.5.
        const float tanHalf = std::tan(kRenderFov / 2.0f * 3.141592f / 180.0f);
        EXPECT_NEAR(p.m[0][0], 1.0f / tanHalf, 1e-4f);
        EXPECT_NEAR(p.m[1][1], (320.0f / 240.0f) / (scale * tanHalf), 1e-4f);
        // The near plane the projection was made with.
        EXPECT_NEAR(-p.m[3][2] / p.m[2][2], 0.05f, 1e-5f);
        // The pass used 0.05 for its own projection, yet the scene's value is back at 0.2 when it
        // returns.
        EXPECT_FLOAT_EQ(gsys_Scene.nearClip, 0.2f);
    }
}

TEST_F(PlayerDraw, TheMuzzleFlashStepsThroughThreeFramesAndItsSelectorsEndAtZero) {
    const struct {
        const char* name;
        uint32_t flags;
        // The counter advances by one for each flash that is lit and wraps at 3. With both lit it
        // goes 0, 2, then 4 wrapped to 1, then 3 wrapped to 0.
        std::vector<int32_t> counters;  // after each of three draws
    } cases[] = {
        {"no flash", 0, {0, 0, 0}},
        {"first muzzle", kShooterMuzzle1, {1, 2, 0}},
        {"second muzzle", kShooterMuzzle2, {1, 2, 0}},
        {"both, two frames a draw", kShooterMuzzle1 | kShooterMuzzle2, {2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player_Beside.muzzleCounter = 0;
        player->flags = DCB_PLAYER | c.flags;
        std::vector<int32_t> counters;
        for (int32_t i = 0; i < 3; ++i) {
            // A value the draw has to overwrite, so reading zero afterwards shows that the
            // selectors were put back, even when no flash is lit.
            gsys_Scene.frameSelectors[kMuzzle1] = 7;
            gsys_Scene.frameSelectors[kMuzzle2] = 7;
            player_DrawViewWeapon();
            counters.push_back(player_Beside.muzzleCounter);
            EXPECT_EQ(gsys_Scene.frameSelectors[kMuzzle1], 0);
            EXPECT_EQ(gsys_Scene.frameSelectors[kMuzzle2], 0);
        }
        EXPECT_EQ(counters, c.counters);
    }
}

TEST_F(PlayerDraw, ARigidWeaponAndItsHandsAreDrawnWithTheWeaponMatrix) {
    Turn();
    player_DrawViewWeapon();
    const std::vector<RenderMatrix> worlds = Worlds();
    // With no matrices recorded the loop below would pass without checking anything.
    ASSERT_FALSE(worlds.empty());
    const RenderMatrix& weapon = player_Beside.renderMatrix;
    for (const RenderMatrix& w : worlds)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(w.m[r][k], weapon.m[r][k], 1e-4f) << r << k;
}

TEST_F(PlayerDraw, ABoneAnimatedWeaponTurnsEachBoneAboutItsPivotBeforeTheWeaponMatrix) {
    // Bone 0 turned a quarter about z by the animation, its pivot at (0, 0, 1).
    type->gfx1 = Load("kind M\nvertices 12\nrmodel\nmaterial\nsegment pivot=0,0,1\ngroup material=0 count=6 span=11\n",
                      "slide");
    // Without hands, the recorded matrices are all the gun's, which the loop below relies on when
    // it expects the turn in each.
    type->gfxhands = nullptr;
    std::vector<uint8_t> bytes;
    // An empty string from the writer means success. Both z keys are 90, so sampling between them
    // at 0.5 still gives exactly a quarter turn.
    ASSERT_EQ(badwrite_Build("fps 10\nframes 1\nflags 0\nrootperiod 1\ntrack ROOT 0\nintervals 1\nkeyz 90\nkeyz 90\n"
                             "root 0 0 0 0 0\nroot 0 0 0 0 0\n",
                             "", &bytes),
              "");
    ASSERT_EQ(bone_InitPose(kBonePoseTracks, 62.0f, nullptr), 0);
    BoneData* data = bonefile_ReadBones(bytes.data(), static_cast<uint32_t>(bytes.size()), "slide.bad");
    ASSERT_NE(data, nullptr);
    AnimObject anim{};
    // One set of bone data serves as both the animation and the skeleton.
    anim.play.data = anim.skeleton = data;
    anim.play.pos = 0.5f;
    type->animObject = &anim;
    Turn();
    player_DrawViewWeapon();
    const std::vector<RenderMatrix> worlds = Worlds();
    ASSERT_FALSE(worlds.empty());
    const RenderMatrix& weapon = player_Beside.renderMatrix;
    // The second point lies one unit along x from the pivot, at the same height, so a turn about z
    // moves it while the pivot stays put.
    const RenderVec pivot{0.0f, 0.0f, 1.0f}, aside{1.0f, 0.0f, 1.0f};
    for (const RenderMatrix& w : worlds) {
        ExpectNear(Apply(w, pivot), Apply(weapon, pivot));  // the pivot stays where the weapon puts it
        const RenderVec moved = Apply(w, aside), still = Apply(weapon, aside);
        // A quarter turn puts the point about 1.41 from where the weapon matrix alone would, so
        // 0.5 separates turned from unturned without fixing the direction of the turn.
        EXPECT_GT(std::fabs(moved.x - still.x) + std::fabs(moved.y - still.y), 0.5f);  // the rest turns
        // A quarter turn about the pivot keeps the point's distance from it.
        const RenderVec p = Apply(w, pivot);
        EXPECT_NEAR(std::hypot(moved.x - p.x, moved.y - p.y, moved.z - p.z), 1.0f, 1e-3f);
    }
    // The animation object is a local and the type is global, so the link is cut before the bone
    // data is freed and the object goes out of scope.
    type->animObject = nullptr;
    bonefile_Free(data);
    bone_FreePose();
}

}  // namespace
