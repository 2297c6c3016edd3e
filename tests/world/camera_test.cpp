// The game camera: target changes, smoothing, the poses of its modes, the
// chase camera's pull-in at a wall and the sound listener.
#include <cstring>
#include <string>

#include "fakes/combat_fake.h"
#include "fakes/fake_log.h"
#include "hud/hud.h"
#include "render/render.h"
#include "runtime/game/input_cmd.h"
#include "sound/audio.h"
#include "sound/sndtrig.h"
#include "world/camera.h"
#include "world/obj_hull.h"
#include "world_fake_fixture.h"
#include "world_hulls.h"

namespace {

// One world unit in 16.16 fixed point. A tolerance of 64 in the checks below is therefore about a
// thousandth of a unit.
constexpr int32_t kUnit = 0x10000;
// First decoration slot: the object table runs people, then items, then decorations. The player
// takes slot 0 and the crate the first item slot.
constexpr int32_t kDeco0 = kDcbPeople + kDcbItems;

// Fixture with a living local player and a crate. The camera's state is global, so it is reset
// both before and after each test.
class Camera : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        // The camera's directions come from the sine table, so it is filled before a test can
        // place a camera.
        math_InitSineTable();
        camera_Reset();
        camera_ResetAll();
        player = Place(0, &itemdef_Table[kDefPlayer], 1);
        player->hitPoints = 100;
        player_LocalObject = player;
        crate = Place(kDcbPeople, &itemdef_Table[kDefCrate], 2);
        dcb_PeopleCount = 1;
        dcb_ItemCount = 1;
    }
    // Puts back the globals that tests here change, such as the water level and the camera keys,
    // so that no value reaches the next test.
    void TearDown() override {
        camera_Reset();
        camera_ResetAll();
        env_WaterLevel = 0;
        hud_ShakeAmount = 0;
        input_CameraFlags = 0;
        WorldFolderTest::TearDown();
    }
    // The log's count can run past its array, so the search stops at whichever bound comes first.
    // The call must match in full, arguments included.
    bool Logged(const std::string& call) const {
        for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i)
            if (call == fake_Log.call[i]) return true;
        return false;
    }
    DCB* player = nullptr;
    DCB* crate = nullptr;
};

TEST_F(Camera, ANewTargetStartsTheOrbitAndTheSameOneKeepsIt) {
    EXPECT_EQ(camera_SetTarget(nullptr, 1), nullptr);
    EXPECT_EQ(world_ViewFollowOn, 0);
    player->pos = FixVec{kUnit, 2 * kUnit, 3 * kUnit};
    player->yaw = 0x12345678;
    EXPECT_EQ(camera_SetTarget(player, 1), player);
    // The orbit's yaw is kept relative to the target: it starts at 0 although the player faces
    // 0x12345678. The target's own yaw goes into the smoothing state instead.
    EXPECT_EQ(camera_Yaw, 0u);
    EXPECT_EQ(camera_Pitch, kCameraStartPitch);
    EXPECT_EQ(camera_Distance, 3 * kUnit);
    EXPECT_EQ(camera_Mode, kCameraChase);
    EXPECT_EQ(world_ViewFollowOn, 1);
    EXPECT_EQ(camera_Smoothing.reference.z, 3 * kUnit);
    EXPECT_EQ(camera_Smoothing.targetYaw, 0x12345678u);
    EXPECT_EQ(sndtrig_SetFlags(6), 4u);  // an outside view
    // Values set by hand that no start would produce. They survive a second call with the same
    // target, where only the mode changes.
    camera_Yaw = 0x100, camera_Pitch = 0x200, camera_Distance = 5 * kUnit;
    camera_SetTarget(player, 0);
    EXPECT_EQ(camera_Yaw, 0x100u);
    EXPECT_EQ(camera_Pitch, 0x200u);
    EXPECT_EQ(camera_Distance, 5 * kUnit);
    EXPECT_EQ(sndtrig_SetFlags(6), 2u);
    // A target freed and its slot taken again is a new target.
    dcb_FreeSlot(player);
    // The new player sits in the same slot as the freed one, so comparing slots alone would take
    // it for the old target. The distance going back to 3.0 shows that the reference tells the two
    // apart.
    player = Place(0, &itemdef_Table[kDefPlayer], 1);
    camera_SetTarget(player, 0);
    EXPECT_EQ(camera_Distance, 3 * kUnit);
}

