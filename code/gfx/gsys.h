// gsys, the game's render layer over the device layer: the render-state
// stack that tells model drawing which parts of each material to apply, the
// scene reset and the frame's draw counters, the camera, viewport, fog and
// texture projections, the four scene lights and the sun, and the
// generated textures, shared materials and environment cubes. Everything
// runs on the main thread; nothing here allocates per frame.
#pragma once

#include <cstdint>
#include <cstring>

#include "gfx/glib2/genvcube.h"
#include "gfx/glib2/ghw.h"
#include "runtime/math_fixed.h"
#include "runtime/math_render.h"

struct GTexture;
struct GMaterial;

// ---- The render-state stack and the scene ----

// What model drawing applies of each material, on top of the stack. The
// fields keep their order; overrideMaterial is a pointer, so the record is
// wider than its 29 values.
struct RenderStateRecord {
    int32_t animateFrames;         // nonzero: flip-book materials show their selector's frame
    int32_t applyOwnMaterial;      // nonzero: the material's own GMaterial
    int32_t applyAltMaterial;      // nonzero (own off): its alternate GMaterial
    GMaterial* overrideMaterial;   // non-null (own and alternate off): this one instead
    int32_t alphaTest;             // nonzero: the material's alpha reference is set
    int32_t texCoordSetups;        // nonzero: its stage 0 and 1 coordinate setups
    int32_t lightingMaterial;      // nonzero: the device material from its colours
    uint32_t excludeFlags;         // a material with any of these flags is skipped
    uint32_t requireFlags;         // a material lacking any of these is skipped
    int32_t plainShader;           // nonzero: every part with its binding's base shader
    int32_t drawImmediately;       // nonzero: translucent parts drawn at once, not deferred
    int32_t clipPass;              // nonzero: drawn with a clip material and clipMatrix
    float clipMatrix[16];          // row vectors, as RenderMatrix
    uint32_t shaderOverride;       // nonzero: replaces a material's own vertex shader
};

constexpr int32_t kRenderStateDepth = 256;

// Process lifetime: the stack. top is the current record; a push refused at
// the last record is counted in refused, and pops take those back first.
struct GsysStack {
    RenderStateRecord records[kRenderStateDepth];
    RenderStateRecord* top;
    int32_t refused;
    int32_t fullLogged;        // the refusal is logged once
    RenderStateRecord scratch; // what a refused push hands its caller to write into
};
extern GsysStack gsys_Stack;

// The four counters the model draws raise.
struct DrawStats {
    uint32_t triangles, vertices, listCalls, stripCalls;
};

constexpr int32_t kFrameSelectors = 16;
constexpr int32_t kSceneConstants = 44;
// Floats of the scene constant block.
constexpr int32_t kSceneViewProj = 0;   // 16: transposed view x projection
constexpr int32_t kSceneSky = 16;       // 3
constexpr int32_t kSceneGround = 20;    // 3
constexpr int32_t kSceneAmbient = 24;   // 3
constexpr int32_t kSceneSun = 32;       // 3
constexpr int32_t kSceneDrawAlpha = 39; // 1

// The capability mask's bits: each clears one flag of gsys_Scene.caps.
constexpr uint32_t kGsysMaskTnL = 0x1, kGsysMaskVertexShaders = 0x2, kGsysMaskPixelShaders = 0x4,
                   kGsysMaskBlending = 0x8;

// Called by the segmented model path after its reflective pass.
using GsysDrawCallback = void (*)(uint32_t a, uint32_t b);

// Process lifetime: the scene's values, the frame's counters and what the
// model draws borrow; gsys_ResetScene puts the scene part back.
struct GsysScene {
    float farClip = 1000.0f;
    float nearClip = 0.2f;
    CapsSummary caps;  // the device's, with the capability mask applied
    uint32_t capsMask;
    float constants[kSceneConstants];
    int32_t frameSelectors[kFrameSelectors];  // written by game code before a model draw
    DrawStats stats, previous, saved;  // this frame's, the last frame's, the saved copy
    int32_t wantedFlags, appliedFlags; // state flags; -1 applied: unknown, send again
    GTexture* faceColor;               // texture kind 4 of the model draws
    GTexture* faceNormal;              // texture kind 5
    GsysDrawCallback callback;
    uint32_t callbackA, callbackB;
    uint32_t cullWinding;              // the last gsys_SetCullWinding; the mirror pass flips it
};
extern GsysScene gsys_Scene;

