// The terrain's life cycle and frame hooks over the sample set on the null
// device behind the recorder, the neighbours' calls watched through their
// fakes: the mission start (new terrain and restart), the mission end, the
// step and the pre-render in their orders, with and without shadows; the
// level load's words, the environment cube's schedule, the optics boost
// and the point-visibility test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "fakes/terrain_neighbours_fake.h"
#include "frontend/frontend.h"
#include "gfx/glib2/gobject.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/model_manager.h"
#include "mission/mission.h"
#include "render/render.h"
#include "runtime/game/gameloop.h"
#include "runtime/mem.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"
#include "terrain_view_fixture.h"
#include "world/camera.h"
#include "world/dcb.h"
#include "world/view.h"

using namespace terraintest;
using CallList = std::vector<std::string>;

namespace {

// The variant with level meshes.
constexpr const char* kVariant = "polydata";

// Several tests call TearDown() and SetUp() by hand between table rows, so every row opens its own
// device with its own capabilities. Both must therefore work more than once in a test and leave
// the fixture ready for the pair gtest runs itself.
class TerrainLifeTest : public TerrainDeviceTest {
protected:
    void SetUp() override {
        TerrainDeviceTest::SetUp();
        std::snprintf(mission_Name, sizeof mission_Name, "sample.bms");
        terrainfake_Log.clear();
        gamecfg_Config.terrain_detail = 2;
        gamecfg_Config.foliage = 1;
    }
    // EndMission runs before the base class's teardown, while the device the mission's resources
    // were made on is still open. It does nothing when no mission was started, so tests that only
    // load maps free those themselves.
    void TearDown() override {
        EndMission();
        player_LocalObject = nullptr;
        TerrainDeviceTest::TearDown();
    }
    // The capability bits are cleared in the profile record before Open(), because the device is
    // opened against that record. Changing the record afterwards would leave the test running with
    // the old capabilities.
    void OpenWith(bool hwTnL, bool cubeMaps) {
        gfx8::Profile profile = gfx8::gfx8_DefaultProfile();
        if (!hwTnL) profile.caps.DevCaps &= ~gfx8::DEVCAPS_HWTRANSFORMANDLIGHT;
        if (!cubeMaps) profile.caps.TextureCaps &= ~gfx8::PTEXTURECAPS_CUBEMAP;
        gfx8::gfx8_SetProfileRecord(profile);
        Open();
    }
    // The mission start for a new terrain, as the mission flow runs it.
    void StartNew(int32_t waterWord = 0, int32_t lightsFlag = 0, const char* variant = kVariant) {
        // A failed ASSERT in a helper returns from the helper only, not from the calling test.
        // `started` is then still false and EndMission releases nothing.
        ASSERT_EQ(readVariant(variant), "");
        // `in` lives to the end of the function, so it covers the resource steps as well as the
        // level load. Tests that only load maps close its scope right after the load.
        InVariant in(variant);
        polytrn_LoadLevel(waterWord, lightsFlag);
        polytrn_CreateRenderTargets();
        polytrn_CreateDeviceBuffers();
        for (int32_t step = 0; step <= 4; ++step) polytrn_CreateResources(step);
        polytrn_StartLevelScene();
        started = true;
    }
    // The `started` flag makes a second call harmless: a test may end its mission to inspect the
    // result, and TearDown calls this again. The textures, buffers and targets go first and the
    // level last.
    void EndMission() {
        if (!started) return;
        polytrn_FreeTextures();
        polytrn_ReleaseDeviceBuffers();
        polytrn_ReleaseRenderTargets();
        polytrn_EndLevel();
        started = false;
    }
    bool started = false;
};

// Drops only exact "loading_Tick" entries and keeps the order of the rest, so any other unexpected
// call still makes a comparison fail.
CallList withoutTicks() {
    CallList out;
    for (const std::string& call : terrainfake_Log)
        if (call != "loading_Tick") out.push_back(call);
    return out;
}

// `start` holds only the calls that depend on the shadow quality; the test adds the shared first
// and last calls around it. `restart` and `end` are complete logs.
struct OrderCase {
    int32_t shadowQuality;
    CallList start, restart, end;
};

TEST_F(TerrainLifeTest, MissionStartRestartAndEndCallTheirPiecesInOrder) {
    // These three calls close the mission start at both shadow qualities, so they are appended to
    // each row's own list.
    const CallList scene = {"env_SelectTimeOfDay", "wac_Load", "env_ResetBlend"};
    const OrderCase cases[] = {
        {0,
         {"sky_DomeSetHeight(0.5)", "sky_DomeLoadTextures"},
         {},
         {"light_FreeTextures", "sky_DomeFreeTextures", "wac_Unload"}},
        {2,
         {"shadow_CreateTargets", "shadow_CreateDeviceObjects", "sky_DomeSetHeight(0.5)",
          "shadow_CreateTextures", "sky_DomeLoadTextures"},
         {"shadow_ResetFrame"},
         {"light_FreeTextures", "sky_DomeFreeTextures", "shadow_ReleaseTargets", "wac_Unload"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.shadowQuality);
        // The first pass replaces the fixture gtest has just set up, and later ones close the
        // previous row's device. The last row is left to gtest's own TearDown.
        TearDown();
        SetUp();
        gamecfg_Config.shadow_quality = c.shadowQuality;
        // 1 << 15 is 0.5 in 16.16 fixed point, which is the argument expected in the
        // sky_DomeSetHeight(0.5) entry.
        env_Colours.skyHeight = 1 << 15;
        OpenWith(true, true);
        StartNew();
        // The loading screen's ticks (the maps' own among them) aside.
        CallList start(c.shadowQuality > 0 ? 1 : 0, "shadow_ResetFrame");
        // At quality 2 the full list is one shadow_ResetFrame, the row's five calls and the three
        // scene calls, nine in all. At quality 0 the leading entry is absent and five calls
        // remain.
        start.insert(start.end(), c.start.begin(), c.start.end());
        start.insert(start.end(), scene.begin(), scene.end());
        EXPECT_EQ(withoutTicks(), start);
        // The comparison above ignores the ticks, so this makes sure that the load did report
        // progress, without tying the test to an exact number.
        EXPECT_GE(terrainfake_Calls("loading_").size(), 3u);
        // Every map, mesh, target and texture of the terrain is made.
        EXPECT_NE(polytrn_Maps.heights, nullptr);
        EXPECT_NE(polytrn_Meshes.levels[0].vertexBuffer, nullptr);
        EXPECT_NE(polytrn_Textures.quadrant[0], nullptr);
        EXPECT_NE(polytrn_Textures.detail, nullptr);
        EXPECT_EQ(polytrn_Quality.shadowQuality, c.shadowQuality);

        terrainfake_Log.clear();
        polytrn_RestartLevel();
        // The log is compared unfiltered, so a restart may not tick the loading screen, and
        // without shadows it may not make a single recorded call.
        EXPECT_EQ(terrainfake_Log, c.restart);

        terrainfake_Log.clear();
        // The mission is ended here and not left to TearDown, because the SetUp that follows
        // clears the log before it could be compared.
        EndMission();
        EXPECT_EQ(terrainfake_Log, c.end);
        EXPECT_EQ(polytrn_Maps.heights, nullptr);
        for (const LodMeshCache& level : polytrn_Meshes.levels) EXPECT_EQ(level.vertexBuffer, nullptr);
        for (GTexture* quadrant : polytrn_Textures.quadrant) EXPECT_EQ(quadrant, nullptr);
        EXPECT_EQ(polytrn_Textures.detail, nullptr);
        EXPECT_EQ(polytrn_Textures.detailFaded, nullptr);
    }
}

// Quality 3 still expects the argument 1: the pass is told whether shadows are on, not how good
// they are. Each log is compared whole, so an extra call fails as well.
TEST_F(TerrainLifeTest, TheStepAndThePreRenderCallTheirPiecesInOrder) {
    const struct {
        int32_t shadowQuality;
        const char* pass;
    } cases[] = {{0, "shadow_RenderPass(0)"}, {3, "shadow_RenderPass(1)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shadowQuality);
        gamecfg_Config.shadow_quality = c.shadowQuality;
        // Without hardware transform and lighting the environment cube draws no faces, so the
        // pre-render's log holds the shadow pass alone.
        OpenWith(false, true);  // no environment cube
        terrainfake_Log.clear();
        polytrn_FrameTick();
        EXPECT_EQ(terrainfake_Log, (CallList{"wac_Tick", "sky_StepEnvironment"}));
        terrainfake_Log.clear();
        // The pre-render has to carry this option into light_Table.disabled. It is a global, so it
        // is set back to 0 below to keep it out of later cases.
        game_DynamicLightsOff = 1;
        polytrn_PreRender();
        EXPECT_EQ(terrainfake_Log, (CallList{c.pass}));
        EXPECT_EQ(light_Table.disabled, 1);
        terrainfake_Log.clear();
        polytrn_RenderShadowPass();
        EXPECT_EQ(terrainfake_Log, (CallList{c.pass}));
        game_DynamicLightsOff = 0;
        TearDown();
        SetUp();
    }
}

struct LoadCase {
    uint32_t terrainRgb;
    int32_t lightsFlag;
    uint32_t waterWord;
    bool hwTnL;
    int32_t vehicleLights;
    int32_t waterLevel;
    int32_t maxViewDistance;
};

TEST_F(TerrainLifeTest, TheLevelLoadSetsTheVehicleLightsWaterLevelAndViewDistance) {
    // An arbitrary level that no row's water word produces, so a level left untouched can be told
    // from one set to 0, as in the last row.
    constexpr int32_t kKept = 0x12345;
    // In 32 bits the shift leaves 0x80200000: the top bit says that a water level is present, and
    // the remaining 0x200000 is 32 units in 16.16.
    const uint32_t water40 = (0x0040u | 0xFFFF0000u) << 15;
    const LoadCase cases[] = {
        {0xC0C0C0, 0, 0, true, 0, kKept, 1024 << 16},                // no water flag: the level stays
        {0xC0C0C0, 0x100000, 0, true, 0x100000, kKept, 1024 << 16},  // the header's flag kept
        {0xBFC0C0, 0, 0, true, 1, kKept, 1024 << 16},                // a darker red turns them on
        {0xC0C0BF, 0x100000, 0, true, 1, kKept, 1024 << 16},
        {0xFFFFFF, 0, water40, false, 0, 0x40 << 15, 768 << 16},  // 32 units
        {0xFFFFFF, 0, 0x80000000u, true, 0, 0, 1024 << 16},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.terrainRgb << " " << c.waterWord);
        OpenWith(c.hwTnL, true);
        env_Colours.terrainRgb = c.terrainRgb;
        env_WaterLevel = kKept;
        ASSERT_EQ(readVariant(kVariant), "");
        {
            InVariant in(kVariant);
            polytrn_LoadLevel(static_cast<int32_t>(c.waterWord), c.lightsFlag);
        }
        EXPECT_EQ(polytrn_Life.vehicleLights, c.vehicleLights);
        EXPECT_EQ(env_WaterLevel, c.waterLevel);
        EXPECT_EQ(env_Colours.maxViewDistance, c.maxViewDistance);
        // Only the three colour bytes are compared; the top byte of the quality's colour is left
        // open.
        EXPECT_EQ(polytrn_Quality.color & 0xFFFFFF, c.terrainRgb);
        // The level was loaded without StartNew, so `started` is false and TearDown's EndMission
        // would not free these maps.
        polytrn_FreeMaps();
        TearDown();
        SetUp();
    }
}

// Each detail step adds 0.33, starting from 0.33 at 0, and the result is capped at 1: setting 3
// gives 1.32 and is stored as 1.0. High detail begins at setting 2, where foliage, if switched on,
// also moves from mode 1 to 2.
TEST_F(TerrainLifeTest, TheDetailAndFoliageSettingsGiveTheQuality) {
    const struct {
        int32_t detail, foliage;
        float fraction;
        int32_t highDetail, foliageMode;
    } cases[] = {{0, 1, 0.33f, 0, 1},
                 {1, 0, 0.66f, 0, 0},
                 {2, 1, 0.99f, 1, 2},
                 {3, 1, 1.32f, 1, 2},
                 {3, 0, 1.32f, 1, 0}};
    OpenWith(true, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail * 10 + c.foliage);
        gamecfg_Config.terrain_detail = c.detail;
        gamecfg_Config.foliage = c.foliage;
        ASSERT_EQ(readVariant(kVariant), "");
        {
            InVariant in(kVariant);
            polytrn_LoadLevel(0, 0);
        }
        EXPECT_EQ(polytrn_Quality.highDetail, c.highDetail);
        EXPECT_EQ(polytrn_Quality.foliageMode, c.foliageMode);
        EXPECT_NEAR(polytrn_Quality.detail, c.fraction > 1.0f ? 1.0f : c.fraction, 1e-5);
        polytrn_FreeMaps();
    }
}

TEST_F(TerrainLifeTest, ARestartKeepsMapsAndMeshesButDropsStampsAndTilesAndFlipsTheNoise) {
    OpenWith(true, true);
    StartNew();
    const uint16_t* heights = polytrn_Maps.heights;
    const void* meshes = polytrn_Meshes.levels[0].vertexBuffer;
    polytrn_StampScorch(100 << 16, -(100 << 16), 2);
    ASSERT_EQ(polytrn_Scorches.count, 1);
    TerrainTile& tile = polytrn_TileCache.tiles[0];
    // A nonzero frame marks the tile as used, so the 0 expected after the restart proves that the
    // cache was reset and not merely never touched.
    tile.lastUsedFrame = 5;
    const uint32_t noise = polytrn_NoiseOverlay;
    polytrn_RestartLevel();
    EXPECT_EQ(polytrn_Maps.heights, heights);
    EXPECT_EQ(polytrn_Meshes.levels[0].vertexBuffer, meshes);
    EXPECT_EQ(polytrn_Scorches.count, 0);
    EXPECT_EQ(tile.lastUsedFrame, 0u);
    EXPECT_NE(polytrn_NoiseOverlay, noise);
}

// `faces` gives the cube faces drawn in each of three successive frames. Bit 0x2 of the start-up
// options keeps the cube rendering after the second frame, but cannot replace either missing
// device capability.
TEST_F(TerrainLifeTest, TheEnvironmentCubeRendersInFullTwiceThenOnlyWithAStartUpSwitch) {
    const struct {
        bool hwTnL, cubeMaps;
        uint32_t startUp;
        int32_t faces[3];
    } cases[] = {
        {true, true, 0, {6, 6, 0}},
        {true, true, 0x2, {6, 6, 6}},
        {false, true, 0, {0, 0, 0}},
        {true, false, 0x2, {0, 0, 0}},
    };
    static DCB player{};
    player.pos = FixVec{10 << 16, -(20 << 16), 5 << 16};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hwTnL << c.cubeMaps << c.startUp);
        OpenWith(c.hwTnL, c.cubeMaps);
        gsys_ResetScene(1024);
        gsys_CreateEnvCubes();
        player_LocalObject = &player;
        game_DebugOptions = c.startUp;
        // Despite its name the counter advances by faces: it reads 6 and 12 after the first two
        // frames, then stays at 12 or goes on to 18 with the switch. It must start at 0 for each
        // row.
        polytrn_Life.envCubeFrames = 0;
        int32_t total = 0;
        for (int32_t frame = 0; frame < 3; ++frame) {
            terrainfake_Log.clear();
            polytrn_UpdateEnvCube();
            EXPECT_EQ(terrainfake_Calls("scene_").size(), static_cast<size_t>(c.faces[frame])) << frame;
            total += c.faces[frame];
            EXPECT_EQ(polytrn_Life.envCubeFrames, total);
        }
        // The cube is centred one unit (1 << 16) above the player's position. Rows that draw no
        // face do not set a centre, so they are not checked.
        if (total > 0) {
            EXPECT_EQ(polytrn_Life.cubePosition.x, player.pos.x);
            EXPECT_EQ(polytrn_Life.cubePosition.y, player.pos.y);
            EXPECT_EQ(polytrn_Life.cubePosition.z, player.pos.z + (1 << 16));
        }
        EXPECT_EQ(light_Table.disabled, 0);  // back to the options' byte
        game_DebugOptions = 0;
        gsys_FreeEnvCubes();
        TearDown();
        SetUp();
    }
}

