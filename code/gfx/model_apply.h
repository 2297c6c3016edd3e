// A model material put on the device for one pass: the render-state
// record's filters, the flip-book frame, the device material, the alpha
// test, the texture-coordinate animation and the lighting material with its
// animated colours and alpha; the clip pass and the environment-cube pass;
// the model tint and the default opacity; and the vertex-blend mode of the
// skinned draws, whose requested value the material application reads.
//
// Material record fields read here (offsets in its 152 bytes): u32 flags at
// 16 (0x1 two-sided in the clip and environment passes, 0x2 alpha test above
// the reference, 0x4 at or below it, 0x8 clamped in the clip pass, 0x10
// flip-book, 0x100 no diffuse and ambient from the material, 0x10000-0x80000
// pass-selection bits, 0x100000 state flag 4 in blend modes 2 and 3); i8
// frame count at 22 and i8 frame selector at 23; colour at 24 and
// environment colour at 44 (0x00RRGGBB); colour source at 56 (1: the
// colour), alpha source at 57 (1: the alpha at 58), alpha-test reference at
// 59, clip kind at 60, two-layer byte at 61 (the next record drives stage
// 1); texture channels U and V at 80 and 88 (animated values), the colour
// channel at 96 (kind, parameter, rate, colours A and B) and the alpha
// channel at 108 (an animated value).
#pragma once

#include <cstdint>

#include "gfx/model_file.h"
#include "platform/gfx8/gfx8.h"

struct GMaterial;

enum : uint32_t {
    kMatFrameCount = 22,
    kMatFrameSelector = 23,
    kMatAlpha = 58,
    kMatAlphaRef = 59,
    kMatClipKind = 60,
    kMatChannelU = 80,
    kMatChannelV = 88,
    kMatColourChannel = 96,
    kMatAlphaChannel = 108,
};
constexpr uint32_t kMatFlipBook = 0x10, kMatNoColours = 0x100, kMatBlendFlag4 = 0x100000;

// The lighting material of a model material now: the device material, then
// where its emissive and ambient colours come from (0 the material, 1 the
// vertex colour) and the ambient light (0x00RRGGBB).
struct MaterialColours {
    gfx8::Material material;
    uint32_t emissiveSource;
    uint32_t ambientSource;
    uint32_t ambientLight;
};

// The frame of a flip-book material its selector shows (frames of
// recordsPerFrame records each); any other material, or one outside
// rmodel's materials, is itself. A frame count below 1 counts as 1, a
// negative selector still picks a frame, and only frames that lie whole
// inside rmodel's materials are taken.
const ModelMaterial* model_FlipFrame(const ModelRModel* rmodel, const ModelMaterial* material,
                                     int32_t recordsPerFrame);
// 0 when the group is drawn in this pass, -1 when it is skipped (before
// anything is set when a filter rejects it). rmodel holds material: its
// flip-book frames are its materials.
int32_t model_ApplyMaterial(const ModelRModel* rmodel, const ModelMaterial* material, int32_t pass);
// The shared result, valid until the next evaluation.
const MaterialColours* model_EvalMaterialColours(const ModelMaterial* material);
// The texture matrix of channels U and V (8-byte animated values), shared
// and valid until the next call.
const gfx8::Matrix* model_TexAnimMatrix(const uint8_t* channelU, const uint8_t* channelV);
// The environment-cube pass of material by its code (cube in bits 6-7,
// mode in bits 0-1; mode 0 sets nothing); deviceMaterial is mode 3's.
void model_ApplyEnvPass(gfx8::Device* device, const ModelMaterial* material, uint32_t code,
                        GMaterial* deviceMaterial);
// Each byte below 64 times four, others 255: 0x404040 and above is no tint.
void model_SetTint(uint32_t rgb);
// The opacity of materials without an alpha of their own.
void model_SetDrawAlpha(float alpha);
// The vertex-blend mode: 0 none, 1 through a vertex shader, 2 skinned on the
// processor (the device as 0), 3 indexed blending of three weights, 4 one
// weight. The device's states go out only when its mode changes; above 4 is
// remembered and changes nothing.
void model_SetBlendMode(int32_t mode);
