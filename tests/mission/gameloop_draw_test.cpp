// The Game Loop's draw frame in its parts: the camera target through death,
// respawn and the no-chase option; the shake; the optics' field of view; the
// flash tints; the muzzle-flash marks; the black frame on the null executor
// behind the recorder; the environment cube's face views.
#include "mission/gameloop_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <vector>

#include "gameloop_fixture.h"
#include "ghw_fixture.h"
#include "combat/combat.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "hud/canvas.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "render/render.h"
#include "platform/gfx8/core/core.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/state_runner.h"
#include "runtime/math_fixed.h"
#include "session/session.h"
#include "world/camera.h"
#include "world/dcb.h"

namespace {

// Gives each test one person at index 0 as the player, an eye camera and single player mode. The
// draw, player and camera state are globals, so both ends of a test reset them.
class GameLoopCamera : public ::testing::Test {
protected:
    void SetUp() override {
        dcb_AllocArrays();
        dcb_PeopleCount = 1;
        player = &dcb_People[0];
        gameloop_ResetDraw();
        player_Reset();
        camera_Reset();
        camera_Mode = kCameraEye;
        mp_IsMultiplayer = 0;
        mission_EndState = 0;
    }
    // The camera and player state can still refer to an object in the arrays, so they are reset
    // before the arrays are freed.
    void TearDown() override {
        camera_Reset();
        camera_Mode = 0;
        gameloop_ResetDraw();
        player_Reset();
        mp_IsMultiplayer = 0;
        mission_EndState = 0;
        dcb_FreeArrays();
    }
    DCB* player = nullptr;
};

// Each case starts with the camera on the player in `mode` and runs the
// frames' player flags in order.
TEST_F(GameLoopCamera, FollowsDeathRespawnAndTheNoChaseOption) {
    // Each row is a short history: the camera starts in `mode`, `frames` gives the player's flags
    // one draw at a time, and the last two fields are checked after the final frame. The row with
    // two dead frames before the respawn shows that the second one does not replace the remembered
    // eye view with the chase view that death forced: eye, chase, chase, eye.
    struct Case {
        const char* name;
        int32_t multiplayer;
        uint32_t options;
        int32_t endState;
        uint32_t mode;
        std::vector<uint32_t> frames;  // the player's flags each frame
        uint32_t modeAfter;
        int32_t deathCameraAfter;
    } cases[] = {
        {"alive stays", 0, 0, 0, kCameraChase, {0}, kCameraChase, 0},
        {"dead: chase", 0, 0, 0, kCameraEye, {DCB_DEAD}, kCameraChase, 1},
        {"game over: chase", 0, 0, kMissionEndStateEnded, kCameraEye, {0}, kCameraChase, 1},
        {"respawn: the chosen eye", 0, 0, 0, kCameraEye, {DCB_DEAD, DCB_DEAD, 0}, kCameraEye, 0},
        {"respawn: the chosen still view", 0, 0, 0, kCameraStill, {DCB_DEAD, 0}, kCameraStill, 0},
        {"no-chase: chase undone", 1, kGameOptionNoChase, 0, kCameraChase, {0}, kCameraEye, 0},
        {"no-chase: still undone", 1, kGameOptionNoChase, 0, kCameraStill, {0}, kCameraEye, 0},
        {"no-chase: dead still chase", 1, kGameOptionNoChase, 0, kCameraEye, {DCB_DEAD}, kCameraChase, 1},
        {"no-chase: back to eye on respawn", 1, kGameOptionNoChase, 0, kCameraEye, {DCB_DEAD, 0}, kCameraEye, 0},
        {"option without multiplayer", 0, kGameOptionNoChase, 0, kCameraChase, {0}, kCameraChase, 0},
        {"indoors dead: chase, no death camera", 0, 0, 0, kCameraEye, {DCB_ON_FLOOR | DCB_DEAD}, kCameraChase, 0},
        {"indoors alive: kept", 1, kGameOptionNoChase, 0, kCameraChase, {DCB_ON_FLOOR}, kCameraChase, 0},
    };
    for (const Case& c : cases) {
        // Every row rebuilds the fixture by hand, so a remembered view or a death camera from one
        // row cannot decide the next.
        SetUp();
        mp_IsMultiplayer = c.multiplayer;
        mp_GameOptions = c.options;
        // A non-zero setting makes the orbit visible in the yaw: 3 << 21 is 0x600000, which the
        // loop below expects whenever the death camera is on.
        gameloop_Settings.deathOrbitSetting = 3;
        mission_EndState = c.endState;
        camera_SetTarget(player, c.mode);
        for (uint32_t flags : c.frames) {
            player->flags = flags;
            gameloop_ChooseCamera(player);
            // Death, respawn and the no-chase option may change the mode only; the target has to
            // stay the player on every frame.
            EXPECT_EQ(camera_State.target.object, player) << c.name;
            if (player_State.deathCamera != 0) {
                EXPECT_EQ(camera_Yaw, 3u << 21) << c.name;
            }
        }
        EXPECT_EQ(camera_Mode, c.modeAfter) << c.name;
        EXPECT_EQ(player_State.deathCamera, c.deathCameraAfter) << c.name;
        TearDown();
    }
}

TEST(GameLoopShake, MovesByAtMostAQuarterOfTheAmount) {
    int32_t x = 1000, y = -2000, z = 3000;
    // An amount of zero must leave the position exactly as it was, including the negative
    // coordinate.
    gameloop_ShakeCamera(0, &x, &y, &z);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, -2000);
    EXPECT_EQ(z, 3000);
    // Starting from the origin makes the results the offsets themselves. For an amount of 100 the
    // limit is 100 >> 2 = 25, and the pinned values -15, 24 and -22 lie within it.
    x = y = z = 0;
    gameloop_ShakeCamera(100, &x, &y, &z);
    EXPECT_EQ(x, -15);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(z, -22);
    // The limit is the shifted amount, so 1 and 3 give 0 and must not move the camera at all,
    // while -5 >> 2 rounds down to -2 and allows 2 either way. The largest and smallest amounts
    // check that the offsets stay in bounds at the ends of the 32-bit range.
    for (int32_t s : {1, 3, 4, -5, 977, -40000, 0x7FFFFFFF, INT32_MIN}) {
        int32_t d[3] = {0, 0, 0};
        gameloop_ShakeCamera(s, &d[0], &d[1], &d[2]);
        const int64_t a = std::llabs(static_cast<int64_t>(s >> 2));
        for (int32_t v : d) EXPECT_LE(std::llabs(static_cast<int64_t>(v)), a) << s;
    }
}