// Pushes a copy of the current record and returns the new top for the
// caller to change. At the last record the push is refused (logged once):
// the top stays, the matching pop is absorbed, and the caller writes into a
// scratch copy that nothing draws with. Passes push per object, so a push
// and a pop are inline: a copy and a pointer step, the ends out of line.
RenderStateRecord* gsys_RefusePush();
inline RenderStateRecord* gsys_PushState() {
    GsysStack& s = gsys_Stack;
    if (s.top == &s.records[kRenderStateDepth - 1]) [[unlikely]]
        return gsys_RefusePush();
    s.top[1] = s.top[0];
    return ++s.top;
}
inline void gsys_PushStateFlagged() { gsys_PushState()->plainShader = 1; }
// Words 0-6 = 0, excludeFlags |= 0x20000.
inline void gsys_PushStateGeometryOnly() {
    RenderStateRecord* r = gsys_PushState();
    r->animateFrames = r->applyOwnMaterial = r->applyAltMaterial = 0;
    r->overrideMaterial = nullptr;
    r->alphaTest = r->texCoordSetups = r->lightingMaterial = 0;
    r->excludeFlags |= 0x20000u;
}
inline void gsys_PushStateShader(uint32_t shader) { gsys_PushState()->shaderOverride = shader; }
// The clip pass through this plane matrix.
inline void gsys_PushMatrix(const float matrix[16]) {
    RenderStateRecord* r = gsys_PushState();
    r->plainShader = r->drawImmediately = r->clipPass = 1;
    std::memcpy(r->clipMatrix, matrix, sizeof r->clipMatrix);
}
// At the base record a pop does nothing; at the last it first takes back a
// refused push.
void gsys_PopStateAtEnd();
inline void gsys_PopState() {
    GsysStack& s = gsys_Stack;
    if (static_cast<uintptr_t>(s.top - &s.records[1]) >= static_cast<uintptr_t>(kRenderStateDepth - 2)) [[unlikely]]
        return gsys_PopStateAtEnd();
    --s.top;
}
// Pops, then stage 1 back to setup 1 with the identity (after gsys_PushMatrix).
void gsys_PopStateResetStage1();

// Stores the mask, then takes the device's summary with the masked flags
// cleared.
void gsys_SetCapsMask(uint32_t mask);
// Clip distances (far raised to 1 at least, near 0.2), the summary, the
// clear depth, the base record as the only record, the constants zeroed; 0.
int32_t gsys_ResetScene(int32_t farClip);
// Start of model drawing in a frame, after Ghw::BeginScene: the counters
// move to the previous frame's copy, the state flags count as unknown and
// the deferred model parts are dropped.
void gsys_BeginFrame();
void gsys_FlushDeferred();
void gsys_ClearFrameSelectors();
void gsys_SaveDrawStats();
void gsys_RestoreDrawStats();
// calls is the previous frame's list draws plus this frame's strip draws:
// meant for differences of two readings.
void gsys_GetDrawStats(uint32_t* triangles, uint32_t* vertices, uint32_t* calls);

void gsys_ResetStateFlags();
// All flags and then none, so the device layer sends every flagged state.
void gsys_ForceStateFlags();

void gsys_SetFaceColorTexture(GTexture* texture);
void gsys_SetFaceNormalTexture(GTexture* texture);
// A null function switches the callback off.
void gsys_SetDrawCallback(GsysDrawCallback function, uint32_t a, uint32_t b);

// After model drawing: stages 0 and 1 (and 2 and 3 with pixel shaders) to
// their own coordinates untransformed, the lighting material's sources on
// the material, ambient light white, lighting on, and a white material lit
// by the scene ambient.
void gsys_ResetMaterial();
// Its device-loss hook: the material reset after a restore.
void gsys_AddMaterialHooks();
// The stage to its own coordinates untransformed; the first word is not read.
void gsys_ResetStage(uint32_t unused, uint32_t stage);
// Remembers the winding and hands it to the device layer.
void gsys_SetCullWinding(uint32_t winding);

// Multiplies what the current target shows by 0x60/0xFF.
void gsys_DarkenScreen(int32_t width, int32_t height);

// ---- Camera, viewport, projection, world matrix and fog ----

// Process lifetime: what the last viewport and camera set, and the fog.
struct GsysCamera {
    gfx8::Viewport viewport;
    RenderMatrix view, camera;  // camera: the inverse of the view
    RenderMatrix projection, viewProj;
    uint32_t fogColor;  // 0xRRGGBB
    float fogStart, fogEnd;  // as given to the device
};
extern GsysCamera gsys_Camera;

