// Model textures: a model's materials set up and its projector records
// given their texture and device materials, their release, and the loading
// of one texture of a texture record with a checkerboard when its file
// cannot be loaded.
#pragma once

#include <cstdint>

#include "gfx/model_file.h"

// Fallback textures: at most 256 a side under the clamp, never above the
// device's largest texture.
constexpr int32_t kModelFallbackClamp = 256;
constexpr int32_t kModelFallbackMax = 2048;

// Every material of every render model set up (a second-stage record is its
// first record's), the alpha pictures of environment-masked materials, the
// projectors' textures and materials.
void gpm_LoadModelTextures(ModelRecord* record);
// What gpm_LoadModelTextures made, released.
void gpm_FreeModelTextures(ModelRecord* record);
// Variant 0 or 1 of a texture record into its slot, or with normalMap its
// normal map; the texture in the slot afterwards (a failed variant gets the
// checkerboard, a failed normal map none).
GTexture* gpm_LoadTextureRecord(ModelTextureRecord* texture, int32_t variant, int32_t normalMap);