TEST(GameLoopOptics, FieldOfViewAndTurnByView) {
    gameloop_ResetDraw();
    player_Reset();
    // Angles of view are 16.16 fixed-point degrees, so this is 90 degrees. The sights narrow it to
    // 72 and a scope with no weapon behind it to 45.
    gameloop_Settings.fov = 90 << 16;
    // The first three values of each view stand for binoculars, sights and scope, in that order.
    // The row with both sights and scope set shows that the sights win: the angle is 72 degrees
    // and the pitch is not lowered.
    struct Case {
        const char* name;
        OpticsView optics;
        int32_t fov;
        int32_t pitch;  // from 0x1000
    } cases[] = {
        {"plain", {0, 0, 0, 0}, 90 << 16, 0x1000},
        {"sighted", {0, 1, 0, 0}, static_cast<int32_t>((90 << 16) * 0.8f), 0x1000},
        {"scoped: over the zoom, lowered", {0, 0, 1, 0}, (90 << 16) / 2, 0x1000 - 0x100000},
        {"sighted before scoped", {0, 1, 1, 0}, static_cast<int32_t>((90 << 16) * 0.8f), 0x1000},
    };
    for (const Case& c : cases) {
        CameraDescription cam{};
        cam.pitch = 0x1000;
        OpticsView optics = c.optics;
        // The elevation is set in every row, so the unchanged pitch of the plain and sighted rows
        // proves that only the scope applies it.
        optics.rangeElevation = 0x100000;
        gameloop_ApplyOptics(&cam, &optics);
        EXPECT_EQ(cam.fov, c.fov) << c.name;
        EXPECT_EQ(cam.pitch, c.pitch) << c.name;
        EXPECT_EQ(gameloop_Draw.binocularStarted, 0) << c.name;
    }
    // Pins the float product used in the table to exactly 72 degrees (0x48 in the high half), so
    // the expected value cannot drift with rounding.
    EXPECT_EQ(static_cast<int32_t>((90 << 16) * 0.8f), 0x480000);

    // Binoculars: 20 degrees, turned by offsets chosen on the first frame
    // and kept while the view stays on; a new view picks them again.
    math_InitSineTable();
    // A fixed seed makes the random turn repeatable from run to run.
    math_SeedRandom1(7);
    // All three views are on at once, and the 20 degrees expected below show that binoculars come
    // before both sights and scope.
    const OpticsView binocular{1, 1, 1, 0};
    CameraDescription first{};
    gameloop_ApplyOptics(&first, &binocular);
    EXPECT_EQ(first.fov, 0x140000);
    EXPECT_EQ(gameloop_Draw.binocularStarted, 1);
    EXPECT_EQ(first.yaw, player_State.binocularYaw);
    EXPECT_EQ(first.pitch, player_State.binocularPitch);
    // The sum of squares is zero only if both offsets are zero, so this demands a real turn in at
    // least one axis. It is taken in 64 bits because squaring a 32-bit angle can overflow.
    EXPECT_NE(int64_t{first.yaw} * first.yaw + int64_t{first.pitch} * first.pitch, 0);
    for (int i = 0; i < 3; ++i) {
        // A fresh camera each time starts from yaw and pitch 0, so equal results mean the stored
        // offsets were used again and not added up or picked anew.
        CameraDescription again{};
        gameloop_ApplyOptics(&again, &binocular);
        EXPECT_EQ(again.yaw, first.yaw);
        EXPECT_EQ(again.pitch, first.pitch);
    }
    CameraDescription off{};
    const OpticsView plain{0, 0, 0, 0};
    // One frame without binoculars clears the started mark, which is what lets the next binocular
    // view pick new offsets.
    gameloop_ApplyOptics(&off, &plain);
    EXPECT_EQ(gameloop_Draw.binocularStarted, 0);
    gameloop_ResetDraw();
    player_Reset();
}

