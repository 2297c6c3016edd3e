// What the render layer and the animated values share with the model draws:
// the draw time stamp, the frame's deferred translucent parts, the
// per-object projector table, the model tint and the vertex-blend modes.
#pragma once

#include <cstdint>

#include "runtime/math_render.h"

struct ModelBinding;
struct ModelGroup;
struct ModelRecord;
namespace gfx8 {
struct Matrix;
class IndexBuffer;
class VertexBuffer;
}  // namespace gfx8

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

// ---- The rigid draw paths: switches, counters, shader constants, mirror
// planes and projectors ----

struct GMaterial;
struct ModelHeader;
struct ModelMaterial;
struct ModelRModel;

// Process lifetime: the segmented-draw and skinned-draw switches (1 on, 0:
// the draw returns at once); model_ResetDraws puts both back on. They are
// flipped through model_ToggleSegmentedDraw and model_ToggleSkinnedDraw
// (gfx/mission_gfx.h).
struct ModelDrawSwitches {
    int32_t segmented, skinned;
};
extern ModelDrawSwitches model_Switches;

// The draw time stamp taken from the tick count: every animated value of
// one model draw reads the same time.
void model_TakeDrawTime();
// The shader passes' texture factor: the kept sun colour (0 while the sun
// is off) as 0x00RRGGBB, each channel x 255 truncated into 0 to 255.
uint32_t model_SunFactor();

// One indexed draw of a group's run of indices from the binding: a list
// (strip 0) of count / 3 triangles or a strip of count - 2, span + 1
// vertices; the frame's counters raised. A run too short for a triangle
// draws and counts nothing. The binding's indices must be set already.
void model_DrawIndexed(const ModelBinding* binding, uint32_t firstIndex, uint32_t count, uint32_t strip,
                       uint32_t span);
// model_DrawGroup (above) is the same for a primitive group of kind 1.
// The same with the vertex count given as it is.
void model_DrawIndexedVertices(const ModelBinding* binding, uint32_t firstIndex, uint32_t count, uint32_t strip,
                               uint32_t vertices);
// The binding's indices, based at the group's first vertex in the binding.
void model_SetGroupIndices(const ModelBinding* binding, const ModelGroup* group);

// Small steps the rigid and skinned draws share: a x b over all four
// columns (the projection is not affine); the matrix as the device takes
// it; the model record whose binding A the render model draws from; the
// sun's colour packed 0x00RRGGBB, each channel x 255 truncated; a pass
// record's stage-texture code put on its stage (0, own: nothing).
RenderMatrix model_Product4(const RenderMatrix& a, const RenderMatrix& b);
gfx8::Matrix model_ToDevice(const RenderMatrix& m);
const ModelRecord* model_RecordOf(const ModelRModel* rmodel);
void model_SetStageTexture(uint32_t stage, uint8_t code);

// The constants every shader draw of a model shares: vertex-shader
// registers 10 to 20 (not 13) and pixel-shader registers 4 and 5, from the
// scene's constants, the sun, the camera and the fog. The fog's two scales
// are 0 where fog is off (start equal to end, or end 0).
void model_SetShaderConstants();

// A mirror plane brought into the frame of the caller's first input matrix:
// its point (with the translation) and its normal (rotation only).
void model_MirrorPlane(const uint8_t* special, const RenderMatrix* input0, RenderVec* point, RenderVec* normal);
// The two ramp matrices of the mirror passes for camera-space positions:
// u = 1 + k x (signed distance from the plane), k 0.5 in t1 and 0.125 in t2.
void model_MirrorRamps(const RenderVec* point, const RenderVec* normal, RenderMatrix* t1, RenderMatrix* t2);

