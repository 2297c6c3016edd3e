// The Game Loop's frame as its neighbours see it: the calls of the world
// renderer, the optics, the HUD, the squad menu and the session screens in
// order for each kind of view, on the real terrain and graphics layer (null
// executor behind the recorder); and the environment cube's six faces drawn
// through the terrain's cube builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/frame_neighbours_fake.h"
#include "gameloop_fixture.h"
#include "combat/player.h"
#include "gfx/gsys.h"
#include "terrain/polytrn_life.h"

namespace {

using CallList = std::vector<std::string>;

// Joins the lists in the order given and keeps repeats, so an expected log can be spelt as its
// shared parts with a case's own calls between them.
CallList join(std::initializer_list<CallList> parts) {
    CallList out;
    for (const CallList& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Opens the frame in each case below except the two that show only the status screen; even the
// cinematic has it.
const CallList kBefore = {"wac_UpdateWave", "sky_ApplyEnvChanges"};
// The end of a frame with a view of its own. The tactical map and the cinematic spell theirs out:
// the map's call goes in after the sun glare, and the cinematic has no sun glare.
const CallList kAfter = {"render_DrawSunGlare", "client_DrawPlayerStats", "cine_DrawOverlay", "overlay_DrawAll"};
// The lowest detail case can't use this list, as its scale is 0.25 in place of 1.
const CallList kWorld = {"particle_SetDetailScale(1)", "render_DrawWorld"};
const CallList kHud = {"hud_Draw", "wingman_Draw"};
// Apart from the HUD list because the labels stay when the HUD is hidden, and go when the night
// view or the rendering scope pass takes the world's place.
const CallList kLabels = {"label_UpdateTimed", "render_DrawLabelsAndTint"};

class GameLoopFrameCalls : public GameLoopDrawFixture {
protected:
    // The fakes are reset inside the base fixture's set-up and tear-down, so no case inherits
    // another's framefake_Setup.
    void SetUp() override {
        GameLoopDrawFixture::SetUp();
        framefake_Reset();
    }
    void TearDown() override {
        framefake_Reset();
        GameLoopDrawFixture::TearDown();
    }
};

// Each case sets its view up from a live single player in first person
// with nothing else on, draws one frame and compares the neighbours' calls.
TEST_F(GameLoopFrameCalls, EachViewCallsItsPasses) {
    // The lambdas capture nothing, as a plain function pointer requires, so a case can change only
    // globals and the player it is handed. The expected list is the whole log in order: an extra
    // call fails as surely as a missing one.
    struct Case {
        const char* name;
        void (*setUp)(DCB* player);
        CallList expected;
    } cases[] = {
        {"first person", [](DCB*) {},
         join({kBefore, {"render_MarkDecals", "player_DrawViewWeapon"}, kWorld, kHud, kLabels, kAfter})},
        {"chase view: no weapon, no HUD", [](DCB* p) { camera_SetTarget(p, kCameraChase); },
         join({kBefore, {"render_MarkDecals"}, kWorld, kLabels, kAfter})},
        {"HUD hidden", [](DCB*) { framefake_Setup.hudHidden = 1; },
         join({kBefore, {"render_MarkDecals", "player_DrawViewWeapon"}, kWorld, kLabels, kAfter})},
        {"sighted: the sight overlays",
         [](DCB*) {
             // Being sighted takes the view weapon away before the world and puts the weapon
             // overlays after it.
             framefake_Setup.opticsActive = 1;
             framefake_Setup.sighted = 1;
         },
         join({kBefore, {"render_MarkDecals"}, kWorld, {"player_DrawWeaponOverlays"}, kHud, kLabels, kAfter})},
        {"binoculars: their overlay", [](DCB*) { player_BinocularsView = 1; },
         join({kBefore, {"render_MarkDecals"}, kWorld, {"optics_DrawBinocularOverlay"}, kHud, kLabels, kAfter})},
        {"scoped, the scope pass not rendering: the world and the scope overlay",
         [](DCB*) {
             framefake_Setup.opticsActive = 1;
             framefake_Setup.scoped = 1;
         },
         join({kBefore, {"optics_StartScopePass", "render_MarkDecals"}, kWorld, {"optics_DrawScopeOverlay"}, kHud,
               kLabels, kAfter})},
        {"scoped, the scope pass rendering: overlay and HUD only",
         [](DCB*) {
             framefake_Setup.opticsActive = 1;
             framefake_Setup.scoped = 1;
             // With the pass rendering, the main view leaves out both the world and the labels,
             // and the overlay follows the decals directly.
             framefake_Setup.scopeRenders = 1;
         },
         join({kBefore, {"optics_StartScopePass", "render_MarkDecals", "optics_DrawScopeOverlay"}, kHud, kAfter})},
        {"scoped without optics active: plain",
         [](DCB*) { framefake_Setup.scoped = 1; },
         join({kBefore, {"render_MarkDecals", "player_DrawViewWeapon"}, kWorld, kHud, kLabels, kAfter})},
        {"night vision in first person: the night view",
         [](DCB*) { player_State.nightMode = 1; },
         join({kBefore, {"optics_PrepareView(0,0,0,1)", "render_MarkDecals", "optics_DrawNightView(0,0,0)"}, kHud,
               kAfter})},
        {"night vision scoped",
         [](DCB*) {
             // The scope shows up as the second argument of the prepare call and the first of the
             // draw call. The ordinary scope calls, optics_StartScopePass and
             // optics_DrawScopeOverlay, are absent.
             player_State.nightMode = 2;
             framefake_Setup.opticsActive = 1;
             framefake_Setup.scoped = 1;
         },
         join({kBefore, {"optics_PrepareView(0,1,0,1)", "render_MarkDecals", "optics_DrawNightView(1,0,0)"}, kHud,
               kAfter})},
        {"night vision in the chase view: the normal colours",
         [](DCB* p) {
             player_State.nightMode = 1;
             camera_SetTarget(p, kCameraChase);
         },
         join({kBefore, {"render_MarkDecals"}, kWorld, kLabels, kAfter})},
        {"dead in single player: no HUD", [](DCB* p) { p->flags |= DCB_DEAD; },
         join({kBefore, {"render_MarkDecals"}, kWorld, kLabels, kAfter})},
        {"dead in multiplayer: message lines and the respawn screen",
         [](DCB* p) {
             p->flags |= DCB_DEAD;
             mp_IsMultiplayer = 1;
             // The fixture's TearDown sets this back to 1 before the next case, which the host
             // cases further down build on.
             mp_IsHost = 0;
         },
         join({kBefore, {"render_MarkDecals"}, kWorld, {"hud_DrawMessageLines"}, kLabels, kAfter})},
        {"tactical map full: no world, the map over the HUD", [](DCB*) { overlay_MapMode = 2; },
         join({kBefore, {"render_MarkDecals"}, kHud, kLabels,
               {"render_DrawSunGlare", "tacmap_DrawFullScreen", "client_DrawPlayerStats", "cine_DrawOverlay",
                "overlay_DrawAll"}})},
        {"flashes: white added, red and blue multiplied",
         [](DCB*) {
             // The tints come in the order white, red, blue, between the labels and the sun glare.
             // A multiplied tint lowers the other two channels by half the level: 255 / 2 = 127,
             // and 255 - 127 = 128, the 80 in FFFF8080.
             player_State.flashWhite = 255;
             hud_FlashLevel = 255;
             player_State.flashBlue = 255;
         },
         join({kBefore, {"render_MarkDecals", "player_DrawViewWeapon"}, kWorld, kHud, kLabels,
               {"render_DrawScreenTint(FFFFFFFF,2)", "render_DrawScreenTint(FFFF8080,0)",
                "render_DrawScreenTint(FF8080FF,0)"},
               kAfter})},
        {"no red flash in the fly-by camera",
         [](DCB* p) {
             camera_SetTarget(p, kCameraFlyBy);
             hud_FlashLevel = 255;
             // A level of 2 lowers red and green by 1, from FF to FE. The blue tint still being
             // there shows that this camera drops the red flash alone.
             player_State.flashBlue = 2;
         },
         join({kBefore, {"render_MarkDecals"}, kWorld, kHud, kLabels, {"render_DrawScreenTint(FFFEFEFF,0)"}, kAfter})},
        {"lowest detail: a quarter of the particles", [](DCB*) { gameloop_Settings.detail = 0; },
         join({kBefore, {"render_MarkDecals", "player_DrawViewWeapon", "particle_SetDetailScale(0.25)",
                         "render_DrawWorld"},
               kHud, kLabels, kAfter})},
        {"a cinematic: its views, no terrain or HUD", [](DCB*) { framefake_Setup.cinematic = 1; },
         join({kBefore, {"cine_PreDraw", "cine_DrawWorld", "client_DrawPlayerStats", "cine_DrawOverlay",
                         "overlay_DrawAll"}})},
        {"dedicated host: the status screen only",
         [](DCB*) {
             mp_IsMultiplayer = 1;
             // Without local output not even the opening calls of a frame are made.
             mp_LocalOutput = 0;
         },
         {"server_DrawStatusScreen"}},
        {"listen host with its status screen on",
         [](DCB*) {
             mp_IsMultiplayer = 1;
             gameloop_Settings.statusScreen = 1;
         },
         {"server_DrawStatusScreen"}},
    };
    for (const Case& c : cases) {
        // gtest has already run SetUp once, so each case tears down first and starts afresh. The
        // last SetUp is left for gtest's own TearDown.
        TearDown();
        SetUp();
        // Taken again for each case, since TearDown frees the people arrays and SetUp allocates
        // new ones.
        DCB* player = &dcb_People[0];
        player_LocalObject = player;
        // Set before the case's own set-up, so that a case can choose another camera.
        camera_SetTarget(player, kCameraEye);
        c.setUp(player);
        // Drops anything logged by the set-up, leaving the calls of the one draw.
        framefake_Log.clear();
        game_LoopOnDraw();
        EXPECT_EQ(framefake_Log, c.expected) << c.name;
    }
}

// Night vision tells the optics when its mode changed since the last frame.
TEST_F(GameLoopFrameCalls, NightModeChangeIsToldOnce) {
    player_LocalObject = &dcb_People[0];
    camera_SetTarget(player_LocalObject, kCameraEye);
    // The last argument is the change flag. The final frame matters most: mode 2 counts as changed
    // although the last night view was also mode 2, so the frame with mode 0 must be remembered
    // too.
    const struct {
        int32_t mode;
        const char* prepared;  // none: the night view is off
    } frames[] = {{1, "optics_PrepareView(0,0,0,1)"}, {1, "optics_PrepareView(0,0,0,0)"},
                  {2, "optics_PrepareView(0,0,0,1)"}, {0, nullptr},
                  {2, "optics_PrepareView(0,0,0,1)"}};
    // Nothing is reset between the frames, because the mode remembered from the last one is what
    // is tested.
    for (const auto& f : frames) {
        player_State.nightMode = f.mode;
        framefake_Log.clear();
        game_LoopOnDraw();
        // Stops the test before entry 2 is read from a shorter log. Entries 0 and 1 are the calls
        // that open the frame.
        ASSERT_GE(framefake_Log.size(), 3u);
        EXPECT_EQ(framefake_Log[2], f.prepared ? f.prepared : "render_MarkDecals") << f.mode;
    }
}

// The mission flags' 0x10 stops the terrain passes from the next frame on.
TEST_F(GameLoopFrameCalls, MissionFlagStopsTheTerrainPasses) {
    player_LocalObject = &dcb_People[0];
    gameloop_Settings.missionFlags = kMissionFlagsNoTerrain;
    game_LoopOnDraw();
    EXPECT_EQ(gameloop_Settings.gameFlags2, kGameFlags2NoTerrainPasses);
    // A fresh draw state, so the second half doesn't carry over the first frame's result.
    gameloop_ResetDraw();
    player_Reset();
    // With bit 0 set as well, the same flag leaves the terrain passes on.
    gameloop_Settings.missionFlags = kMissionFlagsNoTerrain | 1;
    game_LoopOnDraw();
    EXPECT_EQ(gameloop_Settings.gameFlags2, 0u);
}

// The terrain's cube builder draws each face from the cube centre with the
// face's turn, in its own scene.
TEST_F(GameLoopFrameCalls, CubeFacesThroughTheTerrainsBuilder) {
    gsys_CreateEnvCubes();
    ASSERT_NE(gsys_Objects.sceneCube, nullptr);
    polytrn_ResetLife();
    player_LocalObject = &dcb_People[0];
    // Positions are 16.16 fixed point, and three different values show up any mixed axes.
    dcb_People[0].pos = FixVec{3 << 16, 4 << 16, 5 << 16};
    framefake_Log.clear();
    polytrn_UpdateEnvCube();
    // Angles are 32-bit turns: 40000000 is a quarter, 80000000 a half and C0000000 a quarter the
    // other way. Four faces turn by the first angle round the level, and two by the second, up and
    // down.
    const CallList expected = {"sky_DrawSun(C0000000,00000000)", "sky_DrawSun(40000000,00000000)",
                            "sky_DrawSun(00000000,40000000)", "sky_DrawSun(00000000,C0000000)",
                            "sky_DrawSun(00000000,00000000)", "sky_DrawSun(80000000,00000000)"};
    EXPECT_EQ(framefake_Log, expected);
    EXPECT_EQ(view_Current.x, 3 << 16);
    EXPECT_EQ(view_Current.y, 4 << 16);
    // The cube's centre lies one unit above the player: 5 becomes 6.
    EXPECT_EQ(view_Current.z, 6 << 16);
    // 0x5A is 90, so each face spans 90 degrees and six of them close the cube.
    EXPECT_EQ(view_Current.fov, 0x5A0000);
    size_t scenes = 0;
    for (const gfx8::rec::Entry& e : Calls()) scenes += e.method == gfx8::Method::BeginScene;
    EXPECT_EQ(scenes, 6u);
    gsys_FreeEnvCubes();
}

// The frame's camera shakes by the local player's shake (hits raise it), by
// the same offsets as the shake itself gives.
TEST_F(GameLoopFrameCalls, TheViewShakesByThePlayersShake) {
    player_LocalObject = &dcb_People[0];
    game_LoopOnDraw();
    const int32_t still[3] = {view_Current.x, view_Current.y, view_Current.z};
    int32_t moved[3] = {still[0], still[1], still[2]};
    // Moves the three coordinates in place. The match below needs the shake to be repeatable,
    // giving the same offsets here as inside the next frame.
    gameloop_ShakeCamera(100, &moved[0], &moved[1], &moved[2]);
    player_State.shake = 100;
    game_LoopOnDraw();
    EXPECT_EQ(view_Current.x, moved[0]);
    EXPECT_EQ(view_Current.y, moved[1]);
    EXPECT_EQ(view_Current.z, moved[2]);
    // Without this the test would also pass if the shake moved nothing.
    EXPECT_NE(view_Current.x, still[0]);
}

}  // namespace
