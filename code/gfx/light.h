// Dynamic lights: muzzle flashes, explosions, burning wrecks, tracers and
// the lamps of models, as point lights in one fixed table of 4096 slots.
// Each frame the table becomes device point lights 6 and up; for every
// object drawn the lights whose boxes touch the object's box are found and
// sorted by distance, and the nearest are enabled or handed to the shaders.
// Lights may belong to an object and to one part of its model. The light
// textures, the terrain's projected light passes and the glows live here
// too. Everything runs on the main thread; nothing here allocates per frame.
#pragma once

#include <cstdint>

#include "platform/gfx8/gfx8.h"
#include "runtime/math_fixed.h"

struct AnimColor;
struct DCB;
struct GMaterial;
struct GTexture;
struct RenderView;
struct WakeVertex;

// slot index | 0x8000; 0 means none. Handles come from object records that
// saves and peers carry, so every operation ignores a value without bit 15
// or with an index outside the table.
using LightHandle = uint32_t;

constexpr uint32_t kLightHandleBit = 0x8000;
constexpr int32_t kLightSlots = 4096;
constexpr int32_t kLightListSize = 64;
constexpr uint32_t kLightFirstDevice = 6;  // slot i is device light 6 + i
constexpr int32_t kLightSwitches = 4;
constexpr int32_t kLightFadeKind = 2;

enum : uint32_t {
    LIGHT_INUSE = 0x1,
    LIGHT_OFF = 0x2,        // the intensity is below 0.001
    LIGHT_LOWGLOW = 0x100,  // the glow sits half a radius lower
};

// One light; all zero is a free slot.
struct LightSlot {
    uint32_t flags;
    FixVec position;
    FixVec boxMin, boxMax;  // position -/+ radius
    int32_t radius;         // 16.16
    float colour[3];        // red, green, blue, each byte / 256
    float intensity;
    int32_t kind;             // 2: fades over its life
    int32_t life;             // ticks left while above 0; 0 or less: permanent
    int32_t initialLife;
    const AnimColor* animColor;  // the caller's; null: none
    const DCB* owner;            // null: lights everything
    int32_t ownerPart;
};

// A light found for a box, with its squared distance (16.16) to the box's
// centre.
struct LightEntry {
    int32_t slot;
    int64_t distance;
};

// Mission lifetime (light_ResetAll and light_ClearAll): the slots, the
// high-water count, the switches and what the frame's choosing works with.
struct LightTable {
    LightSlot slots[kLightSlots];
    uint32_t count;  // slots handed out since the last reset; scans cover 0..count-1
    int32_t disabled;
    LightHandle list[kLightListSize];
    int32_t listLength;      // every light found
    int32_t selectedLength;  // the nearest of them that were chosen
    LightEntry entries[kLightListSize];
    const DCB* contextOwner;
    int32_t contextId, contextPart;
    uint32_t frame;
    int32_t switches[kLightSwitches];  // 16.16, 65536 on
    float scale[3];                    // the environment's tint, 1.0 each
    float compensation[3];             // the terrain's inverse colour / 128
};
extern LightTable light_Table;

// Process lifetime: the device lights 6 and up this module may have left
// enabled, so that the per-object selection turns off only those.
struct LightDeviceState {
    uint16_t enabled[kLightSlots];  // slot numbers, in the order first enabled
    int32_t enabledCount;
    uint8_t state[kLightSlots];  // 0 not listed, 1 listed and on, 2 listed and off
};
extern LightDeviceState light_Device;

// Process lifetime from the first light_CreateTextures to the layer's end
// (the device layer owns the objects): the light textures, materials and
// the per-pixel shader.
struct LightObjects {
    GTexture* light2d;      // "texlight2d"
    GTexture* corona;       // "texlightcrn"
    GMaterial* projectedA;  // the first light over a tile
    GMaterial* projectedB;  // further lights over it
    GMaterial* glow;
    GMaterial* perPixelA;  // null without pixel shaders and four textures
    GMaterial* perPixelB;
    uint32_t shader;  // the light shader's device handle; 0: none
};
extern LightObjects light_Objects;

// ---- Lifetime of one light ----

// position 16.16, radius 16.16, colour 0x00RRGGBB. 0 when the device cannot
// draw lit transformed geometry, the radius is 0 or less, or every slot is
// in use. A fading light (kind 2) with a life of 0 or less does not fade.
LightHandle light_Create(const FixVec* position, int32_t radius, uint32_t colour, int32_t kind, int32_t life);
void light_Free(LightHandle handle);
void light_SetPosition(LightHandle handle, const FixVec* position);
// Below 0.001 the light is off for every step until raised again.
void light_SetIntensity(LightHandle handle, float intensity);
void light_SetFlags(LightHandle handle, uint32_t set, uint32_t clear);
void light_SetAnimColor(LightHandle handle, const AnimColor* record);
void light_SetOwner(LightHandle handle, const DCB* owner, int32_t ownerPart);
// The slot of a handle, or null for one that names no slot (a free slot is
// still returned).
LightSlot* light_GetSlot(LightHandle handle);

