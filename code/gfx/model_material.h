// Model materials and their pass records: every material of a loaded
// model becomes, once per mission and again after a device restore, device
// materials and a pass set of up to four passes that the model drawing
// reads (each naming a device material, the vertex shaders to draw it with,
// codes of the textures to bind on extra stages and a state-flag code). The
// material's shader kind, its textures and the device's capabilities
// (the model manager's copy in gpm_File) decide the passes, separately for
// rigid models (kind 1) and skinned ones (kinds 2 and 3).
#pragma once

#include <cstdint>

#include "gfx/model_file.h"

// Material flag bits.
enum : uint32_t {
    kModelMatTwoSided = 0x1,
    kModelMatAlphaTest = 0x6,  // either bit
    kModelMatClampUV = 0x8,
    kModelMatBump = 0x200,  // the texture record's normal map is used
};

// The device layer's material state flags used here.
enum : uint32_t {
    kStateColorIterated = 0x200,
    kStateColorTextureIterated = 0x600,
    kStateAsrcIterated = 0x20,
    kStateAsrcTextureIterated = 0x50,
    kStateAfuncBlend = 1,
    kStateAfuncAdd = 2,
    kStateAfuncMultiplyDouble = 8,
    kStateAlphaFunc11 = 0xB,
    kStateApplySpecular = 0x10000,
    kStateApplyFog = 0x20000,
    kStateAlphaTest = 0x40000,
    kStateNoWriteDepth = 0x100000,
    kStateTwoSided = 0x400000,
    kStateClampUV1 = 0x1000000,
    kStateClampUV2 = 0x2000000,
};

// Pass flags.
enum : uint8_t {
    kPassPerLight = 0x1,        // drawn once per point light (c21 to c23)
    kPassShaderByLights = 0x2,  // vertex shader chosen by the number of point lights
};

// Stage texture codes the drawing binds.
enum : uint8_t {
    kStageOwn = 0,
    kStageNormalisingCube = 1,
    kStageFaceColour = 4,
    kStageFaceNormalMap = 5,
    kStageSpecularRamp = 6,
};

struct ModelPassRecord {
    GMaterial* deviceMaterial;
    uint32_t vertexShaders[4];  // for 0 to 3 point lights; only the first unless kPassShaderByLights
    uint8_t envCode;
    uint8_t flags;
    uint8_t stageTextures[4];
    uint8_t stateCode;  // 8, 9 or 10
};

struct ModelPassSet {
    ModelPassRecord passes[4];
    uint8_t inUse;
    uint8_t count;
};

inline constexpr int32_t kModelPassSetCount = 4096;

// Mission lifetime: the pass sets handed out since the mission started (or
// since the last device restore emptied them).
struct ModelPassTable {
    ModelPassSet sets[kModelPassSetCount];
    int32_t count;
};
extern ModelPassTable gpm_PassSets;

// Texture names of the illumination maps (texture variant 2, flags 1).
inline constexpr const char* kIllumMapGrayGradient = "IllumMap_GrayGradient.tga";
inline constexpr const char* kIllumMapAniso = "IllumMap_Aniso.tga";

// The device-material state flags of a material, masked with its model's
// inverted load mask and or-ed with its load flags.
uint32_t gpm_MaterialStateFlags(const ModelRecord* record, const ModelMaterial* material);
// Set up one material of a rigid, respectively skinned, model (its
// second-stage record, when it has one, follows it in the array): its
// device material, its pass set and possibly its shader kind and
// environment fields. The result is the last device material made.
GMaterial* gpm_SetupMaterial(ModelRecord* record, ModelMaterial* material);
GMaterial* gpm_SetupSkinnedMaterial(ModelRecord* record, ModelMaterial* material);
// Every material of one render model's array (second-stage records
// skipped), with the set-up of the model's kind. A second-stage byte on the
// last material, which would name a record past the array, is cleared.
void gpm_SetupModelMaterials(const ModelRecord* record, ModelMaterial* materials, int32_t count);
// Releases the device material of every pass of every set in use and
// zeroes the set; the count is kept (the sets are not handed out again).
void gpm_EmptyPassSets();

// The models' device-loss pair, and its hook ("models").
void gpm_OnDeviceLost();
void gpm_OnDeviceRestored();
void gpm_AddDeviceHooks();

// Mission start: the pass-set table and its count cleared (no device calls).
void gpm_ClearPassSets();
