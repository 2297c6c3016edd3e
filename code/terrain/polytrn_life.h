// The terrain as the hub of the mission: the mission start and end, the game
// step and the drawn frame reach the terrain, the sky dome, the dynamic
// lights, the terrain-projected shadows, the environment and the mission
// script through these entries, each calling its pieces in a fixed order;
// and the small forwarding entries through which other subsystems reach the
// terrain's queries and stamps.
//
// Mission start: polytrn_ReadTerrainFile and polytrn_LoadLevel for a new
// terrain, or polytrn_RestartLevel when the loaded one stays; later
// polytrn_CreateRenderTargets, polytrn_CreateDeviceBuffers,
// polytrn_CreateResources (0) to (4) and polytrn_StartLevelScene. Mission
// end: polytrn_FreeTextures, polytrn_ReleaseDeviceBuffers,
// polytrn_ReleaseRenderTargets, polytrn_EndLevel. With shadow_quality 0 no
// shadow target, texture or buffer is made or released.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

// The environment cube is rendered in full while fewer faces than this have
// been rendered since the load or the device restore.
constexpr int32_t kTerrainEnvCubeWarmFaces = 7;
constexpr int32_t kTerrainEnvCubeFaces = 6;

// Mission lifetime (polytrn_LoadLevel sets them; the device restore clears
// envCubeFrames so that the cube is rendered again).
struct TerrainLife {
    int32_t vehicleLights;  // vehicles switch their lights on while nonzero
    int32_t envCubeFrames;  // cube faces rendered since the load or the device restore
    FixVec cubePosition;    // where the cube was last rendered from (16.16 world)
};
extern TerrainLife polytrn_Life;
void polytrn_ResetLife();

// The mission start builds waterWord from its header: bit 31 set asks for
// the water level in its other bits; lightsFlag nonzero turns the vehicle
// lights on.
void polytrn_LoadLevel(int32_t waterWord, int32_t lightsFlag);
void polytrn_RestartLevel();
void polytrn_CreateRenderTargets();
void polytrn_CreateDeviceBuffers();
// Steps 0 to 4 in order, each after a loading-screen step; others do nothing.
void polytrn_CreateResources(int32_t step);
void polytrn_StartLevelScene();

// Mission end, in this order. Each on its own, so that the terrain's fake
// can stand in for it.
void polytrn_FreeTextures();
void polytrn_ReleaseDeviceBuffers();
void polytrn_ReleaseRenderTargets();
void polytrn_EndLevel();

// Every game step.
void polytrn_FrameTick();
// Every drawn game frame, before the world: the lights' switch, the shadow
// pass, the water reflection when water is in view, the environment cube
// and the light colours (ambient boosted in the eye view through optics).
void polytrn_PreRender();
// Every cinematic frame: the shadow pass alone, and the environment cube.
void polytrn_RenderShadowPass();
// Nothing without hardware transform and cube maps; else six faces while
// the cube is new (or every frame with a start-up switch), none after.
void polytrn_UpdateEnvCube();

// Forwarding entries.
void polytrn_SetSkyHeight(int32_t height);
void polytrn_StampScorch(int32_t x, int32_t y, int32_t blastClass);
void polytrn_StampScorchRadius(int32_t x, int32_t y, int32_t blastClass, int32_t radius);
void polytrn_InvalidateTilesInRect(const FixVec* min, const FixVec* max);
// 1 when the segment stays above the ground.
int32_t polytrn_TestSegmentClear(const FixVec* start, const FixVec* end);
// 0 on a hit (the refined hit point in hit, when given), 1 when clear.
// Before a terrain is loaded these and polytrn_IsPointVisible take the
// ground as flat at 0, whatever the segment's length.
int32_t polytrn_IntersectSegment(const FixVec* start, const FixVec* end, FixVec* hit);
// 1 as soon as one of three segments from the view's eye (to the point
// raised by radius, then moved down half a radius along the camera's up
// axis and a radius back, then a radius forward) stays above the ground.
int32_t polytrn_IsPointVisible(const FixVec* point, int32_t radius);
// The join message's two terrain words: both 0.
void polytrn_GetNetInfo(uint32_t* first, uint32_t* second);
void polytrn_AddWake(int32_t x, int32_t y, int32_t ignored, float strength);
