// Attach points by name.
#include <strings.h>

#include <cstring>

#include "gfx/mission_gfx.h"
#include "gfx/model_manager.h"

// Looks up attach points by the name stored 32 bytes into each entry, at most 16 characters
// compared, so a stored name filling its field needs no terminator and longer search names never
// match.
const uint8_t* gpm_FindAttachPoint(const ModelHeader* handle, const char* name) {
    if (handle == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    const uint8_t* points = handle->blocks.attachPoints;
    for (int32_t i = 0; points != nullptr && i < gpm_AttachCount(handle); ++i) {
        const uint8_t* p = points + int64_t{i} * kModelAttachPointSize;
        if (strncasecmp(reinterpret_cast<const char*>(p + 32), name, 16) == 0 && std::strlen(name) <= 16) return p;
    }
    return nullptr;
}

int32_t gpm_FindAttachIndex(const ModelRecord* model, const char* name) {
    if (model == nullptr) return -1;
    const uint8_t* p = gpm_FindAttachPoint(&model->header, name);
    // The byte distance gives the index: a point 96 bytes in is index 2.
    return p != nullptr ? static_cast<int32_t>((p - model->header.blocks.attachPoints) / kModelAttachPointSize) : -1;
}