// The boost needs both the optics flag and the eye camera; the last two rows each lack one and
// keep their ambient. In the second row every byte is trunc(0.6484375 x 255) = 165, or 0xA5. The
// top byte comes from the ambient unchanged.
TEST_F(TerrainLifeTest, OpticsInTheEyeViewBoostTheAmbientPerByte) {
    const struct {
        uint32_t ambient, boost;
        uint32_t optics, mode;
        uint32_t want;
    } cases[] = {
        // red trunc(0.3984375 x 0xFF + 0.25 x 0x40) = 117, green 38.375, blue 63.75.
        {0xAA4080FF, 0x00FF1000, DCB_OPTICS, kCameraEye, 0xAA75263F},
        {0x00FFFFFF, 0x00FFFFFF, DCB_OPTICS, kCameraEye, 0x00A5A5A5},
        {0x00404040, 0x00FFFFFF, DCB_OPTICS, kCameraChase, 0x00404040},
        {0x00404040, 0x00FFFFFF, 0, kCameraEye, 0x00404040},
    };
    OpenWith(false, false);
    static DCB player{};
    player_LocalObject = &player;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.ambient << " " << c.boost);
        env_Colours.sun = 0x00806040;
        env_Colours.ambient = c.ambient;
        env_Colours.boost = c.boost;
        player.flags = c.optics;
        camera_Mode = c.mode;
        polytrn_PreRender();
        // The colours must be copied before the next call, which overwrites the same global with
        // the expected set. Since the sun is the same in both, a difference can only come from the
        // ambient.
        const TerrainTileColours got = polytrn_TileColours;
        polytrn_SetLightColours(env_Colours.sun, c.want);
        EXPECT_EQ(std::memcmp(&got, &polytrn_TileColours, sizeof got), 0);
    }
    camera_Mode = kCameraEye;
}

