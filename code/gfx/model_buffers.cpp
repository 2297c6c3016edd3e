// The model buffers: sorting into families, the four builders, the index
// copy and the bindings, the shared dynamic buffers and the release.
#include "gfx/model_buffers.h"

#include "gfx/glib2/ghw.h"
#include "gfx/model_shaders.h"

// Packs the loaded models into shared vertex and index buffers. gpm_BuildAllBuffers sorts the
// models not yet built into queues by memory kind and vertex layout, and the builders then empty
// each queue in batches, with one buffer pair to a batch. Each filled model is bound to the
// buffers and to the place where its own data starts. The queues, the lists of buffers and the
// dynamic buffers live in gpm_Buffers, so sorting must come before building, and
// gpm_ReleaseAllBuffers works from those lists.
ModelBufferWords gpm_Buffers;

// The buffer lists are forgotten without a Release on their entries, so gpm_ReleaseAllBuffers has
// to run first if there are any.
void gpm_ResetBufferWords() { gpm_Buffers = ModelBufferWords{}; }

namespace {

// Memory kind 1 system, 2 video: the queue index, usage and pool.
int32_t slotOf(int32_t memoryKind) { return memoryKind == 1 ? 0 : 1; }
uint32_t usageOf(int32_t memoryKind) { return memoryKind == 1 ? 0x18 : 0x8; }
uint32_t poolOf(int32_t memoryKind) { return memoryKind == 1 ? gfx8::POOL_SYSTEMMEM : gfx8::POOL_DEFAULT; }

// Each slot has its own link in the record, so a model can wait in a system and a video queue at
// once.
void push(ModelFamilyQueue* q, ModelRecord* r, int32_t slot) {
    r->familyNext[slot] = nullptr;
    if (q->last != nullptr)
        q->last->familyNext[slot] = r;
    else
        q->first = r;
    q->last = r;
    ++q->count;
}

// The queue must not be empty. Taking the last record also clears the tail, so that the next push
// starts a new chain.
ModelRecord* pop(ModelFamilyQueue* q, int32_t slot) {
    ModelRecord* r = q->first;
    q->first = r->familyNext[slot];
    if (q->first == nullptr) q->last = nullptr;
    r->familyNext[slot] = nullptr;
    --q->count;
    return r;
}

ModelFamily layoutOf(const ModelRecord* r) {
    if (r->kind == 2) return kFamilySkinnedOld;
    if (r->kind == 3) return kFamilySkinned;
    // The tangent layout needs both the extra vertex stream and hardware vertex processing; a
    // model lacking either is drawn as segmented.
    return r->header.blocks.vertexStream != nullptr && gpm_File.hwTnL ? kFamilyTangent : kFamilySegmented;
}

struct Layout {
    const char* line;
    uint32_t size;
    uint32_t fvf;  // 0: drawn through a declaration
};
// Indexed by ModelFamily, so the rows must keep the order of that enumeration.
const Layout kLayouts[kFamilyLayouts] = {
    {"Creating VB - Segmented: %ld models\n", 44, kModelFvfSegmented},
    {"Creating VB - SegTangent: %ld models\n", 68, 0},
    {"Creating VB - Skinned OLD: %ld models\n", 48, kModelFvfSkinnedOld},
    {"Creating VB - Skinned: %ld models\n", 60, 0},
};

// Tangent and palette vertices are described by a declaration, the other two layouts by their
// vertex format code.
uint32_t formatOf(ModelFamily family) {
    if (family == kFamilyTangent) return ModelDeclTangent;
    if (family == kFamilySkinned) return ModelDeclPalette;
    return kLayouts[family].fvf;
}

void copyVertices(const ModelRecord* r, ModelFamily family, uint8_t* dest) {
    const int32_t n = gpm_VertexCount(&r->header);
    const uint8_t* src = r->header.blocks.vertices;
    if (n <= 0 || src == nullptr) return;
    if (family != kFamilyTangent) {
        std::memcpy(dest, src, static_cast<size_t>(n) * kLayouts[family].size);
        return;
    }
    // Tangent vertices are woven from two sources, 44 bytes of the plain vertex and 24 of the
    // stream, 68 in all: vertex 2 starts at byte 136 and its stream part at 180. layoutOf gives
    // this family only to models that have a stream.
    const uint8_t* stream = r->header.blocks.vertexStream + kModelStreamPrefixSize;
    for (int32_t i = 0; i < n; ++i) {
        std::memcpy(dest + int64_t{i} * 68, src + int64_t{i} * 44, 44);
        std::memcpy(dest + int64_t{i} * 68 + 44, stream + int64_t{i} * kModelStreamVertexSize, 24);
    }
}

// A buffer onto its list; false at the 65th.
template <typename Buffer>
bool listBuffer(Buffer* b, Buffer** list, int32_t* count) {
    if (*count >= kModelBufferMax) {
        gpm_Diag("Too many model buffers (max is %d)\n", kModelBufferMax);
        // The caller gives up its buffer either way: it is on the list or released here.
        b->Release();
        return false;
    }
    list[(*count)++] = b;
    return true;
}

void buildFamily(ModelFamily family, int32_t memoryKind) {
    if (memoryKind != 1 && memoryKind != 2) return;
    const int32_t slot = slotOf(memoryKind);
    ModelFamilyQueue* q = &gpm_Buffers.families[slot][family];
    const Layout& layout = kLayouts[family];
    gfx8::Device* device = Ghw::GetDevice();
    while (q->count > 0) {
        // The reader refuses models too large for a batch, so a batch takes one at least.
        int32_t models = 0;
        // Wide totals, so that the sums cannot overflow before they are checked and turned into
        // byte sizes.
        int64_t vertexTotal = 0, indexTotal = 0;
        for (ModelRecord* r = q->first;
             r != nullptr && (models == 0 || vertexTotal + gpm_VertexCount(&r->header) < kModelMaxVertices);
             r = r->familyNext[slot]) {
            ++models;
            vertexTotal += gpm_VertexCount(&r->header);
            indexTotal += r->indexCount;
        }
        // The batch leaves the queue marked built, bound only when its buffers are filled.
        auto take = [&](auto&& bind) {
            for (int32_t i = 0; i < models; ++i) {
                ModelRecord* r = pop(q, slot);
                // Set even when the batch failed, so the sorter passes these models over from now
                // on; without a binding from this batch they have no place in its buffers.
                r->buffersBuilt = 1;
                bind(r);
            }
        };
        auto unbound = [](ModelRecord*) {};
        gpm_Diag(layout.line, static_cast<long>(models));
        // An empty batch still asks for room for one vertex and one index, so the size is never
        // zero.
        const uint32_t vertexBytes = static_cast<uint32_t>((vertexTotal > 0 ? vertexTotal : 1) * layout.size);
        const uint32_t indexBytes = static_cast<uint32_t>((indexTotal > 0 ? indexTotal : 1) * 2);
        gfx8::VertexBuffer* vb = nullptr;
        gfx8::IndexBuffer* ib = nullptr;
        // The steps stop at the first failure. A vertex buffer already listed when the index
        // buffer fails stays on the list and is released with the rest.
        if (device == nullptr ||
            !gfx8::Succeeded(
                device->CreateVertexBuffer(vertexBytes, usageOf(memoryKind), layout.fvf, poolOf(memoryKind), &vb)) ||
            !listBuffer(vb, gpm_Buffers.vertexBuffers, &gpm_Buffers.vertexBufferCount) ||
            !gfx8::Succeeded(device->CreateIndexBuffer(indexBytes, usageOf(memoryKind), gfx8::FMT_INDEX16,
                                                       poolOf(memoryKind), &ib)) ||
            !listBuffer(ib, gpm_Buffers.indexBuffers, &gpm_Buffers.indexBufferCount)) {
            // A failed creation ends the whole family: this batch is marked built, and later ones
            // stay in the queue unmarked. A failed lock below gives up only its own batch.
            take(unbound);
            return;
        }
        uint8_t* vertices = nullptr;
        uint8_t* indices = nullptr;
        if (!gfx8::Succeeded(vb->Lock(0, 0, &vertices, 0))) {
            take(unbound);
            continue;
        }
        if (!gfx8::Succeeded(ib->Lock(0, 0, &indices, 0))) {
            // The vertex buffer is already locked here and must be unlocked before the batch is
            // dropped.
            vb->Unlock();
            take(unbound);
            continue;
        }
        int32_t baseVertex = 0, baseIndex = 0;
        // Models are filled in queue order, the order in which they were counted. With segmented
        // models of 100 and 50 vertices, the second starts at vertex 100, byte 4400.
        take([&](ModelRecord* r) {
            copyVertices(r, family, vertices + int64_t{baseVertex} * layout.size);
            // The index buffer was sized from the records' indexCount, so that count must cover
            // all that is copied here, or the write would run past the end.
            const int32_t copied =
                gpm_CopyModelIndices(r, reinterpret_cast<uint16_t*>(indices + int64_t{baseIndex} * 2));
            gpm_SetModelBinding(r, vb, baseVertex, ib, baseIndex, static_cast<int32_t>(layout.size),
                                formatOf(family), memoryKind);
            baseVertex += gpm_VertexCount(&r->header);
            baseIndex += copied;
        });
        ib->Unlock();
        vb->Unlock();
    }
}

}  // namespace