// A scope divides the configured angle by the held weapon's zoom, kept in
// 2..the type's maximum (0 meaning the maximum); no weapon divides by 2.
TEST_F(GameLoopCamera, AScopeDividesTheAngleByTheZoomOfAtLeastTwo) {
    // `zoomAfter` is checked because the corrected zoom is written back to the weapon slot. The
    // lower limit wins over the type's maximum: a maximum of 1 with zoom 0, and a maximum of 0
    // with zoom 5, both end at 2.
    struct Case {
        const char* name;
        bool armed;
        int32_t maxZoom, zoom;
        int32_t fov, zoomAfter;
    } cases[] = {
        {"no weapon", false, 0, 0, (90 << 16) / 2, 0},
        {"zoom 4 of 8", true, 8, 4, (90 << 16) / 4, 4},
        {"zoom 0: the maximum", true, 8, 0, (90 << 16) / 8, 8},
        {"zoom past the maximum", true, 8, 12, (90 << 16) / 8, 8},
        {"zoom 1: at least 2", true, 8, 1, (90 << 16) / 2, 2},
        {"a maximum of 1", true, 1, 0, (90 << 16) / 2, 2},
        {"a maximum of 0", true, 0, 5, (90 << 16) / 2, 2},
        {"zoom 3 of 3", true, 3, 3, (90 << 16) / 3, 3},
    };
    gameloop_Settings.fov = 90 << 16;
    for (const Case& c : cases) {
        WeaponType type{};
        type.scope_max_mag = c.maxZoom;
        WeaponSlot slot{};
        slot.type = &type;
        slot.zoomLevel = c.zoom;
        // Static because the player keeps pointing at it after the loop body ends; the weapon type
        // and slot are locals, so the weapon pointer is cleared at the end of each pass.
        static ItemDef definition{};
        player->def = &definition;
        player->weapon = c.armed ? &slot : nullptr;
        // The optics call takes no player, so it has to find the held weapon through this
        // reference.
        player_State.object = dcb_MakeRef(player);
        CameraDescription cam{};
        const OpticsView scoped{0, 0, 1, 0};
        gameloop_ApplyOptics(&cam, &scoped);
        EXPECT_EQ(cam.fov, c.fov) << c.name;
        // In the unarmed row the slot is not attached to the player, so its zoom must stay
        // untouched.
        EXPECT_EQ(slot.zoomLevel, c.armed ? c.zoomAfter : c.zoom) << c.name;
        player->weapon = nullptr;
    }
}

