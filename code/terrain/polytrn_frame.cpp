// The terrain's hooks of the drawn frame: the shadow pass, the water
// reflection, the environment cube and the light colours; the forwarding
// entries other subsystems reach the terrain's queries and stamps through.
#include "combat/combat.h"
#include "frontend/frontend.h"
#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "mission/mission.h"
#include "render/render.h"
#include "runtime/game/gameloop.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_surface.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"
#include "world/camera.h"
#include "world/dcb.h"
#include "world/view.h"

namespace {

// The optics boost per byte: trunc(0.3984375 x boost + 0.25 x ambient), in
// 256ths; at most 165, so no byte carries into the next.
constexpr int32_t kBoostShare = 102;
constexpr int32_t kAmbientShare = 64;
constexpr int32_t kEnvCubeRaise = 1 << 16;

// Alpha comes from the ambient colour. An ambient byte of 64 with a boost of 255 gives (26010 +
// 4096) >> 8 = 117; with no boost it drops to 16.
uint32_t polytrn_BoostAmbient(uint32_t ambient, uint32_t boost) {
    uint32_t out = ambient & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (ambient >> shift) & 0xFF, b = (boost >> shift) & 0xFF;
        out |= ((kBoostShare * b + kAmbientShare * a) >> 8) << shift;
    }
    return out;
}

// A 2.22 matrix entry times a 16.16 length: a 16.16 offset.
int32_t polytrn_ScaleAxis(int32_t entry, int32_t length) {
    // The product is taken in 64 bits, as it can outgrow 32 before the shift. An entry of 1 << 22
    // stands for 1.0 and returns the length unchanged.
    return static_cast<int32_t>((static_cast<int64_t>(entry) * length) >> 22);
}

int32_t polytrn_SegmentClear(const FixVec& from, const FixVec& to) {
    return polytrn_TestGroundSegment(&from, &to) != 0;
}

}  // namespace

void polytrn_RenderShadowPass() {
    CameraState& camera = camera_State;
    const DcbRef target = camera.target;
    // The camera has no target while the shadow pass runs. The saved one must be put back
    // afterwards, so no return may come in between.
    camera.target = DcbRef{};
    shadow_RenderPass(gamecfg_Config.shadow_quality != 0);
    camera.target = target;
}

void polytrn_UpdateEnvCube() {
    CapsSummary caps{};
    Ghw::GetCaps(&caps);
    if (caps.hwTnL == 0 || caps.cubeMaps == 0) return;
    TerrainLife& life = polytrn_Life;
    // A call draws either all faces or none. The counter adds up faces, and once it reaches the
    // warm-up number drawing stops unless debug options are on.
    const int32_t faces =
        game_DebugOptions != 0 || life.envCubeFrames < kTerrainEnvCubeWarmFaces ? kTerrainEnvCubeFaces : 0;
    for (int32_t face = 0; face < faces; ++face) {
        // Without a local player the cube keeps its last position.
        if (player_LocalObject != nullptr) {
            life.cubePosition = player_LocalObject->pos;
            life.cubePosition.z += kEnvCubeRaise;
        }
        const FixVec& p = life.cubePosition;
        light_SetDisabled(1);
        // World axes are reordered for the renderer: -y, z, x, each taken from 16.16 to float.
        gsys_RenderEnvCubeFace(static_cast<float>(-p.y) / 65536.0f, static_cast<float>(p.z) / 65536.0f,
                               static_cast<float>(p.x) / 65536.0f, &scene_DrawEnvCubeFace);
        // Restores the game's own setting, not whatever state was in force before the face.
        light_SetDisabled(game_DynamicLightsOff);
    }
    life.envCubeFrames += faces;
}

void polytrn_PreRender() {
    light_SetDisabled(game_DynamicLightsOff);
    polytrn_RenderShadowPass();
    // Runs just ahead of the test of waterVisible, so that the reflection pass goes by this
    // frame's answer.
    polytrn_UpdateWaterVisibility();
    if (polytrn_View.waterVisible != 0) water_RenderReflection();
    polytrn_UpdateEnvCube();
    // A local copy is boosted, so the effect does not build up in env_Colours from frame to frame.
    uint32_t ambient = env_Colours.ambient;
    const DCB* player = player_LocalObject;
    if (player != nullptr && (player->flags & DCB_OPTICS) != 0 && camera_Mode == kCameraEye)
        ambient = polytrn_BoostAmbient(ambient, env_Colours.boost);
    polytrn_SetLightColours(env_Colours.sun, ambient);
}

void polytrn_StampScorch(int32_t x, int32_t y, int32_t blastClass) {
    polytrn_ScorchByClass(x, y, blastClass);
}

void polytrn_StampScorchRadius(int32_t x, int32_t y, int32_t blastClass, int32_t radius) {
    polytrn_ScorchByClassRadius(x, y, blastClass, radius);
}

void polytrn_InvalidateTilesInRect(const FixVec* min, const FixVec* max) {
    polytrn_InvalidateTiles(min, max);
}

int32_t polytrn_TestSegmentClear(const FixVec* start, const FixVec* end) {
    return polytrn_TestGroundSegmentExact(start, end);
}

int32_t polytrn_IntersectSegment(const FixVec* start, const FixVec* end, FixVec* hit) {
    return polytrn_IntersectGround(start, end, hit);
}

// Tries up to three points around the target and returns 1 at the first with a clear line from the
// eye, so a partly hidden object still counts as visible. The first point lies radius above the
// target; the other two lie half a radius lower along the matrix's third row and a full radius to
// either side along its first.
int32_t polytrn_IsPointVisible(const FixVec* point, int32_t radius) {
    const ViewRecord& v = view_Current;
    const FixVec eye{v.x, v.y, v.z};
    const int32_t* m = v.worldToCamera;
    const int32_t half = radius / 2;
    const FixVec forward{polytrn_ScaleAxis(m[0], radius), polytrn_ScaleAxis(m[1], radius),
                         polytrn_ScaleAxis(m[2], radius)};
    const FixVec up{polytrn_ScaleAxis(m[8], half), polytrn_ScaleAxis(m[9], half),
                    polytrn_ScaleAxis(m[10], half)};
    FixVec t{point->x, point->y, point->z + radius};
    if (polytrn_SegmentClear(eye, t)) return 1;
    t = FixVec{t.x - up.x - forward.x, t.y - up.y - forward.y, t.z - up.z - forward.z};
    if (polytrn_SegmentClear(eye, t)) return 1;
    // Starts from the second point, so twice the offset crosses over to the opposite side of the
    // first.
    t = FixVec{t.x + 2 * forward.x, t.y + 2 * forward.y, t.z + 2 * forward.z};
    return polytrn_SegmentClear(eye, t);
}

void polytrn_GetNetInfo(uint32_t* first, uint32_t* second) {
    *first = 0;
    *second = 0;
}

void polytrn_AddWake(int32_t x, int32_t y, int32_t, float strength) { wake_Add(x, y, strength); }
