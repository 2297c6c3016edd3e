// The mission start's terrain entries: the level load or restart, then the
// render targets, device buffers, resources and scene, each calling the
// terrain's pieces and its neighbours' in their fixed order.
#include "frontend/frontend.h"
#include "gfx/glib2/ghw.h"
#include "gfx/light.h"
#include "mission/mission.h"
#include "render/render.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_map.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_tiletex.h"


namespace {

// Brings the terrain and its neighbours up for a mission: settings and maps first, then render
// targets, device buffers, staged resources and finally the scene. polytrn_LoadLevel has to come
// before polytrn_CreateDeviceBuffers, which passes on the loaded heights. Results are left in
// shared state, chiefly polytrn_Life, env_Colours and env_WaterLevel.
constexpr uint32_t kLightColourChannels = 0xC0C0C0;
constexpr int32_t kViewDistanceHwTnL = 1024 << 16;
constexpr int32_t kViewDistanceSoftware = 768 << 16;
constexpr uint32_t kWaterWordSet = 0x80000000u;
constexpr int32_t kFoliageMapSide = 1024;
constexpr int32_t kFoliageCellSize = 32;

// The setting is read afresh at each call, and the mission end tests it again before releasing. It
// must stay on the same side of 0 in between, or shadow objects are made and not released.
int32_t polytrn_ShadowsOn() { return gamecfg_Config.shadow_quality > 0; }

float polytrn_SkyHeightUnits(int32_t height) { return static_cast<float>(height) / 65536.0f; }

}  // namespace

void polytrn_LoadLevel(int32_t waterWord, int32_t lightsFlag) {
    const GameConfig& config = gamecfg_Config;
    // Foliage switched off wins over the terrain detail; otherwise detail 2 and up selects mode 2.
    const int32_t foliageMode = config.foliage == 0 ? 0 : config.terrain_detail >= 2 ? 2 : 1;
    polytrn_SetDetailLevel(static_cast<float>(config.terrain_detail + 1) * 0.33f, config.terrain_detail >= 2,
                           config.shadow_quality, foliageMode);
    polytrn_SetTerrainColor(env_Colours.terrainRgb);
    // Any channel darker than 0xC0 turns the vehicles' lights on.
    polytrn_Life.vehicleLights = lightsFlag;
    // The mask keeps each channel's top two bits, so the result equals the mask only when all
    // three are at least 0xC0. 0xFFBFFF becomes 0xC080C0 and switches the lights on, whatever
    // lightsFlag said.
    if ((env_Colours.terrainRgb & kLightColourChannels) < kLightColourChannels)
        polytrn_Life.vehicleLights = 1;
    CapsSummary caps{};
    Ghw::GetCaps(&caps);
    env_Colours.maxViewDistance = caps.hwTnL != 0 ? kViewDistanceHwTnL : kViewDistanceSoftware;
    const uint32_t word = static_cast<uint32_t>(waterWord);
    // 0x80050000 sets the level to 0x50000; with bit 31 clear the previous level stands.
    if ((word & kWaterWordSet) != 0) env_WaterLevel = static_cast<int32_t>(word & ~kWaterWordSet);
    if (polytrn_ShadowsOn()) shadow_ResetFrame();
    loading_Tick();
    // The tile-information names take their "TIL" extension as the maps
    // take the record (polytrn_TakeConfig).
    polytrn_SetFoliageSpecs(polytrn_Read.foliage);
    loading_Tick();
    polytrn_LoadMaps(&polytrn_Read.config);
    loading_Tick();
    // A zero count makes the cube count as new, so it is rendered in full again.
    polytrn_Life.envCubeFrames = 0;
}

// Clears what the last run left behind; the maps and polytrn_Life are not touched here.
void polytrn_RestartLevel() {
    polytrn_ClearScorches();
    if (polytrn_ShadowsOn()) shadow_ResetFrame();
    light_ClearAll();
}

void polytrn_CreateRenderTargets() {
    polytrn_CreateTileTargets();
    if (polytrn_ShadowsOn()) shadow_CreateTargets();
}

void polytrn_CreateDeviceBuffers() {
    polytrn_CreateLevelMeshes(polytrn_Quality.detail);
    polytrn_InitFoliage(kFoliageMapSide, kFoliageCellSize, polytrn_Maps.heights);
    if (polytrn_ShadowsOn()) shadow_CreateDeviceObjects();
    sky_DomeCreateBuffers(sky_Dome);
    sky_DomeSetHeight(sky_Dome, polytrn_SkyHeightUnits(env_Colours.skyHeight));
}

void polytrn_CreateResources(int32_t step) {
    switch (step) {
        case 0:
            polytrn_CreateTextures();
            break;
        case 1:
            if (polytrn_ShadowsOn()) shadow_CreateTextures();
            break;
        case 2:
            sky_DomeLoadTextures(sky_Dome);
            break;
        case 3:
            light_ResetAll();
            break;
        case 4:
            polytrn_LoadMapIcon();
            break;
        default:
            break;
    }
}

void polytrn_StartLevelScene() {
    env_SelectTimeOfDay();
    wac_Load();
    env_ResetBlend();
    // Read last, so any change the calls above make to env_Colours is included.
    polytrn_SetLightColours(env_Colours.sun, env_Colours.ambient);
}

void polytrn_SetSkyHeight(int32_t height) { sky_DomeSetHeight(sky_Dome, polytrn_SkyHeightUnits(height)); }