TEST_F(Camera, ADeadPlayersChaseCameraPullsBackThenClosesInToExactlyThree) {
    camera_SetTarget(player, 0);
    player->flags |= DCB_DEAD;
    // The target is the same as before, yet the distance is set anew, to 10.0, because the player
    // is now dead.
    camera_SetTarget(player, 1);
    EXPECT_EQ(camera_Distance, 10 * kUnit);
    // One unit a step down to 7.0, then an eighth of what is left above 3.0: 7 - 4/8 = 6.5 and 6.5
    // - 3.5/8 = 6.0625.
    const int32_t expected[] = {9 * kUnit, 8 * kUnit, 7 * kUnit, 6 * kUnit + kUnit / 2, 6 * kUnit + kUnit / 16};
    for (int32_t e : expected) {
        camera_Update();
        EXPECT_EQ(camera_Distance, e);
    }
    int32_t frames = 0;
    // An eighth of a tiny remainder rounds to 0 in whole numbers, which would stop the camera
    // short of 3.0. So each step must come strictly closer, never pass 3.0 and end exactly on it.
    // The limit of 500 keeps a failure from looping for ever.
    while (camera_Distance != 3 * kUnit && frames < 500) {
        const int32_t before = camera_Distance;
        camera_Update();
        ASSERT_LT(camera_Distance, before);
        ASSERT_GE(camera_Distance, 3 * kUnit);
        ++frames;
    }
    EXPECT_EQ(camera_Distance, 3 * kUnit);
    camera_Update();
    EXPECT_EQ(camera_Distance, 3 * kUnit);
}

TEST_F(Camera, TheFlyByPointIsChosenAgainPastTwentyUnlessLocked) {
    crate->pos = FixVec{10 * kUnit, 10 * kUnit, 5 * kUnit};
    // The point lands 6.0 from the crate along +y, the direction of a quarter turn. So the added
    // 0x71C71C0 is taken off the crate's yaw before the direction is used.
    crate->yaw = 0x40000000 + 0x71C71C0;  // the point lies a quarter turn round
    camera_SetTarget(crate, kCameraFlyBy);
    EXPECT_EQ(camera_Mode, kCameraFlyBy);
    EXPECT_NEAR(camera_State.flyBy.x, 10 * kUnit, 4);
    EXPECT_NEAR(camera_State.flyBy.y, 16 * kUnit, 4);
    EXPECT_EQ(camera_State.flyBy.z, 5 * kUnit);  // not below the target
    crate->pos.z = -4 * kUnit;
    camera_SetTarget(crate, kCameraFlyBy);
    EXPECT_EQ(camera_State.flyBy.z, kUnit);  // the ground (none: 0) + 1.0
    const FixVec first = camera_State.flyBy;
    // The distance is now 19.0, inside the limit of 20, so the camera stays on its point.
    crate->pos = FixVec{first.x, first.y - 19 * kUnit, first.z};
    camera_Update();
    EXPECT_EQ(camera_Position.y, first.y);
    camera_Inputs.flyByLocked = 1;
    // At 30.0 the lock alone holds the point. Once it is cleared, the next update chooses a new
    // one 6.0 from the crate.
    crate->pos.y = first.y - 30 * kUnit;
    camera_Update();
    EXPECT_EQ(camera_Position.y, first.y);
    camera_Inputs.flyByLocked = 0;
    camera_Update();
    EXPECT_NEAR(camera_Position.y, crate->pos.y + 6 * kUnit, 4);
    // The pose looks straight at the look point: in the pose's frame it lies
    // ahead on the forward axis.
    const FixPose pose{camera_Position, camera_State.yaw, camera_State.pitch, camera_State.roll};
    FixMatrix m, inverse;
    math_FixMatrixFromAngles(&m, &pose);
    math_FixInverse(&m, &inverse);
    FixVec rel{camera_State.look.x - camera_Position.x, camera_State.look.y - camera_Position.y,
               camera_State.look.z - camera_Position.z};
    FixVec local;
    // Turns the vector from camera to look point by the inverse of the camera's rotation. Forward
    // is x, so a straight look leaves y and z near 0.
    math_FixRotateVector(&inverse, &rel, &local);
    EXPECT_GT(local.x, kUnit);
    EXPECT_NEAR(local.y, 0, 64);
    EXPECT_NEAR(local.z, 0, 64);
    EXPECT_EQ(camera_State.roll, 0u);
}