TEST_F(TerrainLifeTest, APointIsVisibleAsSoonAsOneOfItsThreeSegmentsIsClear) {
    OpenWith(true, true);
    ASSERT_EQ(readVariant(kVariant), "");
    {
        InVariant in(kVariant);
        polytrn_LoadMaps(&polytrn_Read.config);
    }
    const int32_t x = 300 << 16, y = -(300 << 16);
    const int32_t ground = polytrn_GetHeightSample(x, y);
    // kOne is 1.0 in the matrix's 2.22 format, while r and u are 8 units and 1 unit in 16.16. A
    // point 10 units down is still 2 under after one raise by r, and 6 above after two. From 20
    // down, two raises leave it 4 under.
    constexpr int32_t kOne = 1 << 22, r = 8 << 16, u = 1 << 16;
    const struct {
        int32_t forwardZ, upZ;  // the matrix rows' z entries (2.22)
        int32_t pointZ;         // above the ground
        int32_t want;
    } cases[] = {
        {0, 0, 2 * u, 1},        // the raised point is clear
        {0, 0, -10 * u, 0},      // all three under the ground
        {-kOne, 0, -10 * u, 1},  // only the second: raised by r again
        {kOne, 0, -10 * u, 1},   // only the third: raised by 2r
        {kOne, 0, -20 * u, 0},   // even the third under
        {0, -kOne, -10 * u, 1},  // the second and third raised by r / 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forwardZ << " " << c.upZ << " " << c.pointZ);
        ViewRecord& v = view_Current;
        // Zeroing the record first leaves the two z entries set below as the only offsets, so all
        // three segments stay in the vertical line over (x, y) and one ground height decides each
        // row.
        v = ViewRecord{};
        v.x = x;
        v.y = y;
        v.z = ground + 100 * u;
        v.worldToCamera[2] = c.forwardZ;
        v.worldToCamera[10] = c.upZ;
        const FixVec point{x, y, ground + c.pointZ};
        EXPECT_EQ(polytrn_IsPointVisible(&point, r), c.want);
    }
    polytrn_FreeMaps();
}

