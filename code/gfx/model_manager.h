// The model manager: every .3DI model of a mission or a menu screen on one
// list, loaded by name, with the options the next load and the texture
// loading take, the passes that load their textures and build their
// buffers, and the release of all of it. Main thread only.
#pragma once

#include <cstdint>

#include "gfx/model_file.h"

// Process lifetime, reset by gpm_ResetOptions: the options the next new
// model and the texture loading take.
struct ModelManagerOptions {
    uint32_t loadFlags;   // the next new record's; back to 0 after a load
    uint32_t loadMask;    // stored complemented; back to 0xFFFFFFFF after a load
    uint32_t clampFlag;   // not 0: fallback textures at most 256 a side
    uint32_t texQuality;  // 0, 0x10000 half size, 0x20000 quarter size
    // Called after each model's textures are loaded: the loading screen's
    // step, installed by the mission load; none by default.
    void (*loadingTick)();
};
extern ModelManagerOptions gpm_Options;
void gpm_ResetOptions();

// Mission start: every model freed, the buffer lists and pass sets
// emptied, the device's capabilities taken with the option bits switched
// off (1 hardware T&L, 2 vertex shaders, 4 pixel shaders, 8 indexed
// blending), and the shaders made.
void gpm_Init(uint32_t options);
inline void gpm_Reset(uint32_t options) { gpm_Init(options); }

// 1 half size, 2 quarter size, anything else full size.
void gpm_SetTextureDetail(int32_t level);
inline void gpm_SetTextureQuality(int32_t level) { gpm_SetTextureDetail(level); }
// The next new model's load flags and mask.
void gpm_SetLoadOptions(uint32_t flags, uint32_t mask);
// Stores the complement of value: any value but 0xFFFFFFFF switches the
// fallback-size clamp on.
void gpm_SetClampFlag(uint32_t value);
inline void gpm_SetTextureSizeClamp(uint32_t value) { gpm_SetClampFlag(value); }
// The model variant (0, 1 or 2) whose colours and textures the reader takes.
void gpm_SetLodOption(uint32_t option);
// The tint (0x00RRGGBB, 0 none) modulated into the next models' vertices.
void gpm_SetVertexRgb(uint32_t colour);
inline void gpm_SetVertexTint(uint32_t colour) { gpm_SetVertexRgb(colour); }

// The named model, loaded when not on the list yet (the name cut at its
// first '.' and given ".3DI"); null when it cannot be read or its file
// name would not fit 31 characters. *isNew is 1 for a fresh load.
ModelHandle gpm_LoadModel(const char* name, int32_t* isNew);

// Every model's textures and materials loaded, and released.
void gpm_ReloadTextures();
void gpm_FreeTextures();
// The buffer families built, the shared dynamic buffers made; 0, or -1
// when the dynamic index buffer cannot be made.
int32_t gpm_BuildVertexBuffers();
// Every buffer released.
void gpm_ReleaseBuffers();
// Every model freed with its buffers and the shaders.
void gpm_UnloadAll();

// The 48-byte attach point of that name (ignoring case), or null.
const uint8_t* gpm_FindAttachPoint(const ModelHeader* handle, const char* name);

// The planes an occluder casts (gpm_OccluderPlanes).
void gpm_GetOccluderPlanes(const ModelOccluder* occ, const float* matrix, const float* eye, float* edgePlanes,
                           int32_t* edgePlaneCount, float* backPlanes, int32_t* backPlaneCount);
inline void gpm_OccluderEntry(const ModelOccluder* occ, const float* matrix, const float* eye, float* edgePlanes,
                              int32_t* edgePlaneCount, float* backPlanes, int32_t* backPlaneCount) {
    gpm_GetOccluderPlanes(occ, matrix, eye, edgePlanes, edgePlaneCount, backPlanes, backPlaneCount);
}
inline void gpm_LogModelInfo() { gpm_LogBoundsAndLadders(); }
