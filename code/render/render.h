// World rendering: what the program shell uses of the optics views, the
// weather and the device objects a mission releases at its end.
#pragma once

#include <cstdint>

#include "gfx/view.h"
#include "render/wake.h"
#include "render/wave.h"
#include "runtime/math_fixed.h"

struct DCB;

// 1 while the local player looks through a scope or binoculars.
int32_t optics_IsActive();
// The option that lets optics work in any view (command 29 flips it).
extern int32_t optics_AnyView;
// The optics views' render targets, and their targets and buffer.
void optics_ReleaseViews();
void optics_ReleaseDeviceObjects();
void optics_CreateDeviceObjects();

// The water surface's objects.
void water_ReleaseSurface();
void water_ReleaseSurfaceTexture();
void water_ReleaseDeviceObjects();
// The water's dynamic vertex buffer made again after a device reset.
void water_CreateDeviceObjects();
// Clears the glass and decal records and makes the scar arena anew; the
// decal buffers.
void scar_Reset();
// Every scar, decal and broken-glass record of the object removed.
void scar_RemoveObject(DCB* object);
void scar_ReleaseDeviceObjects();
void scar_CreateDeviceObjects();
// The shadow vertex and index buffers, released and made again around a
// device reset.
void shadow_ReleaseDeviceObjects();
void shadow_RestoreDeviceObjects();
// The sky dome the world renderer draws (none until the sky is loaded), and
// its vertex and index buffers released, and made again and refilled.
struct SkyDome;
extern SkyDome* sky_Dome;
void sky_DomeReleaseBuffers(SkyDome* dome);
void sky_DomeCreateBuffers(SkyDome* dome);
// Four words of the sky objects' state.
void sky_ResetState();
// The world renderer's device-loss hooks: the sky dome's, the water's and
// the shadows' buffers, the shared buffers, the wakes' and the scars'
// ("sky" to "scar", in that order); and the optics' ("optics").
void render_AddDeviceHooks();
void optics_AddDeviceHooks();

// The per-step weather at the camera's position (16.16 world units), and
// the drop records zeroed at mission end.
void weather_Step(int32_t x, int32_t y, int32_t z);
void weather_ClearDrops();

// The environment: its defaults, and the terrain's two keyword files read
// with the terrain's line handler (-1 when one is missing); the vertex
// colour the model reader takes (0xRRGGBB).
struct TokenList;
using EnvTerrainLineHandler = int32_t (*)(TokenList* tokens, int32_t line);
void env_SetDefaults();
int32_t env_ReadTerrainEnvFiles(const char* terrainBase, const char* environmentBase, EnvTerrainLineHandler handler);
extern uint32_t env_VertexRgb;
// The water surface's height (16.16), written by the level load.
extern int32_t env_WaterLevel;
// The inverse of the terrain colour: per channel min(32640 / channel, 255),
// 128 for a zero channel (0x00RRGGBB); 0x808080 before any environment.
extern uint32_t env_InverseTerrainRgb;
// The flicker ring: 256 values (16.16, 0 to 65535) and the index of the
// newest, advanced by the environment update.
struct EnvFlicker {
    int32_t ring[256];
    uint32_t newest;
};
extern EnvFlicker env_Flicker;

// The view the frame is drawn from (gfx/view.h).
extern RenderView render_View;
// 1 when the object's visibility word of this frame has the bit, or the
// object lies outside the visibility table; else 0.
int32_t render_TestVisibleBit(const DCB* object, int32_t bit);