// Colours are alpha, red, green, blue from the high byte down. Red and blue flashes stay opaque
// and lower the other two channels by half the level: 255 gives 255 - 127 = 0x80, 2 gives 0xFE and
// 1 gives no tint. The white flash keeps its colour and puts the level in alpha.
TEST(GameLoopFlashes, TintColoursByLevel) {
    struct Case {
        uint32_t (*colour)(int32_t);
        int32_t level;
        uint32_t expected;
    } cases[] = {
        {gameloop_RedFlashColour, 255, 0xFFFF8080}, {gameloop_RedFlashColour, 1, 0xFFFFFFFF},
        {gameloop_RedFlashColour, 2, 0xFFFFFEFE},   {gameloop_BlueFlashColour, 255, 0xFF8080FF},
        {gameloop_BlueFlashColour, 1, 0xFFFFFFFF},  {gameloop_BlueFlashColour, 2, 0xFFFEFEFF},
        {gameloop_WhiteFlashColour, 255, 0xFFFFFFFF}, {gameloop_WhiteFlashColour, 0x80, 0x80FFFFFF},
        {gameloop_WhiteFlashColour, 1, 0x01FFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(c.colour(c.level), c.expected) << c.level;
}

TEST(GameLoopMuzzle, MarksClearedOnPeopleAndItemsOnly) {
    dcb_AllocArrays();
    dcb_PeopleCount = 3;
    dcb_ItemCount = 2;
    dcb_DecorationCount = 1;
    const uint32_t marked = DCB_PLAYER | DCB_DEAD | 0x800 | 0x1000;
    // One more entry than the count is marked, here and in the items, to show that the clearing
    // stops at the count.
    for (int32_t i = 0; i < 4; ++i) dcb_People[i].flags = marked;
    for (int32_t i = 0; i < 3; ++i) dcb_Items[i].flags = 0x800;
    dcb_Decorations[0].flags = 0x1000;
    gameloop_ClearMuzzleMarks();
    // Only bits 0x800 and 0x1000 go; the player and dead flags beside them must survive.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(dcb_People[i].flags, DCB_PLAYER | DCB_DEAD) << i;
    EXPECT_EQ(dcb_People[3].flags, marked);  // past the count
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(dcb_Items[i].flags, 0u) << i;
    EXPECT_EQ(dcb_Items[2].flags, 0x800u);
    EXPECT_EQ(dcb_Decorations[0].flags, 0x1000u);
    dcb_PeopleCount = dcb_ItemCount = dcb_DecorationCount = 0;
    dcb_FreeArrays();
}

class GameLoopFrame : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        Open();
    }
};

