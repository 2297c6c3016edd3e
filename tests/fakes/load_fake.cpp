// The entry points of the mission load's unbuilt neighbours (the session,
// HUD, AI, world rendering, FARP, power-ups, cinematics, saved games and
// scripts, and the particles', water's, decals', optics' and insertion
// slots' calls not yet made) as the load's tests watch them.
#include "fakes/load_fake.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "combat/combat.h"
#include "frontend/frontend.h"
#include "hud/hud.h"
#include "particles/particles.h"
#include "render/render.h"
#include "session/session.h"
#include "world/world.h"

LoadFake load_Fake;

// Assigning a fresh LoadFake empties the call list, removes the observer and restores the default
// answers, including powerupDefs at 1.
void load_ResetFake() { load_Fake = LoadFake{}; }

namespace {

// The attribute has the compiler check the arguments against the format: the format is parameter 1
// and its values start at parameter 2.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats one call into text, appends it to load_Fake.calls, then tells the observer. Text beyond
// 95 characters is cut, which matters for calls that carry a file name.
void record(const char* format, ...) {
    char call[96];
    va_list args;
    va_start(args, format);
    std::vsnprintf(call, sizeof call, format, args);
    va_end(args);
    load_Fake.calls.emplace_back(call);
    // The call is already in the list when the observer runs, so calls.size() includes it. The
    // observer receives a reference into the vector, good only until the list grows; it must copy
    // the string to keep it.
    if (load_Fake.observer != nullptr) load_Fake.observer(load_Fake.calls.back());
}

}  // namespace

// A call without arguments is stored as its bare name, with no parentheses, so a test compares
// against exactly "client_FreeLists".
void client_FreeLists() { record("client_FreeLists"); }
void server_ResetMissionLists() { record("server_ResetMissionLists"); }
// The argument becomes part of the text: running = 1 is stored as "server_SetMissionRunning(1)".
void server_SetMissionRunning(int32_t running) { record("server_SetMissionRunning(%i)", running); }
void client_FlushSends() { record("client_FlushSends"); }
void score_ResetRecord() { record("score_ResetRecord"); }
void client_SizeHostPlayerList() { record("client_SizeHostPlayerList"); }
void server_ClearCachePlayerWeapons() { record("server_ClearCachePlayerWeapons"); }
// The answer is read after recording, so an observer that sets stage3 during this call changes
// what this same call returns.
int32_t client_EnterStage3() {
    record("client_EnterStage3");
    return load_Fake.stage3;
}
// Answers from its own field, so a test can let stage 3 succeed and hold stage 5 back, or the
// reverse.
int32_t client_EnterStage5() {
    record("client_EnterStage5");
    return load_Fake.stage5;
}
void client_SendMissionLoadout() { record("client_SendMissionLoadout"); }
void client_ResetOverlayState() { record("client_ResetOverlayState"); }
void server_ClearHostCounters() { record("server_ClearHostCounters"); }
void client_SendMissionCheck() { record("client_SendMissionCheck"); }
void server_StartMission() { record("server_StartMission"); }
void client_ClearPendingRecord() { record("client_ClearPendingRecord"); }
void server_CacheAllPlayerWeapons() { record("server_CacheAllPlayerWeapons"); }
void server_CountMissionUnits() { record("server_CountMissionUnits"); }
void server_BuildSpawnLists() { record("server_BuildSpawnLists"); }
void client_RequestLoadGame() { record("client_RequestLoadGame"); }

void hud_SetFriendlyTagMode(int32_t mode) { record("hud_SetFriendlyTagMode(%i)", mode); }
void hud_LoadDefs() { record("hud_LoadDefs"); }
void hud_CreateTargets() { record("hud_CreateTargets"); }
void hud_LoadResources() { record("hud_LoadResources"); }
void hud_FindMfdNodes() { record("hud_FindMfdNodes"); }
void cmap_Reset() { record("cmap_Reset"); }
void overlay_MakeMissionTitle() { record("overlay_MakeMissionTitle"); }

void ainode_Reset() { record("ainode_Reset"); }
void ainode_LoadForMission() { record("ainode_LoadForMission"); }
void ainode_InitPathSearch() { record("ainode_InitPathSearch"); }
void ai_ResetData() { record("ai_ResetData"); }
void wingman_Load() { record("wingman_Load"); }

void plrsave_BuildMpDescription() { record("plrsave_BuildMpDescription"); }

// Values are joined by a comma with no space: 3 and -2 give "weather_SetSun(3,-2)".
void weather_SetSun(int32_t a, int32_t b) { record("weather_SetSun(%i,%i)", a, b); }
void weather_SetRandomSun() { record("weather_SetRandomSun"); }
// Printed unsigned, so a value with every bit set reads 4294967295 and not -1.
void weather_SetValue(uint32_t value) { record("weather_SetValue(%u)", value); }
void env_SetHeaderValues(int32_t first, int32_t second) { record("env_SetHeaderValues(%i,%i)", first, second); }
void sky_LoadModels() { record("sky_LoadModels"); }
void disturb_Reset() { record("disturb_Reset"); }
void scene_ResetTraversal() { record("scene_ResetTraversal"); }
void optics_ChooseTargetSizes() { record("optics_ChooseTargetSizes"); }
void scar_SetupArena() { record("scar_SetupArena"); }
void water_MakeNoise() { record("water_MakeNoise"); }
void water_LoadResources() { record("water_LoadResources"); }
void scar_LoadTextures() { record("scar_LoadTextures"); }
void optics_LoadResources() { record("optics_LoadResources"); }

void particle_LoadStockEffects() { record("particle_LoadStockEffects"); }
void rescue_ClearSlots() { record("rescue_ClearSlots"); }

void farp_SetupItems() { record("farp_SetupItems"); }
void farp_LoadLayout() { record("farp_LoadLayout"); }
void farp_LoadIcons() { record("farp_LoadIcons"); }
void burn_Reset() { record("burn_Reset"); }
// Answers 1 after a reset, unlike the join stages and the saved game, which answer 0 until a test
// sets them.
int32_t powerup_LoadDefs() {
    record("powerup_LoadDefs");
    return load_Fake.powerupDefs;
}
void powerup_BindObjects() { record("powerup_BindObjects"); }

void cine_CreateRenderTarget(int32_t width, int32_t height) { record("cine_CreateRenderTarget(%i,%i)", width, height); }
void cine_LoadMissionCin() { record("cine_LoadMissionCin"); }
void cine_ResetClock() { record("cine_ResetClock"); }
void cine_Skip() { record("cine_Skip"); }
// Stands in for reading a saved game without touching a file: the name is only recorded, and the
// outcome and header come from load_Fake.
int32_t save_ReadTaggedFile(const char* fileName, uint8_t* header) {
    record("save_ReadTaggedFile(%s)", fileName);
    // The caller's header is written only when the answer is nonzero; on 0 it keeps what it held.
    // The buffer must have room for kSaveHeaderSize bytes.
    if (load_Fake.saveRead) std::memcpy(header, load_Fake.saveHeader, kSaveHeaderSize);
    return load_Fake.saveRead;
}
void save_ShowLoadFailure() { record("save_ShowLoadFailure"); }
void mission_RunStartEvents() { record("mission_RunStartEvents"); }
