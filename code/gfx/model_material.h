// Model materials and their pass records: every material of a loaded
// model becomes, once per mission and again after a device restore, device
// materials and a pass set of up to four passes that the model drawing
// reads (each naming a device material, the vertex shaders to draw it with,
// codes of the textures to bind on extra stages and a state-flag code). The
// material's shader kind, its textures and the device's capabilities
// (gpm_Caps) decide the passes, separately for rigid models (kind 1) and
// skinned ones (kinds 2 and 3).
#pragma once

#include <cstddef>
#include <cstdint>

struct GMaterial;
struct GTexture;
struct ModelPassSet;

// A texture record of the model file (60 bytes there); the four runtime
// slots sit beside the file's words.
struct ModelTextureRecord {
    char colourName[16];
    char secondName[16];  // alpha or height file
    uint32_t carried;
    int16_t id;
    uint16_t loadFlags;  // 0x8 the second file only, 0x100 colour plus a separate alpha file
    int16_t fallbackWidth, fallbackHeight;
    uint32_t fileSlots[4];      // the file's runtime words, unused
    GTexture* variant[2];       // loaded with texture variant 0 and 1
    GTexture* alphaAsColour;
    GTexture* normalMap;
};

// A material of the model file: its 152 bytes at their offsets, then the
// three runtime slots the set-up writes (the file's 32-bit slots at 116,
// 120 and 124 cannot hold them). A material whose secondStage byte is set
// is followed in its array by its second-stage record, of which only the
// flags and the texture record count.
struct ModelMaterial {
    uint8_t head[16];
    uint32_t flags;  // 16: see kModelMat*
    int16_t frameValue;
    uint8_t pad22[2];
    uint32_t colour;  // 24: 0x00RRGGBB
    uint8_t pad28[3];
    uint8_t variantColours[9];  // 31
    int8_t textureIds[3];       // 40
    int8_t alphaTextureId;      // 43
    uint32_t envColour;         // 44: written when pixel shaders are missing
    uint8_t envCode;            // 48: environment pass code
    uint8_t envMask;            // 49: with envCode, the alpha-as-colour texture is loaded
    int8_t shaderKind;          // 50: 0 to 12 or 20, rewritten to what the device can do
    uint8_t pad51[5];
    uint8_t colourSource;  // 56: 1 vertex colour, 2 texture x vertex colour, other none
    uint8_t alphaSource;   // 57: 0 or 1 vertex alpha, 2 texture x vertex alpha, other none
    uint8_t pad58[2];
    uint8_t blendMode;    // 60: 0/1 opaque, 2 blend, 3 alpha function 11, 4 additive, 5 multiply x2
    uint8_t secondStage;  // 61
    uint8_t pad62[54];
    uint32_t fileSlots[3];  // 116, 120, 124: the file's words, unused
    uint8_t tail[24];
    ModelTextureRecord* textureRecord;  // the reader's
    GMaterial* deviceMaterial;          // the material's own; null for kinds that make none
    ModelPassSet* passSet;              // null when the table was full
};
static_assert(offsetof(ModelMaterial, flags) == 16 && offsetof(ModelMaterial, envColour) == 44 &&
              offsetof(ModelMaterial, shaderKind) == 50 && offsetof(ModelMaterial, colourSource) == 56 &&
              offsetof(ModelMaterial, blendMode) == 60 && offsetof(ModelMaterial, fileSlots) == 116 &&
              offsetof(ModelMaterial, textureRecord) == 152);

// Material flag bits.
enum : uint32_t {
    kModelMatTwoSided = 0x1,
    kModelMatAlphaTest = 0x6,  // either bit
    kModelMatClampUV = 0x8,
    kModelMatBump = 0x200,  // the texture record's normal map is used
};

// The device layer's material state flags used here.
enum : uint32_t {
    kMatColorIterated = 0x200,
    kMatColorTextureIterated = 0x600,
    kMatAsrcIterated = 0x20,
    kMatAsrcTextureIterated = 0x50,
    kMatAfuncBlend = 1,
    kMatAfuncAdd = 2,
    kMatAfuncMultiplyDouble = 8,
    kMatAlphaFunc11 = 0xB,
    kMatApplySpecular = 0x10000,
    kMatApplyFog = 0x20000,
    kMatAlphaTest = 0x40000,
    kMatNoWriteDepth = 0x100000,
    kMatTwoSided = 0x400000,
    kMatClampUV1 = 0x1000000,
    kMatClampUV2 = 0x2000000,
};

// What the set-up reads of a model record: the load flags and the inverted
// load mask the load took (gpm_SetLoadOptions), and whether some part of a
// skinned model is drawn with a vertex shader.
struct ModelSetupInfo {
    uint32_t loadFlags;
    uint32_t invertedLoadMask;
    int32_t anyShaderParts;
    bool skinned;  // kinds 2 and 3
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

// The device-material state flags of a material, masked with the model's
// inverted load mask and or-ed with its load flags.
uint32_t gpm_MaterialStateFlags(const ModelSetupInfo& model, const ModelMaterial& material);
// Set up one material (its second-stage record, when it has one, follows
// it): its device material, its pass set and possibly its shader kind and
// environment fields. The result is the last device material made.
GMaterial* gpm_SetupMaterial(const ModelSetupInfo& model, ModelMaterial* material);
GMaterial* gpm_SetupSkinnedMaterial(const ModelSetupInfo& model, ModelMaterial* material);
// Every material of one render model's array (second-stage records
// skipped), with the set-up of the model's kind. A second-stage byte on the
// last material, which would name a record past the array, is cleared.
void gpm_SetupModelMaterials(const ModelSetupInfo& model, ModelMaterial* materials, int32_t count);
// Releases the device material of every pass of every set in use and
// zeroes the table, its count too.
void gpm_EmptyPassSets();

// The game's device-lost and device-restored handlers call these.
void gpm_OnDeviceLost();
void gpm_OnDeviceRestored();

// The pass table back to the program's start (no device calls).
void gpm_ResetPassSets();

// The model manager's share (declared here until its own header lands):
// one texture of a texture record (variant 0 or 1; variant 0 with the
// normal-map flag fills the normal map), into the record's slot.
void gpm_LoadTextureRecord(ModelTextureRecord* record, int32_t variant, int32_t normalMap);
// Every model's buffers built again after a restore, and the shared
// dynamic buffers made again with their mission sizes.
void gpm_RebuildModelBuffers();
// Calls visit for every render model of every loaded model with its
// material array.
using ModelMaterialVisitor = void (*)(const ModelSetupInfo& model, ModelMaterial* materials, int32_t count);
void gpm_ForEachModelMaterials(ModelMaterialVisitor visit);