// Four black lines round the screen at depth 0.9, in material 1.
TEST_F(GameLoopFrame, BlackFrameRoundTheScreen) {
    // At 1 by 1 both far edges are 0, so all four lines shrink to a point, yet four draws are
    // still expected.
    for (const auto& size : {std::pair{800, 600}, std::pair{1, 1}}) {
        ASSERT_EQ(Ghw::BeginScene(), 0);
        rec.ClearLog();
        gameloop_DrawScreenFrame(size.first, size.second);
        Ghw::EndScene();
        const float r = static_cast<float>(size.first - 1), b = static_cast<float>(size.second - 1);
        // Each row is a line's start x and y, then its end x and y. The lines run end to end round
        // the last pixels, so 800 by 600 gives 799 and 599.
        const float expected[4][4] = {{0, 0, r, 0}, {r, 0, r, b}, {r, b, 0, b}, {0, b, 0, 0}};
        int line = 0;
        for (const gfx8::rec::Entry& e : Calls()) {
            if (e.method != gfx8::Method::DrawPrimitive || e.args[0] != gfx8::PT_LINELIST) continue;
            // Stops a fifth line before it would index past the expected table.
            ASSERT_LT(line, 4);
            TLVertex v[2];
            // The recorder logs only the draw's arguments, so the corners are read back from the
            // vertex buffer; the second argument is the index of the first vertex.
            std::memcpy(v, gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) + e.args[1] * sizeof(TLVertex), sizeof v);
            EXPECT_EQ(v[0].x, expected[line][0]) << line;
            EXPECT_EQ(v[0].y, expected[line][1]) << line;
            EXPECT_EQ(v[1].x, expected[line][2]) << line;
            EXPECT_EQ(v[1].y, expected[line][3]) << line;
            for (const TLVertex& p : v) {
                EXPECT_EQ(p.diffuse, 0u) << line;
                EXPECT_FLOAT_EQ(p.z, 0.9f) << line;
            }
            ++line;
        }
        EXPECT_EQ(line, 4) << size.first;
    }
}

TEST(GameLoopCube, FaceViews) {
    // Three different values, one of them negative, so that a swapped axis or a lost sign would
    // show.
    const FixVec centre{5 << 16, -(7 << 16), 9 << 16};
    // A full turn is 2^32, so 0x40000000 is a quarter turn and 0x80000000 half a turn, which is
    // negative as a signed value. Six square views of 90 degrees (0x5A0000) cover every direction.
    struct Case {
        uint32_t face;
        int32_t yaw, pitch;
    } cases[] = {
        {0, -0x40000000, 0}, {1, 0x40000000, 0}, {2, 0, 0x40000000},
        {3, 0, -0x40000000}, {4, 0, 0},          {5, static_cast<int32_t>(0x80000000u), 0},
    };
    for (const Case& c : cases) {
        const CameraDescription cam = gameloop_CubeFaceCamera(c.face, &centre);
        EXPECT_EQ(cam.yaw, c.yaw) << c.face;
        EXPECT_EQ(cam.pitch, c.pitch) << c.face;
        EXPECT_EQ(cam.roll, 0) << c.face;
        EXPECT_EQ(cam.x, centre.x);
        EXPECT_EQ(cam.y, centre.y);
        EXPECT_EQ(cam.z, centre.z);
        EXPECT_EQ(cam.left, 0);
        EXPECT_EQ(cam.top, 0);
        EXPECT_EQ(cam.right, 255);
        EXPECT_EQ(cam.bottom, 255);
        EXPECT_EQ(cam.fov, 0x5A0000);
    }
}

}  // namespace

