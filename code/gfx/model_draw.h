// What the render layer and the animated values share with the model draws:
// the draw time stamp, the frame's deferred translucent parts, the
// per-object projector table, the model tint and the vertex-blend modes.
#pragma once

#include <cstdint>

struct ModelBinding;
struct ModelGroup;

// Process lifetime: the time stamp (ms) the last model draw took, which its
// animated values read; the number of deferred parts queued this frame; the
// number of prepared projectors; the model tint (0x00RRGGBB, 0xFFFFFF none);
// the vertex-blend mode last asked for and the one the device has.
struct ModelDrawWords {
    uint32_t drawTime;
    int32_t deferredCount;
    int32_t projectorCount;
    uint32_t tint = 0xFFFFFF;
    int32_t requestedBlend;
    int32_t deviceBlend;
};
extern ModelDrawWords model_Words;
void model_ResetWords();

// Sorts and draws the deferred parts queued since the last flush; empties
// the list.
void model_FlushDeferred();
// Empties the projector table, so later model draws see no projectors.
void model_ClearProjectors();
// Draws one kind-1 primitive group from the stream and indices already set
// (a list or strip from the binding's base index) and advances the frame's
// draw counters.
void model_DrawGroup(const ModelBinding* binding, const ModelGroup* group);
