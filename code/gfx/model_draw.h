// What the render layer and the animated values share with the model draws:
// the draw time stamp, the frame's deferred translucent parts and the
// per-object projector table.
#pragma once

#include <cstdint>

// Process lifetime: the time stamp (ms) the last model draw took, which its
// animated values read; the number of deferred parts queued this frame; the
// number of prepared projectors.
struct ModelDrawWords {
    uint32_t drawTime;
    int32_t deferredCount;
    int32_t projectorCount;
};
extern ModelDrawWords model_Words;
void model_ResetWords();

// Sorts and draws the deferred parts queued since the last flush; empties
// the list.
void model_FlushDeferred();
// Empties the projector table, so later model draws see no projectors.
void model_ClearProjectors();