namespace {

// The draw step on the null executor: who draws the game's view, the
// frames it skips, the counters and the clock read again after a load.
using GameLoopDraw = GameLoopDrawFixture;

TEST_F(GameLoopDraw, DrawsTheViewOnlyWhereThereIsOne) {
    // The status screen hides the view only on a multiplayer host with local output; the single
    // player and client rows set it and still present once.
    struct Case {
        const char* name;
        int32_t multiplayer, host, localOutput, statusScreen, player, loadPending;
        size_t presents;
    } cases[] = {
        {"single player", 0, 1, 1, 0, 1, 0, 1},
        {"single player, toggle ignored", 0, 1, 1, 1, 1, 0, 1},
        {"client", 1, 0, 1, 1, 1, 0, 1},
        {"listen host", 1, 1, 1, 0, 1, 0, 1},
        {"listen host, status screen", 1, 1, 1, 1, 1, 0, 0},
        {"dedicated host", 1, 1, 0, 0, 1, 0, 0},
        {"no player object", 0, 1, 1, 0, 0, 0, 0},
        {"a save waiting to load", 0, 1, 1, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        mp_IsMultiplayer = c.multiplayer;
        mp_IsHost = c.host;
        mp_LocalOutput = c.localOutput;
        gameloop_Settings.statusScreen = c.statusScreen;
        player_LocalObject = c.player ? &dcb_People[0] : nullptr;
        save_LoadPending = c.loadPending;
        // Both muzzle-flash marks are set before each draw. They must be cleared, and the frame
        // counted, even in the rows that present nothing.
        dcb_People[0].flags = 0x1800;
        const uint32_t frames = gameloop_Draw.frames;
        rec.ClearLog();
        game_LoopOnDraw();
        EXPECT_EQ(Presents(), c.presents) << c.name;
        EXPECT_EQ(gameloop_Draw.frames, frames + 1) << c.name;
        EXPECT_EQ(gameloop_DrawnSinceStep, 1) << c.name;
        EXPECT_EQ(dcb_People[0].flags, 0u) << c.name;
        // The draw only sets this mark, so it is cleared here to make the next row prove it again.
        gameloop_DrawnSinceStep = 0;
    }
}

// The first frame after a load makes the runner drop the time spent
// loading; later frames do not.
TEST_F(GameLoopDraw, FirstFrameAfterALoadReadsTheClockAgain) {
    player_LocalObject = &dcb_People[0];
    gameloop_Draw.missionRunning = 1;  // as a finished load leaves it
    const int32_t expected[] = {1, 0, 0};
    for (int32_t e : expected) {
        // Cleared before every draw, so a 1 can come only from that frame.
        state_ResetClockAfterDraw = 0;
        rec.ClearLog();
        game_LoopOnDraw();
        EXPECT_EQ(Presents(), 1u);
        EXPECT_EQ(state_ResetClockAfterDraw, e);
    }
}

// The tactical map stays while the player lives; while it is dead each
// frame steps it on, 3 wrapping to 0, until it is off.
TEST_F(GameLoopDraw, TacticalMapStepsOffWhileThePlayerIsDead) {
    player_LocalObject = &dcb_People[0];
    struct Case {
        uint32_t flags;
        int32_t mode;
        std::vector<int32_t> after;
    } cases[] = {
        {DCB_DEAD, 1, {2, 0, 0}},
        {DCB_DEAD, 2, {0, 0}},
        {0, 1, {1, 1}},
        {0, 2, {2, 2}},
        {DCB_DEAD, 0, {0}},
    };
    for (const Case& c : cases) {
        dcb_People[0].flags = c.flags;
        overlay_MapMode = c.mode;
        // The mode is set once per row and carried from draw to draw: while dead, 1 becomes 2,
        // then 3 wraps to 0, and 0 stays off.
        for (int32_t after : c.after) {
            game_LoopOnDraw();
            EXPECT_EQ(overlay_MapMode, after) << c.mode << " flags " << c.flags;
        }
    }
}

// Night vision clears to black through the player's eyes only; any other
// camera clears to the environment's colour.
TEST_F(GameLoopDraw, NightVisionOnlyInFirstPerson) {
    player_LocalObject = &dcb_People[0];
    // Any colour but black would do, so that a night vision clear can be told from an ordinary
    // one.
    env_ClearColour = 0x405060;
    struct Case {
        int32_t night;
        uint32_t mode;
        uint32_t clear;
    } cases[] = {
        {0, kCameraEye, 0x405060}, {1, kCameraEye, 0}, {2, kCameraEye, 0},
        {1, kCameraChase, 0x405060}, {2, kCameraStill, 0x405060},
    };
    for (const Case& c : cases) {
        camera_SetTarget(player_LocalObject, c.mode);
        player_State.nightMode = c.night;
        game_LoopOnDraw();
        EXPECT_EQ(ghw_Module.clearColor, c.clear) << c.night << " in mode " << c.mode;
        // The night mode is recorded in every view, including those where it does not change the
        // clear colour.
        EXPECT_EQ(gameloop_Draw.previousNightMode, c.night);
    }
    env_ClearColour = 0;
}

}  // namespace