TEST_F(TerrainLifeTest, TheForwardingEntriesAnswerAsTheirTargets) {
    OpenWith(true, true);
    ASSERT_EQ(readVariant(kVariant), "");
    {
        InVariant in(kVariant);
        polytrn_LoadMaps(&polytrn_Read.config);
    }
    const int32_t ground = polytrn_GetHeightSample(300 << 16, -(300 << 16));
    const FixVec high{300 << 16, -(300 << 16), ground + (50 << 16)};
    // From `high` to `deep` the segment drops 100 units over 10 across, so it must cross the
    // ground. `high2` ends at the same place but 50 units up, which gives the clear counterpart.
    const FixVec deep{310 << 16, -(300 << 16), ground - (50 << 16)};
    const FixVec high2{310 << 16, -(300 << 16), ground + (50 << 16)};
    FixVec hit{};
    EXPECT_EQ(polytrn_TestSegmentClear(&high, &high2), 1);
    EXPECT_EQ(polytrn_TestSegmentClear(&high, &deep), 0);
    EXPECT_EQ(polytrn_IntersectSegment(&high, &high2, &hit), 1);
    EXPECT_EQ(polytrn_IntersectSegment(&high, &deep, &hit), 0);
    // The hit point comes from the blocked segment just above, where the return value is 0. It may
    // differ from the interpolated ground by a quarter of a unit.
    EXPECT_NEAR(hit.z, polytrn_GetHeight(hit.x, hit.y), 1 << 14);
    // Starting both at 7 shows that the call really writes its zeros.
    uint32_t first = 7, second = 7;
    polytrn_GetNetInfo(&first, &second);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
    terrainfake_Log.clear();
    // 3 << 15 is 98304, or 1.5 in 16.16, and reaches the sky dome as a float.
    polytrn_SetSkyHeight(3 << 15);
    EXPECT_EQ(terrainfake_Log, (CallList{"sky_DomeSetHeight(1.5)"}));
    polytrn_FreeMaps();
}

}  // namespace