// Object shadows: on while the setting is 1 or more (higher values change
// only how they are drawn). A caster registered for an object, of type 0
// (an object) or 1 (a person), gives its handle; 0 once 256 are registered.
extern int32_t shadow_Setting;
uint16_t shadow_AddCaster(DCB* object, int32_t type);
// The shadow texture of a name, loaded on first use through the
// texture-by-name cache, or null.
struct GTexture;
GTexture* shadow_LoadTexture(const char* name);
// The caster's projection follows its object (each step while shadows are
// on).
void shadow_UpdateCaster(DCB* object);
// The object's shadow caster record freed.
void shadow_RemoveCaster(DCB* object);
// The simulation pass's per-step work of the disturbance volumes (the
// wakes' is wake_StepAll).
void disturb_StepAll();
// How far the object's destruction sequence has run: 0.0 at its start, 1.0
// at its end.
float render_DestroyProgress(const DCB* object);
// The draw frame's world: every visible object, particle and decal of the
// current view; a full-screen tint of the colour (blend 0 multiplies, 2
// adds by the colour's alpha).
void render_DrawWorld();
// One object drawn into the current view, with its team's look (the
// player's body under the first-person weapon).
void render_DrawObject(DCB* object, int32_t team);
void render_DrawScreenTint(uint32_t colour, int32_t blend);
// The night-vision view in place of the world, through the optics the
// player looks through (none: the plain night view).
void optics_DrawNightView(int32_t scoped, int32_t sighted, int32_t binocular);
// The draw frame's other optics passes: the scope's own pass started; the
// view prepared for binoculars, scope, sight or the plain night view (told
// whether the night mode changed since the last frame); 1 when the scope
// pass may render the view; the scope and binocular overlays.
void optics_StartScopePass();
void optics_PrepareView(int32_t binocular, int32_t scoped, int32_t sighted, int32_t nightChanged);
int32_t optics_ScopeRenders();
void optics_DrawScopeOverlay();
void optics_DrawBinocularOverlay();
// The frame's environment and marks: the pending sky and environment
// changes applied before it; the decal kinds marked for drawing; the object
// labels and the screen tint; the sun glare; the sun of an environment cube
// face.
void sky_ApplyEnvChanges();
void render_MarkDecals();
void render_DrawLabelsAndTint();
void render_DrawSunGlare();
void sky_DrawSun();

// The environment's current view distance (the terrain's far distance),
// 16.16 world units.
extern int32_t env_ViewDistance;
// The colour the frame's target is cleared to (0x00RRGGBB).
extern uint32_t env_ClearColour;
// The frame's sun and ambient device lights from the environment's colours.
void render_SetupLights();
// The sky dome in the sky fog colour, the world fog colour after it.
void sky_DrawDome();
// The registered casters' shadows onto the terrain of the current view.
void shadow_RenderCasters();
// The water drawing of a pass, when the terrain found water in view.
void water_DrawPass(int32_t pass);

// What the terrain's life cycle and frame hooks call of the environment,
// the sky dome, the terrain-projected shadows and the water: the shadows'
// frame, twelve targets, device objects and textures; the pass (its frame
// bookkeeping always advances, it renders only when render is nonzero).
void shadow_ResetFrame();
void shadow_CreateTargets();
void shadow_ReleaseTargets();
void shadow_CreateDeviceObjects();
void shadow_CreateTextures();
void shadow_RenderPass(int32_t render);
// The dome's height (world units) and textures.
void sky_DomeSetHeight(SkyDome* dome, float height);
void sky_DomeLoadTextures(SkyDome* dome);
void sky_DomeFreeTextures(SkyDome* dome);
// One step of the environment's colour and fog blending.
void sky_StepEnvironment();
// The time of day chosen, and the current values set to their targets.
void env_SelectTimeOfDay();
void env_ResetBlend();
// The water's reflection rendered for the current camera pose.
void water_RenderReflection();
// The environment's colours (0x00RRGGBB): the terrain's, the current sun
// and ambient and the optics boost; its largest view distance and the sky
// height (16.16 world units).
struct EnvColours {
    uint32_t terrainRgb, sun, ambient, boost;
    int32_t maxViewDistance, skyHeight;
};
extern EnvColours env_Colours;

// Every rendering word back to its value at program start.
void render_Reset();

// The mission load's calls of the world rendering: the sun placed (two
// mission values, or a random one from random stream 1), the weather and
// the two environment values from the mission header, the sky models, the
// disturbance volumes, the scene traversal, the optics target sizes and the
// decal arena; the water surface's noise, the water's shaders and textures,
// the scorch textures, and the optics' shaders, materials and binocular
// mask ("Binoculr.tga").
void weather_SetSun(int32_t a, int32_t b);
void weather_SetRandomSun();
void weather_SetValue(uint32_t value);
void env_SetHeaderValues(int32_t first, int32_t second);
void sky_LoadModels();
void disturb_Reset();
void scene_ResetTraversal();
void optics_ChooseTargetSizes();
void scar_SetupArena();
void water_MakeNoise();
void water_LoadResources();
void scar_LoadTextures();
void optics_LoadResources();