void gpm_SortModelsIntoFamilies() {
    for (auto& kind : gpm_Buffers.families)
        for (ModelFamilyQueue& q : kind) q = ModelFamilyQueue{};
    for (ModelRecord* r = gpm_File.head; r != nullptr; r = r->next) {
        if (r->buffersBuilt) continue;
        const ModelFamily family = layoutOf(r);
        // A model can ask for two memory kinds, and is queued in each that is 1 or 2. If both are
        // the same it is queued once, or its data would be stored twice.
        const int32_t a = r->memoryKind[0], b = r->memoryKind[1];
        if (b == 1 || b == 2) push(&gpm_Buffers.families[slotOf(b)][family], r, slotOf(b));
        if (a != b && (a == 1 || a == 2)) push(&gpm_Buffers.families[slotOf(a)][family], r, slotOf(a));
    }
    const auto& f = gpm_Buffers.families;
    gpm_Diag(
        "Model Count - Vid Segmented: %ld\nModel Count - Vid SegTangent: %ld\nModel Count - Vid Skinned:   %ld\n"
        "Model Count - Sys Segmented: %ld\nModel Count - Sys SegTangent: %ld\nModel Count - Sys Skinned:   %ld\n\n",
        static_cast<long>(f[1][kFamilySegmented].count), static_cast<long>(f[1][kFamilyTangent].count),
        static_cast<long>(f[1][kFamilySkinned].count), static_cast<long>(f[0][kFamilySegmented].count),
        static_cast<long>(f[0][kFamilyTangent].count), static_cast<long>(f[0][kFamilySkinned].count));
}