namespace {

// A snapshot of the live graphics objects by kind and of the heap's blocks and bytes. The
// defaulted comparison covers every field, so two snapshots match only if all counts do.
struct LiveCounts {
    uint32_t kinds[kGObjectKinds];
    uint32_t blocks, bytes;
    bool operator==(const LiveCounts&) const = default;
};

LiveCounts liveCounts() {
    LiveCounts c{};
    for (uint32_t kind = 0; kind < kGObjectKinds; ++kind) c.kinds[kind] = GObject::LiveCount(kind);
    // mem_GetStats also reports gaps, but they stay out of the snapshot: heap layout may change
    // between missions without anything being left allocated.
    uint32_t gaps = 0;
    mem_GetStats(&c.blocks, &c.bytes, &gaps);
    return c;
}

// Lists only the kinds with live objects, as kind:count. Two objects of kind 3 with 10 blocks and
// 640 bytes give "3:2 blocks 10 bytes 640".
std::string describe(const LiveCounts& c) {
    std::string out;
    for (uint32_t kind = 0; kind < kGObjectKinds; ++kind)
        if (c.kinds[kind] != 0) out += std::to_string(kind) + ":" + std::to_string(c.kinds[kind]) + " ";
    return out + "blocks " + std::to_string(c.blocks) + " bytes " + std::to_string(c.bytes);
}

}  // namespace