// The per-object projector table the skinned draws read: at most 8 of the
// model's first render model's projectors, each with its matrix and its
// light direction brought into the object's frame. The count is
// model_Words.projectorCount.
constexpr int32_t kModelMaxProjectors = 8;
constexpr uint32_t kProjectorDirection = 32, kProjectorMatrix = 64;
struct ModelPreparedProjector {
    uint8_t record[232];
    ModelMaterial* material;      // its texture channels animate the projection
    GMaterial* deviceMaterial;    // the draws' override (the record's second)
    RenderMatrix matrix;          // inverse(object) x the record's matrix
    RenderVec direction;          // the record's direction in the object's frame
};
struct ModelProjectorTable {
    ModelPreparedProjector entries[kModelMaxProjectors];
};
extern ModelProjectorTable model_Projectors;
// Fills the table from the model's projectors (the first 8 when it has
// more); an empty table for a null handle or a model without render models.
void model_PrepareProjectors(const ModelHeader* model, const RenderMatrix* object);

// Draws a rigid render model with the caller's per-segment input matrices
// (visibility in element 15): its mirror planes, then its projected lights
// or its plain draw. inputs keep their values afterwards.
void model_DrawSegmented(const ModelRModel* rmodel, RenderMatrix* inputs);
// The segment worker: extra is the object matrix of the node matrices
// (null, or a mirror's reflection); flags bit 0 draws the translucent
// groups at once instead of queueing them.
void model_DrawSegments(const ModelRModel* rmodel, const RenderMatrix* inputs, const RenderMatrix* extra,
                        uint32_t flags);
// Vertex-shader registers 0 to 7: transpose(world x view x projection) and
// transpose(world).
void model_SetSegmentConstants(const RenderMatrix* world);

// Process lifetime: 1 while the mirrored scene is drawn through a mirror's
// reflection, which every model draw then takes as its object matrix.
struct ModelMirrorState {
    int32_t reflecting;
    RenderMatrix reflection;
};
extern ModelMirrorState model_Mirror;
// The steps of model_DrawSegmented: the mirror planes, and the projected
// lights over a dimmed base pass.
void model_DrawMirrors(const ModelRModel* rmodel, RenderMatrix* inputs);
void model_DrawProjected(const ModelRModel* rmodel, RenderMatrix* inputs);

// ---- The skinned draw paths ----

// Draws a skinned render model (kind 2 or 3) with the caller's per-segment
// input matrices, each segment a bone: through the mirror's reflection
// while the mirrored scene is drawn, with the prepared projectors' passes
// when the table holds any, else plainly. A rigid or null model draws
// nothing.
void model_DrawSkinned(const ModelRModel* rmodel, RenderMatrix* inputs);
// The skin drawn by its kind; extra is the object matrix of the node
// matrices (null, or a mirror's reflection); pass is not read. Kind 3
// takes mode 1 (vertex shaders) when a segment has its shader flag or the
// device has vertex shaders, else 3 (indexed blending) when the device
// blends, else 2 (the processor) with hardware transform, else 3.
void model_DrawBlended(const ModelRModel* rmodel, const RenderMatrix* inputs, const RenderMatrix* extra,
                       int32_t pass);
// Kind 2: each group between its two bones by the vertices' one weight.
void model_DrawBlendedS(const ModelRModel* rmodel, const RenderMatrix* inputs, const RenderMatrix* extra);
// Kind 3 in mode 1, 2 or 3 (any other mode draws nothing). A group whose
// bone list names more than 16 bones or a segment the model lacks is not
// drawn; every group draws its highest vertex index + 1 vertices.
void model_DrawBlendedP(const ModelRModel* rmodel, const RenderMatrix* inputs, const RenderMatrix* extra,
                        int32_t mode);
// One kind 3 group skinned on the processor into the model manager's
// dynamic vertex buffer through bones (the node matrices, 64) and put on
// stream 0 with the group's indices based there: 0, or -1 when a lock
// failed, the group's vertices lie outside the source buffer or the game
// gave no blending, and then nothing is bound and the group must not be
// drawn.
int32_t model_SkinSoftware(const ModelGroup* group, const RenderMatrix* bones, gfx8::VertexBuffer* source,
                           gfx8::IndexBuffer* indices, const ModelBinding* binding);
// The projected-light passes of a skinned model from the prepared table:
// the lit base, a pass per projector through its matrix from camera space,
// and the dimmed model.
void model_DrawSkinnedProjected(const ModelRModel* rmodel, RenderMatrix* inputs);