void gpm_BuildSegmentedBuffers(int32_t memoryKind) { buildFamily(kFamilySegmented, memoryKind); }
void gpm_BuildTangentBuffers(int32_t memoryKind) { buildFamily(kFamilyTangent, memoryKind); }
void gpm_BuildSkinnedOldBuffers(int32_t memoryKind) { buildFamily(kFamilySkinnedOld, memoryKind); }
void gpm_BuildSkinnedBuffers(int32_t memoryKind) { buildFamily(kFamilySkinned, memoryKind); }

void gpm_SetModelBinding(ModelRecord* record, gfx8::VertexBuffer* vb, int32_t baseVertex, gfx8::IndexBuffer* ib,
                         int32_t baseIndex, int32_t stride, uint32_t vertexFormat, int32_t memoryKind) {
    // Both bindings are filled when they name the same kind, which is why one place in the queue
    // is enough for such a model.
    for (int b = 0; b < 2; ++b) {
        if (record->memoryKind[b] != memoryKind) continue;
        record->bindings[b] = ModelBinding{vb, ib, baseVertex, baseIndex, stride, memoryKind == 1 ? 1 : 0};
    }
    // One format serves both bindings, since the layout does not depend on the memory kind.
    record->vertexFormat = vertexFormat;
}

// Lays the indices out render model by render model, the groups first and then the specials. This
// order decides where each run lies behind the model's base index. Returns the number of indices,
// by which the builder moves on to the next model.
int32_t gpm_CopyModelIndices(const ModelRecord* record, uint16_t* dest) {
    int32_t n = 0;
    auto copy = [&](const uint8_t* indices, int32_t count) {
        if (count > 0) std::memcpy(dest + n, indices, static_cast<size_t>(count) * 2);
        n += count;
    };
    for (const ModelRModel* rm : record->header.blocks.rmodels) {
        if (rm == nullptr) continue;
        for (int32_t g = 0; g < rm->groupCount; ++g)
            copy(rm->groups[g].indices, gpm_ReadU16(rm->groups[g].bytes + kGroupIndexCount));
        for (int32_t s = 0; s < rm->specialCount; ++s)
            copy(rm->specials[s].indices, gpm_ReadU16(rm->specials[s].bytes + kSpecialIndexCount));
    }
    return n;
}

int32_t gpm_BuildAllBuffers() {
    gpm_SortModelsIntoFamilies();
    // Video memory is filled before system memory. A model waiting in both queues is built twice,
    // because the builders do not look at the built mark.
    for (int32_t kind : {2, 1}) {
        gpm_BuildSegmentedBuffers(kind);
        gpm_BuildTangentBuffers(kind);
        gpm_BuildSkinnedBuffers(kind);
        gpm_BuildSkinnedOldBuffers(kind);
    }
    // A palette group's span is its highest index: one vertex more.
    const int32_t span = gpm_File.maxSkinSpan + 1;
    // A highest span of 99 asks for 100 vertices, raised to the minimum when that is larger.
    gpm_Buffers.dynamicVB.Create(kModelFvfSegmented, 44, span > kModelDynamicMinVertices ? span : kModelDynamicMinVertices);
    // Without skinned groups no dynamic index is ever drawn.
    if (gpm_File.maxSkinIndices == 0) return 0;
    return gpm_Buffers.dynamicIB.Create(static_cast<uint32_t>(gpm_File.maxSkinIndices)) == 0 ? 0 : -1;
}

// Takes the lists from the end, lowering the count before each release, so a second call finds
// them empty. Buffers in the default pool must be gone before a Direct3D 8 device can be reset.
void gpm_ReleaseAllBuffers() {
    ModelBufferWords& w = gpm_Buffers;
    while (w.vertexBufferCount > 0) {
        w.vertexBuffers[--w.vertexBufferCount]->Release();
        w.vertexBuffers[w.vertexBufferCount] = nullptr;
    }
    while (w.indexBufferCount > 0) {
        w.indexBuffers[--w.indexBufferCount]->Release();
        w.indexBuffers[w.indexBufferCount] = nullptr;
    }
    w.dynamicIB.Release();
    w.dynamicVB.Release();
}
