// Translucent primitive groups of rigid models, queued by the segment draws
// with the matrix they would have been drawn with and drawn far to near
// once the opaque models of a view are drawn. The list is emptied by every
// flush and at the start of every frame.
#pragma once

#include <cstdint>

#include "gfx/model_apply.h"
#include "gfx/model_file.h"
#include "runtime/math_render.h"

constexpr int32_t kDeferredParts = 4096;

// One queued group: its world matrix, binding A of its model (binding B
// follows it), the group, the view depth (larger is farther), its material
// at the flip-book frame of the moment of queueing with the colours
// evaluated then, and the render model that holds them.
struct DeferredPart {
    RenderMatrix matrix;
    const ModelBinding* binding;
    const ModelGroup* group;
    float depth;
    const ModelMaterial* material;
    MaterialColours colours;
    const ModelRModel* rmodel;
};

// Process lifetime: the queued parts in queue order (the count is
// model_Words.deferredCount).
extern DeferredPart model_Deferred[kDeferredParts];

// Appends one part; with 4096 queued already the group is dropped.
void model_QueueDeferred(const ModelRModel* rmodel, const RenderMatrix* matrix, const ModelBinding* binding,
                         const ModelGroup* group, float depth);
