// The terrain's neighbours recording their calls (terrain_neighbours_fake.h).
#include "fakes/terrain_neighbours_fake.h"

#include <cstdio>
#include <cstring>

#include "gfx/light.h"
#include "mission/mission.h"
#include "render/render.h"

// Collects the calls that the terrain makes to its neighbours as plain strings, in the order they
// happen. Each stub passes its name, with an argument in two cases, to record(), and a test reads
// the result directly or through terrainfake_Calls. Nothing here empties the log, so a test that
// wants a fresh start clears it itself.
std::vector<std::string> terrainfake_Log;

// Compares only the leading characters: "shadow_Create" picks out the targets, device objects and
// textures calls, and the default "" matches every entry. The result is a copy, so it survives a
// later clearing of the log.
std::vector<std::string> terrainfake_Calls(const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& call : terrainfake_Log)
        if (call.compare(0, std::strlen(prefix), prefix) == 0) out.push_back(call);
    return out;
}

namespace {
void record(const char* call) { terrainfake_Log.emplace_back(call); }
}  // namespace

void shadow_ResetFrame() { record("shadow_ResetFrame"); }
void shadow_CreateTargets() { record("shadow_CreateTargets"); }
void shadow_ReleaseTargets() { record("shadow_ReleaseTargets"); }
void shadow_CreateDeviceObjects() { record("shadow_CreateDeviceObjects"); }
void shadow_CreateTextures() { record("shadow_CreateTextures"); }
// Any value other than zero is logged as 1.
void shadow_RenderPass(int32_t render) { record(render ? "shadow_RenderPass(1)" : "shadow_RenderPass(0)"); }
void sky_DomeSetHeight(SkyDome*, float height) {
    char call[64];
    // %g drops trailing zeros, so a height of 100.0 is logged as sky_DomeSetHeight(100) and 12.5
    // as sky_DomeSetHeight(12.5).
    std::snprintf(call, sizeof call, "sky_DomeSetHeight(%g)", static_cast<double>(height));
    record(call);
}
void sky_DomeLoadTextures(SkyDome*) { record("sky_DomeLoadTextures"); }
void sky_DomeFreeTextures(SkyDome*) { record("sky_DomeFreeTextures"); }
void sky_StepEnvironment() { record("sky_StepEnvironment"); }
void env_SelectTimeOfDay() { record("env_SelectTimeOfDay"); }
void env_ResetBlend() { record("env_ResetBlend"); }
void water_RenderReflection() { record("water_RenderReflection"); }
void wac_Load() { record("wac_Load"); }
void wac_Tick() { record("wac_Tick"); }
void wac_Unload() { record("wac_Unload"); }
void scene_DrawEnvCubeFace(const gfx8::Matrix*, uint32_t) { record("scene_DrawEnvCubeFace"); }
void light_FreeTextures() { record("light_FreeTextures"); }
void loading_Tick() { record("loading_Tick"); }