// Two missions, the first with 200 frames under a moving camera, leave the
// heap and the graphics objects as they found them.
TEST_F(TerrainLifeTest, TwoMissionsLeaveNoObjectOrBlockBehind) {
    // With shadows on, the shadow targets and textures are created and released too, so the
    // balance covers that path.
    gamecfg_Config.shadow_quality = 2;
    OpenWith(true, true);
    // The lights' own textures and materials, which the light subsystem
    // keeps from one mission to the next, are counted in the baseline.
    light_ResetAll();
    const LiveCounts before = liveCounts();
    StartNew();
    const LiveCounts loaded = liveCounts();
    // Without these checks a mission that loaded nothing would pass the balance test below.
    EXPECT_GT(loaded.kinds[kGTexture], before.kinds[kGTexture]);
    EXPECT_GT(loaded.kinds[kGMaterial], before.kinds[kGMaterial]);
    EXPECT_GT(loaded.bytes, before.bytes);
    for (int32_t frame = 0; frame < 200; ++frame) {
        ViewRecord& r = view_Current;
        r = ViewRecord{};
        // The camera moves 8 units a frame, from 1024 to 2616 at frame 199, so the drawing has to
        // work over changing ground.
        const float x = 1024.0f + 8.0f * static_cast<float>(frame);
        const TerrainView v = cameraView(x, groundAt(x, 2048.0f) + 20.0f, 2048.0f,
                                         1.8f * static_cast<float>(frame), 15.0f, 800.0f);
        // The record uses the world's axes in 16.16: its x is the camera view's third coordinate,
        // its y the negated first one, and its z the height. At frame 0 that is (2048, -1024, eye
        // height).
        r.x = static_cast<int32_t>(2048.0f * 65536.0f);
        r.y = static_cast<int32_t>(-x * 65536.0f);
        r.z = static_cast<int32_t>(v.eye[1] * 65536.0f);
        r.fov = 90 << 16;
        // The right and bottom edges are inclusive, so this is a 320 by 240 view.
        r.right = 319;
        r.bottom = 239;
        std::memcpy(r.viewMatrix, v.viewMatrix, sizeof r.viewMatrix);
        // Each frame runs in the game's order: step, pre-render, then draw.
        polytrn_FrameTick();
        polytrn_PreRender();
        polytrn_DrawCameraView(0);
    }
    // The foliage's models belong to the model list, which the mission end
    // empties after the terrain's steps.
    const auto endMission = [this] {
        EndMission();
        gpm_FreeTextures();
        gpm_UnloadAll();
    };
    endMission();
    EXPECT_EQ(liveCounts(), before) << describe(liveCounts()) << " after, before " << describe(before);
    // The second mission uses another variant and draws no frames. It is held against the same
    // baseline as the first, so a remnant of either mission would show.
    StartNew(0, 0, "default");
    endMission();
    EXPECT_EQ(liveCounts(), before) << describe(liveCounts()) << " after, before " << describe(before);
}
