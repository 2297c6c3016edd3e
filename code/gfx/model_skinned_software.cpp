// A palette-skinned group blended on the processor into the model
// manager's dynamic vertex buffer, for devices that can neither run the
// skinning shaders nor blend by index. The blending is the world
// renderer's, through the game's record.
#include <cstring>

#include "gfx/gfx_game.h"
#include "gfx/glib2/ghw.h"
#include "gfx/model_buffers.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "gfx/vertex_formats.h"

int32_t model_SkinSoftware(const ModelGroup* group, const RenderMatrix* bones, gfx8::VertexBuffer* source,
                           gfx8::IndexBuffer* indices, const ModelBinding* binding) {
    gfx8::Device* d = Ghw::GetDevice();
    const auto blend = gfx_Game.skinVertices;
    if (d == nullptr || source == nullptr || blend == nullptr) return -1;
    const uint8_t* g = group->bytes;
    // The palette: the group's bones in list order, the identity past them,
    // so that every bone byte a vertex may hold (at most 15) reads a matrix.
    const int32_t count = static_cast<int8_t>(g[kGroupBoneCount]);
    if (count < 0 || count > kModelMaxGroupBones) return -1;
    gfx8::Matrix palette[kModelMaxGroupBones];
    for (int32_t j = 0; j < kModelMaxGroupBones; ++j) {
        if (j < count && g[kGroupBones + j] >= kModelMaxSegments) return -1;
        palette[j] = j < count ? model_ToDevice(bones[g[kGroupBones + j]])
                               : gfx8::Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    }
    // The span is the highest vertex index: one vertex more.
    const uint64_t v = uint64_t{gpm_ReadU32(g + kGroupVertexSpan)} + 1;
    const uint64_t start = uint64_t{gpm_ReadU32(g + kGroupFirstVertex)} + static_cast<uint32_t>(binding->baseVertex);
    gfx8::VertexBufferDesc desc{};
    if (gfx8::Failed(source->GetDesc(&desc)) || (start + v) * sizeof(SkinVertexIn) > desc.Size) return -1;

    uint8_t* from = nullptr;
    if (gfx8::Failed(source->Lock(0, 0, &from, gfx8::LOCK_READONLY | gfx8::LOCK_NOSYSLOCK)) || from == nullptr)
        return -1;
    DynamicVB& dynamic = gpm_Buffers.dynamicVB;
    uint32_t first = 0;
    void* to = nullptr;
    const bool locked = dynamic.Lock(static_cast<uint32_t>(v), &first, &to) == 0;
    if (locked) {
        blend(reinterpret_cast<const SkinVertexIn*>(from) + start, static_cast<SkinVertexOut*>(to),
              static_cast<int32_t>(v), palette);
        dynamic.UnlockUsed(static_cast<uint32_t>(v));
    }
    source->Unlock();
    if (!locked) return -1;
    d->SetStreamSource(0, dynamic.buffer, sizeof(SkinVertexOut));
    d->SetIndices(indices, first);
    d->SetVertexShader(kSkinVertexOutFvf);
    return 0;
}
