// The .3DI reader's own parts: the file as a run of bytes whose every read
// is checked against what is left of it, the blocks it allocates, and the
// readers of the blocks with structure of their own.
#pragma once

#include <cstdint>

#include "gfx/model_file.h"

// The file being read: left is what lies after the current position. Small
// reads come from a window read ahead of the position, so a file of many
// short fields costs a few file reads; a read as long as the window goes
// straight to the file.
struct ModelIn {
    explicit ModelIn(int64_t size) : left(size) {}
    int64_t left;
    bool Fits(int64_t n) const { return n >= 0 && n <= left; }
    // False, having read nothing, when n bytes are not there.
    bool Read(void* p, int64_t n);
    bool Skip(int64_t n);

  private:
    static constexpr int64_t kWindow = 8192;
    uint8_t window[kWindow];
    int64_t windowAt = 0;  // next unread byte of the window
    int64_t windowEnd = 0;
};

// A named block (aligned to 16, the models' module id) or a plain heap
// block; null for a size of 0 or when the heap has no room.
void* gpm_NamedBlock(int64_t size, const char* name);
void* gpm_PlainBlock(int64_t size);
void gpm_FreeBlock(void* p);

// The collision model; 0, or -1 when the file is damaged. A blob that
// cannot be had leaves the model without one, its bytes passed over.
int32_t gpm_ReadCollision(ModelIn* in, ModelCollision** out);
void gpm_FreeCollision(ModelCollision* c);
// One render model, its index bases on the record's running count; 0, or -1
// when the file is damaged. No room leaves *out null, its bytes passed over.
int32_t gpm_ReadRModel(ModelRecord* record, ModelIn* in, ModelRModel** out);
void gpm_FreeRModel(ModelRModel* rm);
// The register-channel fix-up of one render model's materials and node
// records: false when a channel names a reference past the table.
bool gpm_FixRModelChannels(ModelRModel* rm, const uint8_t* refs, int32_t refCount);
bool gpm_FixChannel(uint8_t* channel, const uint8_t* refs, int32_t refCount);
// The path flags of one render model and the record's shader-parts flag.
void gpm_SetPathFlags(ModelRecord* record, ModelRModel* rm);
// The occluder block; 0, or -1 when the file is damaged.
int32_t gpm_ReadOccluders(ModelHeader* h, ModelIn* in);