TEST_F(Camera, TheChaseCameraIsKeptAboveWaterGroundOrFloor) {
    const struct {
        int32_t targetZ, water;
        uint32_t playerFlags;
        int32_t z;
    } cases[] = {
        {0, 0, 0, kUnit / 4},                           // the ground (0) + 0.25
        {0, 2 * kUnit, 0, 2 * kUnit + kUnit / 4},       // the water + 0.25
        {-3 * kUnit, -5 * kUnit, DCB_ON_FLOOR, 0},      // on a floor: at least 0
        {5 * kUnit, -5 * kUnit, DCB_ON_FLOOR, 5 * kUnit},
    };
    for (const auto& c : cases) {
        // Without the reset the crate would count as the same target, and the orbit of the case
        // before would be kept.
        camera_Reset();
        crate->pos = FixVec{0, 0, c.targetZ};
        env_WaterLevel = c.water;
        // The floor flag is read from the local player, although the camera follows the crate.
        // With it the lower limit is 0 itself, without the added quarter unit.
        player->flags = c.playerFlags;
        camera_SetTarget(crate, kCameraChase);
        // Has to come after camera_SetTarget, since a new target sets the starting pitch. At pitch
        // 0 the camera is level with the target, so any difference in z comes from the limit.
        camera_Pitch = 0;
        camera_Update();
        EXPECT_EQ(camera_Position.z, c.z) << c.targetZ << "," << c.water;
        EXPECT_NEAR(camera_Position.x, -3 * kUnit, 64);
    }
}

TEST_F(Camera, AChaseCameraBehindAWallIsPulledInToItsNearSide) {
    // The box reaches a quarter unit to either side of its centre. Placed at x = -2.0 its near
    // face is at -1.75, and the pulled-in camera must stop between that and the target.
    static HullModel wall{{{hull_Box(kHullConvex, 0, 0, 0, kUnit / 4, 2 * kUnit, 2 * kUnit)}}};
    DCB* w = Place(kDeco0, &itemdef_Table[kDefCrate], 3);
    w->pos = FixVec{-2 * kUnit, 0, kUnit};
    w->radius = 3 * kUnit;
    w->model = wall.record();
    dcb_DecorationCount = 1;
    crate->pos = FixVec{0, 0, kUnit};
    DCB* nearList[1] = {w};
    camera_SetTarget(crate, kCameraChase);
    camera_Pitch = 0;
    camera_Update();
    EXPECT_NEAR(camera_Position.x, -3 * kUnit, 64);  // no near objects: at the distance
    // The wall is looked for only in the target's list of near objects. The update above ran
    // without the list and left the camera at -3.0, beyond the wall.
    crate->contacts = nearList;
    crate->contactCount = 1;
    camera_Update();
    EXPECT_GT(camera_Position.x, -2 * kUnit + kUnit / 4 - 8);
    EXPECT_LT(camera_Position.x, -kUnit);
    EXPECT_NEAR(camera_Position.z, kUnit, 64);
    // From 8.0 on the march is not run.
    camera_Distance = 8 * kUnit;
    camera_Update();
    EXPECT_NEAR(camera_Position.x, -8 * kUnit, 64);
}

// The kick is added to the pitch, 0x2000 + 0x100 = 0x2100, and a quarter of the lean becomes the
// roll, 0x400 to 0x100. In a vehicle the seat's pose replaces all of it.
TEST_F(Camera, TheEyeTakesTheTargetsPoseEyeOffsetKickLeanOrSeat) {
    player->pos = FixVec{kUnit, 0, 0};
    player->eyeOffset = FixVec{0, 0, 3 * kUnit / 2};
    player->yaw = 0x1000;
    player->pitch = 0x2000;
    player->kick() = 0x100;
    player->lean = 0x400;
    camera_SetTarget(player, kCameraEye);
    camera_Update();
    EXPECT_EQ(camera_Position.z, 3 * kUnit / 2);
    EXPECT_EQ(camera_State.yaw, 0x1000u);
    EXPECT_EQ(camera_State.pitch, 0x2100u);
    EXPECT_EQ(camera_State.roll, 0x100u);
    player->vehicle = crate;
    combat_Fake.seatCamera = FixPose{{7, 8, 9}, 1, 2, 3};
    camera_Update();
    EXPECT_EQ(camera_Position.x, 7);
    EXPECT_EQ(camera_State.roll, 3u);
    crate->pos = FixVec{0, 0, kUnit};
    camera_SetTarget(crate, kCameraEye);
    camera_Update();
    EXPECT_EQ(camera_Position.z, 2 * kUnit);  // not a person: one unit up
    // Without a local player the pose is zero.
    player_LocalObject = nullptr;
    camera_Update();
    EXPECT_EQ(camera_Position.z, 0);
}

