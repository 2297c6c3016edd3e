// Loads untrusted bytes as a .3DI model through the model manager under one
// of its capability sets (byte 0 of the input picks it, the rest is the
// file), on the layer's null executor: the model read, its textures and
// materials set up, its buffers built, the planes of every occluder cast,
// every rigid render model drawn once, every skinned one once in each of
// its kind's modes and once as the device picks, and everything released.
// Whatever the bytes, a load fails or gives a
// model whose groups keep to their materials and vertices, every binding
// lies inside its buffer, and once the model is unloaded the heap holds
// what it held before.
#include <cstddef>
#include <cstdint>

#include "fuzz_ghw.h"
#include "fuzz_support.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/gsys.h"
#include "gfx/model_draw.h"
#include "gfx/model_buffers.h"
#include "gfx/model_manager.h"
#include "runtime/file.h"

namespace {

void fuzz_Setup() {
    fuzz_InitHeaps();
    fuzz_OpenGraphicsLayer();
    gsys_ResetScene(1000);
    gsys_SetViewport(0, 0, 64, 48);
    RenderMatrix view;
    math_MatTranslate(&view, 0.0f, 0.0f, 5.0f);
    gsys_SetCamera(&view, 90.0f);
}

// The manager's mission start, then the capability copy the choice gives.
void fuzz_SetCaps(uint8_t choice) {
    gpm_Init(0);
    gpm_File.hwTnL = (choice & 1) == 0;
    gpm_File.hwVertexShaders = (choice & 2) == 0;
    gpm_File.hwPixelShaders = gpm_File.hwVertexShaders;
    gpm_File.paletteSkinning = (choice & 4) != 0;
    gpm_File.tint = (choice & 8) ? 0xFF8040 : 0;
    gpm_File.variant = (choice >> 4) & 3;
}

void fuzz_CheckBinding(const ModelRecord& r, const ModelBinding& b) {
    if (b.vertexBuffer == nullptr) return;
    gfx8::VertexBufferDesc desc{};
    fuzz_Check(b.vertexBuffer->GetDesc(&desc) == 0);
    const int64_t end = (int64_t{b.baseVertex} + gpm_VertexCount(&r.header)) * b.stride;
    fuzz_Check(b.baseVertex >= 0 && end <= int64_t{desc.Size});
}

void fuzz_CheckModel(const ModelRecord& r) {
    const ModelHeader& h = r.header;
    const int32_t vertices = gpm_VertexCount(&h);
    fuzz_Check(vertices >= 0 && vertices < kModelMaxVertices);
    for (const ModelRModel* rm : h.blocks.rmodels) {
        if (rm == nullptr) continue;
        fuzz_Check(rm->segmentCount >= 0 && rm->segmentCount <= kModelMaxSegments);
        for (int32_t g = 0; g < rm->groupCount; ++g) {
            const ModelGroup& group = rm->groups[g];
            fuzz_Check(group.material >= rm->materials && group.material < rm->materials + rm->materialCount);
            const int32_t first = gpm_ReadI32(group.bytes + kGroupFirstVertex);
            for (uint32_t i = 0; i < gpm_ReadU16(group.bytes + kGroupIndexCount); ++i)
                fuzz_Check(first + gpm_ReadU16(group.indices + 2 * i) < vertices);
        }
    }
    for (const ModelBinding& b : r.bindings) fuzz_CheckBinding(r, b);
    static const float kMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static const float kEye[3] = {0.5f, 0.5f, -5.0f};
    float edges[4 * kModelOccluderListMax], backs[4 * kModelOccluderListMax];
    for (int32_t i = 0; h.blocks.occluders && i < gpm_OccluderCount(&h); ++i) {
        int32_t edgeCount = -1, backCount = -1;
        gpm_GetOccluderPlanes(&h.blocks.occluders[i], kMatrix, kEye, edges, &edgeCount, backs, &backCount);
        fuzz_Check(edgeCount >= 0 && edgeCount <= kModelOccluderListMax);
        fuzz_Check(backCount >= 0 && backCount <= kModelOccluderListMax);
    }
}

// Each rigid render model drawn once with every segment visible, its
// translucent parts flushed; each skinned one in modes 1 to 3 (kind 3) or
// its one way (kind 2), then as the device picks. Every draw ends with the
// device's blend mode off.
void fuzz_DrawModel(const ModelRecord& r) {
    static RenderMatrix inputs[kModelMaxSegments];
    for (RenderMatrix& m : inputs) math_MatIdentity(&m);
    gsys_BeginFrame();
    for (const ModelRModel* rm : r.header.blocks.rmodels) {
        if (rm == nullptr) continue;
        if ((rm->header[kRModelFlags] & kRModelSkinned) == 0) {
            model_DrawSegmented(rm, inputs);
            continue;
        }
        if (r.kind == 3)
            for (int32_t mode = 1; mode <= 3; ++mode) model_DrawBlendedP(rm, inputs, nullptr, mode);
        else
            model_DrawBlendedS(rm, inputs, nullptr);
        model_DrawSkinned(rm, inputs);
        fuzz_Check(model_Words.deviceBlend == 0 && model_Words.requestedBlend == 0);
    }
    gsys_FlushDeferred();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (fuzz_Setup(), true);
    (void)ready;
    if (size < 1) return 0;
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    fuzz_SetCaps(data[0]);
    fuzz_WriteFile("F.3DI", data + 1, size - 1);
    ModelHandle h = gpm_LoadModel("F", nullptr);
    if (h != nullptr) {
        gpm_ReloadTextures();
        gpm_BuildVertexBuffers();
        fuzz_CheckModel(*gpm_RecordOf(h));
        fuzz_DrawModel(*gpm_RecordOf(h));
        gpm_FreeTextures();
    }
    gpm_UnloadAll();
    GTexture::DestroyAll();
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    file_ResetHandles();
    return 0;
}
