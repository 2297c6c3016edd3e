// The animated faces on the layer's null executor, with face model files in
// a game folder of the test's own, owners made here, a clock of the test's
// and the faces' generator seeded again: expression changes and the eyes,
// the models by name, the slots and their handles, the choice of the three
// faces that are rendered, and when each of them renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/face.h"
#include "gfx/gsys.h"
#include "image_layer.h"
#include "runtime/sys_clock.h"
#include "world/dcb.h"

namespace {

using imgtest::Bytes;
using imgtest::Source;

// Process lifetime of the test: what the clock reads.
uint32_t s_now = 0;
// Time stands still until a test sets s_now, so choices made by the clock can be foretold.
uint32_t testTicks() { return s_now; }
void noSleep(uint32_t) {}
// Installed for the length of each test; its sleep returns at once and does not advance s_now.
constexpr SysClock kTestClock{testTicks, noSleep};

// The smallest useful model: one vertex and one gesture. HAPPY is expression 1 but gesture 0 here,
// so the two numberings cannot be mixed up unnoticed.
constexpr const char* kFaceFile = "vertices 1\r\nvertex 0 0.5 0.5 lip\r\ngestures 1\r\ngesture 0 HAPPY\r\n";

// Each test starts with empty face tables, the clock at 0, blank owners and one model file,
// smith.grm.
class Face : public imgtest::ImageLayerTest {
protected:
    void SetUp() override {
        ImageLayerTest::SetUp();
        face_ResetProcess();
        gsys_ResetProcess();
        saved = sys_SetClock(&kTestClock);
        s_now = 0;
        // One owner more than there are slots, for the face that must be refused. Faces keep
        // pointers to these elements, so the vector must not be resized while a face exists.
        owners.assign(kFaceSlots + 1, DCB{});
        PlaceFace("smith.grm");
    }
    void TearDown() override {
        face_ReleaseTargets();
        face_ReleaseAllModelTextures();
        face_FreeAllModels();
        // The earlier clock goes back before the base fixture is torn down, so that later tests do
        // not run on the frozen one.
        sys_SetClock(saved);
        ImageLayerTest::TearDown();
    }
    void PlaceFace(const std::string& name, const char* text = kFaceFile) {
        Place(Source::Loose, name, Bytes(text, text + std::strlen(text)));
    }
    // A face for owner i, its handle kept in the owner as the objects do.
    FaceHandle Make(int32_t i, const char* file = "smith.txt") {
        // A refused face stores 0 in its owner, the handle that means no face.
        const FaceHandle h = face_Create(&owners[i], file);
        owners[i].face = h;
        return h;
    }
    // The low 15 bits of a handle are the slot and bit 15 marks it as real, so 0x8002 is slot 2.
    // Nothing is checked here: handle 0 would quietly give slot 0.
    FaceInstance& Slot(FaceHandle h) { return face_Words.faces[h & 0x7FFF]; }
    // Steps until the face chooses an expression again; the one it chose.
    int32_t NextChange(FaceInstance& f) {
        for (int i = 0; i < 20; ++i) {
            // Worked out before the step, because face_Animate changes blend. A step that takes
            // the blend to 1 is the one that chooses the next expression.
            const bool changes = f.blend + 0.1f >= 1.0f;
            face_Animate(&f);
            if (changes) return f.curExpression;
        }
        ADD_FAILURE() << "no expression change in 20 steps";
        // Neither an expression nor the -1 for none, so a caller's comparison fails as well.
        return -2;
    }
    // Frames rendered into targets by one face_RenderAll: each render is
    // two scenes, one a layer.
    int32_t RendersOfFrame() {
        // The log is emptied first so that only this frame's scenes are counted; three faces give
        // six scenes and the result 3.
        rec.ClearLog();
        face_RenderAll(0, 0, local);
        int32_t scenes = 0;
        for (const gfx8::rec::Entry& e : Calls()) scenes += e.method == gfx8::Method::BeginScene;
        return scenes / 2;
    }