// ---- Per frame and per mission ----

// Frame counter + 1; "LIGHTSWITCH0" to "LIGHTSWITCH3" = the switches.
void light_BeginFrame();
// Once per world frame: lives count down (reaching 0 frees the slot) and
// the terrain compensation is taken from the environment's inverse terrain
// colour (0x00RRGGBB).
void light_Tick(uint32_t inverseTerrainRgb);
// index 0 to 3 only.
void light_SetSwitch(int32_t index, int32_t on);
// 0x00RRGGBB, each byte / 64.
void light_SetColorScale(uint32_t colour);
// Nonzero: no gathering, selecting or glows.
void light_SetDisabled(int32_t flag);
// Front-end starts and mission load: every slot cleared, the count, flags,
// frame and lists zero, the switches on; then the textures.
void light_ResetAll();
// Mission end: device lights 6 to 6 + count - 1 disabled, then as
// light_ResetAll without the textures.
void light_ClearAll();
// Mission end, before the sky's and the terrain's textures are released.
void light_FreeTextures();

// ---- Device lights ----

// slot: an index or a handle. 0, or -1 for a free or off slot.
int32_t light_BuildD3DLight(uint32_t slot, gfx8::Light* out);
// Every built light defined as device light 6 + index; none enabled.
void light_SetAllD3D();
void light_DisableAllD3D();
void light_EnableOne(LightHandle handle);
// Vertex-shader registers 21-23: (render position, 65536 / radius),
// (colour, 1), (1, 0, 15 / range^2, 1). 0, or -1 for no such lit light.
int32_t light_BuildParams(LightHandle handle, float position[4], float colour[4], float attenuation[4]);
// The light's animated colour with "FLICKER" set for its position; false
// when it has none.
bool light_EvalAnimColor(const LightSlot* light, float out[3]);

// ---- Choosing lights for something drawn ----

// The lights touching the box, nearest first (64 at most): the list of all
// of them, *count the first max.
const LightHandle* light_GatherForBox(const FixVec* boxMin, const FixVec* boxMax, int32_t* count, int32_t max);
// The first 63 lights touching the box, nearest first; the nearest four
// enabled, every other dynamic device light disabled.
void light_SelectForObject(const FixVec* boxMin, const FixVec* boxMax);
// Every light of the list disabled.
void light_DisableGathered();
void light_SetContext(const DCB* owner, int32_t id);
void light_SetContextPart(int32_t part);
// Unowned lights match; owned ones only their owner, and then the part
// given as id, or with id 0 the context's part.
int32_t light_MatchesContext(LightHandle handle);
// Per model segment: the matching lights of the list enabled nearest first,
// as many as the device's eight leave beside the lights enabled below 6;
// the rest of the list disabled. 1.
int32_t light_EnableMatching();

// ---- Light textures, terrain passes and glows ----

// Both textures, the three fixed materials and, with pixel shaders and four
// textures, the light shader and the per-pixel pair.
void light_CreateTextures();
void light_CreateDeviceObjects();
void light_ReleaseDeviceObjects();
// The lights' device-loss hook ("lights": the shader released, the
// textures made again).
void light_AddDeviceHooks();
// The light shader's program text, CR LF lines.
const char* light_ShaderText();
// Device lights 6 to 6 + count - 1 disabled, the shader deleted, count 0.
void light_Shutdown();
// The projected pass of one light; first: the first light over the tile.
void light_SetupTerrainPass(LightHandle handle, int32_t first);
// The per-pixel variant with the terrain's normal map on stage 1.
void light_SetupTerrainBumpPass(LightHandle handle, int32_t first, GTexture* normalMap);
// The glows of all lights seen from the view, unlit and in the glow
// material: each full batch of 192 vertices and the last one are handed to
// draw as a triangle list (the world renderer's shared buffer draws them);
// testVisibility: owned lights only while their owner's part is visible.
// Nothing without a view or a draw.
using LightGlowDraw = void (*)(const WakeVertex* vertices, int32_t count);
constexpr int32_t kLightGlowBatch = 192;
void light_DrawCoronas(const RenderView* view, int32_t testVisibility, LightGlowDraw draw);
// The glows' quads handed to draw as light_DrawCoronas hands them, without
// its device states.
void light_BuildCoronas(const RenderView* view, int32_t testVisibility, LightGlowDraw draw);

// Every light word back to its value at program start (the device objects
// are the device layer's, gone with it).
void light_ResetProcess();