// MaxZ 0.99997 (the world's depths), and 0.1 (models in front of the world).
void gsys_SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
void gsys_SetViewportNear(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
// view: world to camera; fov: the horizontal field in degrees.
void gsys_SetCamera(const RenderMatrix* view, float fov);
// The kept viewport's width and height scaled before the aspect and field.
void gsys_SetCameraEx(const RenderMatrix* view, float fov, float scaleX, float scaleY);
// Orthographic along a direction (the shadow textures), and oblique onto
// the horizontal plane (the terrain's shadow pass).
void gsys_SetOrthoCamera(const RenderVec* direction, float size);
void gsys_SetObliqueCamera(const RenderVec* direction, float size);
// The new clip distance; the previous one.
float gsys_SwapFarPlane(float farClip);
float gsys_SwapNearPlane(float nearClip);
void gsys_SetWorldMatrix(const RenderMatrix* matrix);
void gsys_LightingOff();
void gsys_SetFogColor(uint32_t colour);
// mode 0 exponential, 2 linear from half the end, 3 from a quarter, any
// other linear from start.
void gsys_SetFogRange(float start, float end, int32_t mode);
// The two texture projections of a projected shadow: on stages 0 and 1 for
// camera-space positions, and as vertex-shader constants 32-39 for world
// positions.
void gsys_SetProjectedTexMatrices(const RenderVec* directionA, float size, const RenderVec* position,
                                  const RenderVec* directionB);
// Both matrices for world positions (camera false) or camera-space ones.
void gsys_BuildProjectedTexMatrices(const RenderVec* directionA, float size, const RenderVec* position,
                                    const RenderVec* directionB, bool camera, RenderMatrix* m0,
                                    RenderMatrix* m1);

// ---- Scene lights and the sun ----

// 19 words: colours are three floats 0-1, red first.
struct SceneLightRecord {
    int32_t sunOn;
    float sun[3];
    int32_t fillOn;
    float fill[3];
    float ambient[3];  // written in the kept copy; what a caller gives is ignored
    float sky[3];
    float ground[3];
    float hemisphere;  // 0 or less: no hemisphere lights; above 1 counts as 1
    int32_t dark;      // nonzero: animated material colours black, emissive not from the vertex
};
static_assert(sizeof(SceneLightRecord) == 19 * 4);

// Process lifetime: the last record given, with its ambient, and the sun's
// colour (0 while the sun is off).
struct GsysLights {
    SceneLightRecord kept;
    float sunColor[3];
};
extern GsysLights gsys_Lights;

// Device lights 0 (sun), 1 (fill), 2 and 3 (sky and ground halves).
void gsys_SetSceneLights(const SceneLightRecord* record);
void gsys_DisableSceneLights();
// Light index along the direction (normalised), colour 0x00RRGGBB; enabled.
void gsys_SetDirectionalLight(uint32_t index, const float direction[3], uint32_t colour);

// The fixed direction towards the sun: in the render frame, and in the
// world (16.16, z up).
void gsys_SunDirection(float out[3]);
void gsys_SunDirectionFixed(FixVec* out);

// ---- Generated textures, shared materials and environment cubes ----

// Mission lifetime: made at mission start and by the menu 3D view.
struct GsysObjects {
    GTexture* reflectRamp;   // "ReflectRamp"
    GTexture* clipTexture;   // "GSysClip"
    GTexture* phong;         // "gsys_phong": texture kind 6
    GMaterial* reflection;   // the mirror passes' override
    GMaterial* environment[4];
    GMaterial* clip[3];      // clip kinds: A (1), B (2), C (1 with material flag 0x2)
    GEnvCube* sceneCube;
    GEnvCube* skyCube;
    GEnvCube* normalCube;    // texture kind 1
};
extern GsysObjects gsys_Objects;

// The three textures and the eight materials (materials anew each time;
// the ones before are released).
void gsys_CreateTextures();
// The three cubes, filled when the summary has hardware transform and
// lighting and cube textures; cubes made before are freed first.
void gsys_CreateEnvCubes();
// After a device reset: the sky and normalising cubes filled again.
void gsys_RebuildEnvCubes();
// Its device-loss hook ("env cubes": rebuilt after a restore).
void gsys_AddEnvCubeHooks();
void gsys_FreeEnvCubes();
// Without drawFace: the scene cube painted from its built-in lights; with
// it: the scene cube's next face rendered from (x, y, z) in the render
// frame, one face a call.
void gsys_RenderEnvCube(float x, float y, float z, GEnvCubeDrawFace drawFace);
void gsys_RenderEnvCubeFace(float x, float y, float z, GEnvCubeDrawFace drawFace);

// Every gsys word back to its value at program start (the objects are the
// device layer's, gone with it).
void gsys_ResetProcess();
