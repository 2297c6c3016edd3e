// The model manager's entry points: the list of model records, the options,
// and the texture and buffer passes over every model.
#include "gfx/model_manager.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/model_buffers.h"
#include "gfx/model_file_local.h"
#include "gfx/model_material.h"
#include "gfx/model_shaders.h"

// Keeps the model records on one linked list starting at gpm_File.head, together with the options
// a load reads. gpm_Init empties the list and the buffer and pass tables before it takes the
// capabilities and makes the shaders. The setters only store values; gpm_LoadModel copies the load
// flags and mask into a new record, where gpm_MaterialStateFlags later applies them.
ModelManagerOptions gpm_Options = {0, 0xFFFFFFFF, 0, 0, nullptr};

void gpm_ResetOptions() { gpm_Options = ModelManagerOptions{0, 0xFFFFFFFF, 0, 0, nullptr}; }

void gpm_Init(uint32_t options) {
    gpm_DestroyModels();
    gpm_ReleaseAllBuffers();
    gpm_ClearPassSets();
    CapsSummary caps{};
    Ghw::GetCaps(&caps);
    ModelFileWords& w = gpm_File;
    w.hwTnL = (options & 1) ? 0 : static_cast<int32_t>(caps.hwTnL);
    w.hwVertexShaders = (options & 2) ? 0 : static_cast<int32_t>(caps.hwVertexShaders);
    w.hwPixelShaders = (options & 4) ? 0 : static_cast<int32_t>(caps.hwPixelShaders);
    w.paletteSkinning = (options & 8) ? 0 : static_cast<int32_t>(caps.paletteSkinning);
    w.maxSkinSpan = w.maxSkinIndices = 0;
    gpm_CreateVertexShaders();
    gpm_CreatePixelShaders();
}

void gpm_SetTextureDetail(int32_t level) {
    gpm_Options.texQuality = level == 1 ? 0x10000 : level == 2 ? 0x20000 : 0;
}

void gpm_SetLoadOptions(uint32_t flags, uint32_t mask) {
    gpm_Options.loadFlags = flags;
    // Bits set in mask are the state flags taken away from the model's materials: 0x20000 is
    // stored as 0xFFFDFFFF, which strips kStateApplyFog.
    gpm_Options.loadMask = ~mask;
}

void gpm_SetClampFlag(uint32_t value) { gpm_Options.clampFlag = ~value; }

void gpm_SetLodOption(uint32_t option) { gpm_File.variant = option; }

void gpm_SetVertexRgb(uint32_t colour) { gpm_File.tint = colour; }

ModelHandle gpm_LoadModel(const char* name, int32_t* isNew) {
    if (isNew != nullptr) *isNew = 0;
    if (name == nullptr) return nullptr;
    char file[sizeof(ModelRecord::name)];
    const char* dot = std::strchr(name, '.');
    const size_t stem = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    // The extension's four characters and the terminator must all fit, so a stem that leaves no
    // byte for the terminator is refused as well.
    if (stem + 4 >= sizeof file) {
        gpm_Diag("Model name too long: '%.40s'\n", name);
        return nullptr;
    }
    std::memcpy(file, name, stem);
    std::memcpy(file + stem, ".3DI", 5);
    // A model already listed returns here without using up the load options, so they stay set for
    // the next new one.
    for (ModelRecord* r = gpm_File.head; r != nullptr; r = r->next)
        if (strcasecmp(r->name, file) == 0) return &r->header;
    auto* r = static_cast<ModelRecord*>(gpm_PlainBlock(sizeof(ModelRecord)));
    if (r == nullptr) return nullptr;
    *r = ModelRecord{};
    std::memcpy(r->name, file, sizeof file);
    r->loadFlags = gpm_Options.loadFlags;
    r->loadMask = gpm_Options.loadMask;
    r->next = gpm_File.head;
    gpm_File.head = r;
    ++gpm_File.count;
    if (gpm_ReadModelFile(r, file) != 0) {
        gpm_FreeModelData(r);
        gpm_FreeBlock(r);
        return nullptr;
    }
    if (isNew != nullptr) *isNew = 1;
    // Reached only after a successful new load; a failed one leaves the options as they were.
    gpm_Options.clampFlag = 1;
    gpm_Options.loadFlags = 0;
    gpm_Options.loadMask = 0xFFFFFFFF;
    return &r->header;
}

void gpm_GetOccluderPlanes(const ModelOccluder* occ, const float* matrix, const float* eye, float* edgePlanes,
                           int32_t* edgePlaneCount, float* backPlanes, int32_t* backPlaneCount) {
    gpm_OccluderPlanes(occ, matrix, eye, edgePlanes, edgePlaneCount, backPlanes, backPlaneCount);
}