TEST_F(Camera, SmoothingMovesAQuarterTurnsByKeysAndLagsTheSway) {
    camera_SetTarget(crate, kCameraChase);
    // The crate moves after it became the target, so the reference starts at 0. The first pass
    // covers a quarter of 4.0 and reaches 1.0, the second a quarter of the remaining 3.0, which
    // adds 0.75 or 49152.
    crate->pos = FixVec{4 * kUnit, 0, 0};
    player->pos = FixVec{kUnit, 0, 0};
    input_CameraFlags = 0x40;
    camera_Smooth();
    EXPECT_EQ(camera_Smoothing.reference.x, kUnit);
    EXPECT_EQ(camera_Yaw, kCameraOrbitStep);
    EXPECT_EQ(camera_Smoothing.sway[0], -524288);
    // Gives the second pass a player who has not moved. The sway still goes from -524288 to 16384,
    // so it depends on the pass before and does not simply drop to 0.
    player->prevPose.pos = player->pos;
    // The two turn keys together cancel out, so the yaw stays at the one step taken before.
    input_CameraFlags = 0x10 | 0x40;
    camera_Smooth();
    EXPECT_EQ(camera_Smoothing.reference.x, kUnit + 49152);
    EXPECT_EQ(camera_Yaw, kCameraOrbitStep);
    EXPECT_EQ(camera_Smoothing.sway[0], 16384);
    // A moved-away (freed) target is none: nothing moves.
    dcb_FreeSlot(crate);
    camera_Smooth();
    EXPECT_EQ(camera_Smoothing.reference.x, kUnit + 49152);
}

TEST_F(Camera, TheListenerSitsAtTheCinematicThePlayerOrThePose) {
    player->pos = FixVec{1, 2, 3};
    player->yaw = 44;
    camera_SetTarget(player, kCameraEye);
    // The camera's position and yaw are written by hand and differ from the player's, so the
    // logged numbers show whose pose was used.
    camera_Position = FixVec{4, 5, 6};
    camera_State.yaw = 55;
    audio_On.store(0);
    fake_ResetLog();
    camera_SetListener();
    EXPECT_EQ(fake_Log.count, 0);  // sound off
    audio_On.store(1);
    camera_SetListener();
    EXPECT_TRUE(Logged("sound_SetListener(1,2,3,44)"));
    camera_Mode = kCameraChase;
    camera_SetListener();
    EXPECT_TRUE(Logged("sound_SetListener(4,5,6,55)"));
    // The mode is still the chase camera, so the cinematic pose must win over it.
    camera_Inputs.cinematic = 1;
    camera_Inputs.cinematicPose = FixPose{{7, 8, 9}, 66, 0, 0};
    camera_SetListener();
    EXPECT_TRUE(Logged("sound_SetListener(7,8,9,66)"));
    // TearDown does not touch this switch, so the test turns the sound off itself.
    audio_On.store(0);
}

// A plain new target would start at 3.0 and the starting pitch. The reset ends at 1.0 and pitch 0
// instead, and lets go of the crate.
TEST_F(Camera, ResetToPlayerFollowsThePlayerAtOneUnit) {
    camera_SetTarget(crate, kCameraChase);
    camera_ResetToPlayer();
    EXPECT_EQ(dcb_Resolve(camera_State.target), player);
    EXPECT_EQ(camera_Mode, kCameraChase);
    EXPECT_EQ(camera_Distance, kUnit);
    EXPECT_EQ(camera_Yaw, 0u);
    EXPECT_EQ(camera_Pitch, 0u);
}

}  // namespace
