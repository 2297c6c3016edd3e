// Model vertex and index buffers: the models sorted into eight families by
// vertex layout and memory kind, each family packed into as few buffers as
// 16-bit indices allow, every model told where its vertices and indices
// went (its two bindings), and the buffers kept on two lists of 64 for
// their release.
#pragma once

#include <cstdint>

#include "gfx/glib2/dynbuf.h"
#include "gfx/model_file.h"

constexpr int32_t kModelBufferMax = 64;
constexpr uint32_t kModelFvfSegmented = 0x252, kModelFvfSkinnedOld = 0x256;
constexpr int32_t kModelDynamicMinVertices = 200;

// The eight families: layout x memory kind.
enum ModelFamily : int32_t {
    kFamilySegmented,
    kFamilyTangent,
    kFamilySkinnedOld,  // two-matrix skinned
    kFamilySkinned,     // palette-skinned
    kFamilyLayouts
};
// A first-in, first-out queue through the records' link of its memory kind.
struct ModelFamilyQueue {
    ModelRecord* first;
    ModelRecord* last;
    int32_t count;
};

// Mission lifetime, reset by gpm_ResetBufferWords (which releases nothing):
// the family queues by memory kind (index 0 system, 1 video), the buffer
// lists and the shared dynamic buffers of the skinned drawing.
struct ModelBufferWords {
    ModelFamilyQueue families[2][kFamilyLayouts];
    gfx8::VertexBuffer* vertexBuffers[kModelBufferMax];
    int32_t vertexBufferCount;
    gfx8::IndexBuffer* indexBuffers[kModelBufferMax];
    int32_t indexBufferCount;
    DynamicVB dynamicVB;
    DynamicIB dynamicIB;
};
extern ModelBufferWords gpm_Buffers;
void gpm_ResetBufferWords();

// Every model of the list whose buffers are not built queued in its
// families; the count lines formatted.
void gpm_SortModelsIntoFamilies();
// The family of memory kind (1 system, 2 video; 0 does nothing) emptied
// into buffers.
void gpm_BuildSegmentedBuffers(int32_t memoryKind);
void gpm_BuildTangentBuffers(int32_t memoryKind);
void gpm_BuildSkinnedOldBuffers(int32_t memoryKind);
void gpm_BuildSkinnedBuffers(int32_t memoryKind);
// Fills binding A and/or B, whichever has the given memory kind.
void gpm_SetModelBinding(ModelRecord* record, gfx8::VertexBuffer* vb, int32_t baseVertex, gfx8::IndexBuffer* ib,
                         int32_t baseIndex, int32_t stride, uint32_t vertexFormat, int32_t memoryKind);
// The model's indices into dest, every item's groups in the order of the
// index bases, then the special records'; their number.
int32_t gpm_CopyModelIndices(const ModelRecord* record, uint16_t* dest);
// The eight families in building order, then the shared dynamic buffers;
// 0, or -1 when the dynamic index buffer cannot be made.
int32_t gpm_BuildAllBuffers();
// Every listed buffer released (last first) and the lists emptied; the
// dynamic buffers released.
void gpm_ReleaseAllBuffers();