    const SysClock* saved = nullptr;
    std::vector<DCB> owners;
    const DCB* local = nullptr;  // the local player's object
};

// The eyes of a dead owner move 5% of the way to (0, -2.2) at each step: x goes from 1 to 0.95 and
// y from 0 to -0.11. After 200 further steps about 0.000035 of the distance remains, which is
// inside the tolerance.
TEST_F(Face, ADeadOwnerShowsSurpriseAndItsEyesRollAway) {
    FaceInstance& f = Slot(Make(0));
    face_SetDefaultExpression(0x8000, 1);
    EXPECT_EQ(NextChange(f), 1);
    owners[0].flags |= DCB_DEAD;
    f.eyeX = 1.0f;
    f.eyeY = 0.0f;
    face_Words.eyeFrame = 1;  // no new eye goals
    face_Animate(&f);
    EXPECT_FLOAT_EQ(f.eyeX, 0.95f);
    EXPECT_FLOAT_EQ(f.eyeY, -0.11f);
    EXPECT_EQ(NextChange(f), kFaceDeadExpression);
    for (int i = 0; i < 200; ++i) face_Animate(&f);
    EXPECT_NEAR(f.eyeX, 0.0f, 1e-4f);
    EXPECT_NEAR(f.eyeY, -2.2f, 1e-4f);
    EXPECT_EQ(f.curExpression, kFaceDeadExpression);
}

// The choice is the clock divided by 1024, modulo 9. The three times give 5, 16 mod 9 = 7, and
// 4194303 mod 9 = 6; the last shows that the tick count is treated as unsigned.
TEST_F(Face, WithoutADefaultTheClockChoosesAboutOnceASecond) {
    FaceInstance& f = Slot(Make(0));
    for (const uint32_t ms : {5u * 1024 + 1023, 9u * 1024 + 7 * 1024, 0xFFFFFFFFu}) {
        s_now = ms;
        EXPECT_EQ(NextChange(f), static_cast<int32_t>((ms >> 10) % 9)) << ms;
    }
}

// The repeats come on top of the first showing, so 2 gives three cycles of expression 3. Then the
// queue is empty, which reads as -1, and the default returns.
TEST_F(Face, AQueuedExpressionWithTwoRepeatsShowsForThreeCycles) {
    const FaceHandle h = Make(0);
    FaceInstance& f = Slot(h);
    face_SetDefaultExpression(h, 1);
    face_QueueExpression(h, 3, 2);
    std::vector<int32_t> shown;
    for (int i = 0; i < 5; ++i) shown.push_back(NextChange(f));
    EXPECT_EQ(shown, (std::vector<int32_t>{3, 3, 3, 1, 1}));
    EXPECT_EQ(f.queuedExpression, -1);
    EXPECT_EQ(face_GetExpression(h), 1);
}

// Each step covers a quarter of the way that is left: towards 0.8 the eye goes to 0.2 and then to
// 0.35. The look lasts two steps, after which the random goal takes over from where the eye
// stands.
TEST_F(Face, EyesLookWhileTheyHaveStepsThenFollowTheirRandomGoals) {
    const FaceHandle h = Make(0);
    FaceInstance& f = Slot(h);
    // Seeded once to learn the next two numbers and once more so that face_Animate draws the same
    // two, x before y.
    face_SeedRandom(7);
    const int32_t rx = face_Random(), ry = face_Random();
    face_SeedRandom(7);
    face_LookAt(h, 0.8f, -0.4f, 2);
    face_Animate(&f);  // eye frame 0: new goals
    // Maps the generator's 0 to 32767 onto -1 up to just below 1.
    EXPECT_FLOAT_EQ(f.eyeGoalX, (rx - 16384) / 16384.0f);
    EXPECT_FLOAT_EQ(f.eyeGoalY, (ry - 16384) / 16384.0f);
    EXPECT_FLOAT_EQ(f.eyeX, 0.2f);
    EXPECT_FLOAT_EQ(f.eyeY, -0.1f);
    // New goals are drawn when the eye frame is 0; any draw here would replace the goals checked
    // above.
    face_Words.eyeFrame = 1;
    face_Animate(&f);
    EXPECT_FLOAT_EQ(f.eyeX, 0.35f);
    EXPECT_FLOAT_EQ(f.lookSteps, 0.0f);
    face_Animate(&f);
    EXPECT_NEAR(f.eyeX, 0.35f + (f.eyeGoalX - 0.35f) * 0.25f, 1e-6f);
    // The generator's range and the goals' [-1, 1).
    face_SeedRandom(0);
    int32_t low = 32767, high = 0;
    // The seed is fixed, so whether both ends of the range turn up does not vary from run to run.
    for (int i = 0; i < 100000; ++i) {
        const int32_t r = face_Random();
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);
}

TEST_F(Face, ExpressionNamesIgnoreCase) {
    EXPECT_EQ(face_FindExpression("surprise"), 5);
    EXPECT_EQ(face_FindExpression("Aggressive"), 8);
    EXPECT_EQ(face_FindExpression("NORMAL"), 0);
    EXPECT_EQ(face_FindExpression("BORED"), -1);
    EXPECT_EQ(face_FindExpression(nullptr), -1);
}

// Folders with either slash and the extension are dropped before models are compared without case.
// The stored name keeps the spelling of the first request, and a file that is not there takes no
// entry.
TEST_F(Face, ModelsAreSharedByBareNameWithTheGrmExtension) {
    EXPECT_EQ(face_LoadModel("faces\\Smith.txt"), 0);
    EXPECT_STREQ(face_Words.models[0].name, "Smith.GRM");
    EXPECT_EQ(face_Words.models[0].vertexCount, 1);
    EXPECT_EQ(face_LoadModel("SMITH.grm"), 0);
    EXPECT_EQ(face_LoadModel("other/dir/smith"), 0);
    EXPECT_EQ(face_Words.modelCount, 1);
    EXPECT_EQ(face_LoadModel("jones.grm"), -1);
    EXPECT_EQ(face_Words.modelCount, 1);
}

TEST_F(Face, A65thModelIsRefusedAndNamesAreKeptIn31Characters) {
    const std::string longName = "a_face_file_whose_name_is_long_";  // 31 characters
    PlaceFace(longName + "x.grm");
    EXPECT_EQ(face_LoadModel((longName + "x.txt").c_str()), 0);
    EXPECT_EQ(std::strlen(face_Words.models[0].name), 31u);
    // Only the stored name is cut. The vertex shows that the file was found under its full name,
    // which is longer than 31 characters.
    EXPECT_EQ(face_Words.models[0].vertexCount, 1);
    // Starts at 1 because the long-named model already holds entry 0.
    for (int i = 1; i < kFaceModels; ++i) {
        PlaceFace("f" + std::to_string(i) + ".grm");
        ASSERT_EQ(face_LoadModel(("f" + std::to_string(i)).c_str()), i);
    }
    PlaceFace("last.grm");
    EXPECT_EQ(face_LoadModel("last"), -1);
    // A full table refuses new models but still finds those it has.
    EXPECT_EQ(face_LoadModel("f5.grm"), 5);
    EXPECT_EQ(face_Words.modelCount, kFaceModels);
}

// Handles follow the slots in order, from 0x8000 upwards, and a full table answers 0 without
// raising the count.
TEST_F(Face, The257thFaceIsRefused) {
    for (int32_t i = 0; i < kFaceSlots; ++i) ASSERT_EQ(Make(i), static_cast<FaceHandle>(i | 0x8000));
    EXPECT_EQ(Make(kFaceSlots), 0);
    EXPECT_EQ(face_Words.faceCount, kFaceSlots);
    EXPECT_EQ(face_Create(&owners[0], "missing.txt"), 0);
}

TEST_F(Face, ANewFaceStartsFromAFreshSlotAndFreeZeroesIt) {
    const FaceHandle h = Make(0);
    face_QueueExpression(h, 4, 9);
    face_SetDefaultExpression(h, 2);
    face_LookAt(h, 1, 1, 50);
    face_Words.faces[h & 0x7FFF].eyeX = 0.5f;
    // The slot still holds the queued expression, the default, the look and the moved eye; the
    // next face must inherit none of them.
    face_ResetInstances();  // the next mission
    const FaceInstance& f = Slot(Make(1));
    EXPECT_EQ(f.owner, &owners[1]);
    EXPECT_EQ(f.queuedExpression, -1);
    EXPECT_EQ(f.defaultExpression, -1);
    EXPECT_EQ(f.lookSteps, 0.0f);
    EXPECT_EQ(f.eyeX, 0.0f);
    face_Free(owners[1].face);
    EXPECT_EQ(f.owner, nullptr);
    EXPECT_EQ(f.model, nullptr);
    // After face_Free the default reads 0, which is expression NORMAL, not the -1 that a new face
    // has for none. A freed slot must go through face_Create before it is used again.
    EXPECT_EQ(f.defaultExpression, 0);  // zeroed, not constructed
    face_Free(0);                       // no face: nothing
}

// The handles are the first slot past the table, the highest one and one without bit 15. Comparing
// the whole of face_Words byte for byte catches a stray write anywhere in the tables.
TEST_F(Face, HandlesPastTheTableAreIgnored) {
    Make(0);
    std::vector<unsigned char> before(sizeof face_Words);
    std::memcpy(before.data(), &face_Words, sizeof face_Words);
    for (const FaceHandle h : {FaceHandle(0x8000 | kFaceSlots), FaceHandle(0xFFFF), FaceHandle(0x7FFF)}) {
        face_SetAnchor(h, owners[0].pos.x, owners[0].pos.y);
        face_SetDefaultExpression(h, 3);
        face_QueueExpression(h, 3, 3);
        face_LookAt(h, 1, 1, 1);
        EXPECT_EQ(face_GetExpression(h), -1);
        face_BindTextures(h);
        face_Free(h);
    }
    face_Render(kFaceSlots, nullptr);
    face_Render(-1, nullptr);
    EXPECT_EQ(std::memcmp(before.data(), &face_Words, sizeof face_Words), 0);
}

// Distance is the larger axis plus half the smaller: (210, 200) counts as 310 and so lies behind
// (300, 0), and (5, 5) counts as 7.5. There are three pairs, so a fourth face gets -1.
TEST_F(Face, TheThreeNearestTakeThePairsAndEqualDistancesKeepSlotOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> positions;  // per face, in whole units
        uint32_t ownerless, inactive;                         // faces without owner, with a carried one
        std::vector<int32_t> pairs;                           // per face
    };
    const Case cases[] = {
        {"nearest first", {{400, 0}, {100, 0}, {300, 0}, {200, 0}}, 0, 0, {-1, 0, 2, 1}},
        {"max plus half the min", {{300, 0}, {210, 200}, {5, 5}}, 0, 0, {1, 2, 0}},
        {"equal distances keep slot order", {{50, 0}, {0, 50}, {-50, 0}, {0, -50}}, 0, 0, {0, 1, 2, -1}},
        {"no owner sorts last but has a pair", {{9, 9}, {1, 1}, {500, 500}}, 0x2, 0, {0, 2, 1}},
        {"an inactive owner is far", {{1, 1}, {2, 2}, {3, 3}, {900, 900}}, 0, 0x1, {-1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        // Empties the slots, so that face i of every case sits in slot i.
        face_ResetProcess();
        for (size_t i = 0; i < c.positions.size(); ++i) {
            DCB& o = owners[i];
            o = DCB{};
            // Positions are fixed point with 16 fraction bits, so one whole unit is 0x10000.
            o.pos.x = c.positions[i].first * 0x10000;
            o.pos.y = c.positions[i].second * 0x10000;
            if ((c.inactive >> i & 1) != 0) o.flags |= DCB_CARRIED;
            const FaceHandle h = Make(static_cast<int32_t>(i));
            face_SetAnchor(h, o.pos.x, o.pos.y);
            // The owner goes only after the anchor is set: this face is the nearest by position,
            // so only the missing owner can put it last.
            if ((c.ownerless >> i & 1) != 0) Slot(h).owner = nullptr;
        }
        face_AssignTargets(0, 0);
        for (size_t i = 0; i < c.pairs.size(); ++i) {
            const FaceInstance& f = face_Words.faces[i];
            EXPECT_EQ(f.targetSlot, c.pairs[i]) << c.what << ", face " << i;
            EXPECT_EQ(f.visible, c.pairs[i] >= 0 ? 1 : 0) << c.what << ", face " << i;
            EXPECT_EQ(f.targetChanged, c.pairs[i] >= 0 ? 1 : 0) << c.what << ", face " << i;
        }
    }
}

// The turn passes through the four slots, one a frame, and a slot without a pair wastes its turn.
// A face that has just changed pairs renders at once, since its new pair still shows another face.
TEST_F(Face, FacesRenderInTurnUnlessTheyChangedPairsOrAreThePlayers) {
    face_CreateTargets();
    for (int32_t i = 0; i < 4; ++i) {
        // Faces stand 16 units apart, so slots 0 to 2 get the pairs and slot 3 gets none.
        owners[i].pos.x = (i + 1) << 20;
        face_SetAnchor(Make(i), owners[i].pos.x, owners[i].pos.y);
    }
    EXPECT_EQ(RendersOfFrame(), 3);  // frame 1: every visible face got a pair
    EXPECT_EQ(face_Words.faces[2].targetSlot, 2);
    EXPECT_EQ(RendersOfFrame(), 1);  // frame 2: slot 2's turn
    // Face 2 moves from pair 2 to pair 0, so the others move too; frame 3
    // is the turn of slot 3, which has no pair.
    owners[2].pos.x = 0;
    face_SetAnchor(0x8002, owners[2].pos.x, owners[2].pos.y);
    EXPECT_EQ(RendersOfFrame(), 3);
    EXPECT_EQ(face_Words.faces[2].targetSlot, 0);
    EXPECT_EQ(face_Words.faces[2].targetChanged, 1);
    EXPECT_EQ(RendersOfFrame(), 1);  // frame 4: slot 0's
    // The local player's face renders every frame.
    local = &owners[0];
    EXPECT_EQ(RendersOfFrame(), 2);  // frame 5: slot 1's and the player's
    EXPECT_EQ(RendersOfFrame(), 2);  // frame 6: slot 2's and the player's
    EXPECT_EQ(RendersOfFrame(), 1);  // frame 7: the player's
    local = nullptr;
    EXPECT_EQ(RendersOfFrame(), 1);  // frame 8: slot 0's
}

TEST_F(Face, BothLayersAreClearedToFlatGreyAtTheDepthTheLayerIsPassed) {
    face_CreateTargets();
    Make(0);
    rec.ClearLog();
    face_RenderAll(0, 0, nullptr);
    int32_t clears = 0;
    // The number of arguments is tested before the third and fourth are read, so a shorter entry
    // is passed over. Two matches mean one clear for each layer.
    for (const gfx8::rec::Entry& e : Calls())
        clears += e.method == gfx8::Method::Clear && e.args.size() >= 4 && e.args[2] == 0x808080u &&
                  e.args[3] == 0x3F7FFD61u;
    EXPECT_EQ(clears, 2);
}

TEST_F(Face, AnExpressionOutsideTheNineDrawsTheFaceUndeformed) {
    face_CreateTargets();
    const FaceHandle h = Make(0);
    FaceModel& model = face_Words.models[0];
    face_SetDefaultExpression(h, 1);
    NextChange(Slot(h));
    face_RenderAll(0, 0, nullptr);
    EXPECT_EQ(model.gestureB, 0);  // HAPPY
    face_SetDefaultExpression(h, 12);
    EXPECT_EQ(NextChange(Slot(h)), 12);
    // The first change leaves 1 as the previous expression, which still has a gesture. The second
    // makes both ends of the blend 12, so neither finds one.
    NextChange(Slot(h));
    // Makes the face due now, whichever slot has the turn, so that face_Render really chooses the
    // gestures again.
    Slot(h).targetChanged = 1;
    face_Render(0, nullptr);
    EXPECT_EQ(model.gestureA, -1);
    EXPECT_EQ(model.gestureB, -1);
}

TEST_F(Face, BoundTexturesAreThePairsWhileTheFaceIsVisible) {
    face_CreateTargets();
    const FaceHandle near = Make(0);
    face_AssignTargets(0, 0);
    face_BindTextures(near);
    // A reference into the table, so the check after the release sees the table's own pointer and
    // not an old copy.
    const FaceTargetPair& pair = face_Words.targets[0];
    ASSERT_NE(pair.colour, nullptr);
    EXPECT_EQ(static_cast<void*>(gsys_Scene.faceColor), static_cast<void*>(pair.colour));
    EXPECT_EQ(static_cast<void*>(gsys_Scene.faceNormal), static_cast<void*>(pair.normal));
    face_UnbindTextures();
    EXPECT_EQ(gsys_Scene.faceColor, nullptr);
    EXPECT_EQ(gsys_Scene.faceNormal, nullptr);
    face_BindTextures(near);
    // The pair is bound at this point, so the nulls below show that binding an invisible face
    // clears the scene's textures instead of leaving the last ones there.
    Slot(near).visible = 0;
    face_BindTextures(near);
    EXPECT_EQ(gsys_Scene.faceColor, nullptr);
    EXPECT_EQ(gsys_Scene.faceNormal, nullptr);
    face_ReleaseTargets();
    EXPECT_EQ(pair.colour, nullptr);
    // Null pointers alone would not show that the targets are gone; the count of live objects
    // does.
    EXPECT_EQ(GObject::LiveCount(kGTarget), 0u);
}

}  // namespace
