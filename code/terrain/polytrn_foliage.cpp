// The foliage sets: a kind's model and stamp-down texture, its buffers of
// up to 128 cells below 65,535 vertices, and the cells filled into the slot
// least recently used. A kind with no slots or no indexes has no buffers
// and never draws (logged once a mission).
#include "terrain/polytrn_foliage.h"

#include <cstdio>
#include <cstring>

#include "gfx/glib2/gmaterial.h"
#include "gfx/model_apply.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "gfx/texload.h"
#include "runtime/errlog.h"

namespace {

constexpr uint32_t kModelLoadFlags = 0x40000, kModelLoadMask = 0x30000f;
constexpr uint32_t kStampTextureFlags = 0x100001;
constexpr uint32_t kStampMaterialFlags = 1617;

// Zero is a valid cell key, so empty slots need -1 after the memset. Buffer pointers are dropped
// without a Release, so a set that may own buffers goes through set_Release instead.
void set_Clear(FoliageSet* set) {
    std::memset(set, 0, sizeof *set);
    for (FoliageSlot& slot : set->slots) slot.key = -1;
}

// May be called twice in a row, because the clear leaves null pointers behind. It also wipes the
// kind, which callers have to set again.
void set_Release(FoliageSet* set) {
    if (set->vertexBuffer != nullptr) set->vertexBuffer->Release();
    if (set->indexBuffer != nullptr) set->indexBuffer->Release();
    set_Clear(set);
}

void foliage_LogEmpty(int32_t kind, const char* why) {
    TerrainFoliage& f = polytrn_Foliage;
    // Buffers are made again after each device reset, so without this bit the same line would be
    // written every time. Kind 2 uses the bit of value 4.
    if (f.emptyLogged & 1u << kind) return;
    f.emptyLogged |= 1u << kind;
    char line[128];
    std::snprintf(line, sizeof line, "Polytrn: foliage kind %d %s; it is not drawn", kind, why);
    errlog_Write(line);
}

// The model's vertices and its first sub-model's first index list; a
// model whose indexes reach past its vertices is taken as having none.
void foliage_TakeModel(FoliageModel* m, ModelHandle handle) {
    // The handle is kept before any check. A model that fails a later one still has a handle but
    // zero counts, so polytrn_CreateFoliageBuffers logs it instead of passing over it as a kind
    // with no model.
    m->handle = handle;
    const ModelRecord* record = gpm_RecordOf(handle);
    if (handle == nullptr || record->kind != 1) return;
    const int32_t vertexCount = gpm_VertexCount(handle);
    const ModelRModel* rmodel = handle->blocks.rmodels[0];
    if (handle->blocks.vertices == nullptr || vertexCount <= 0 || rmodel == nullptr) return;
    // This points into the model's own block and copies nothing, so the model has to stay loaded
    // for as long as cells are filled from it.
    m->vertices = reinterpret_cast<const FoliageVertex*>(handle->blocks.vertices);
    m->vertexCount = vertexCount;
    m->rmodel = rmodel;
    if (rmodel->groupCount <= 0 || rmodel->groups == nullptr) return;
    const ModelGroup& group = rmodel->groups[0];
    m->material = group.material;
    const int32_t count = gpm_ReadU16(group.bytes + kGroupIndexCount);
    const uint16_t* indexes = reinterpret_cast<const uint16_t*>(group.indices);
    if (indexes == nullptr || count <= 0) return;
    // polytrn_PlaceFoliage copies these indexes with only a base added, so one past the end would
    // reach into the next plant's vertices. With 50 vertices, an index of 50 refuses the whole
    // list.
    for (int32_t i = 0; i < count; ++i)
        if (indexes[i] >= vertexCount) return;
    m->indexes = indexes;
    m->indexCount = count;
}

// A key of -1 matches any empty slot, so a caller that must not get one has to test the key's sign
// itself.
int32_t set_Find(const FoliageSet* set, int32_t key) {
    for (int32_t s = 0; s < set->slotCount; ++s)
        if (set->slots[s].key == key) return s;
    return -1;
}

// Compares ages, counted back from the given frame. At frame 10, slots last used at 7, 3 and 3
// have ages 3, 7 and 7, and the strict comparison picks slot 1, the first of the equals. The set
// must have at least one slot.
int32_t set_Oldest(const FoliageSet* set, int32_t frame) {
    int32_t oldest = 0;
    for (int32_t s = 1; s < set->slotCount; ++s)
        if (frame - set->slots[s].lastUsed > frame - set->slots[oldest].lastUsed) oldest = s;
    return oldest;
}

// The cell into slot s through locks of its two ranges.
void set_Fill(FoliageSet* set, int32_t s, int32_t key) {
    FoliageSlot& slot = set->slots[s];
    // A slot spans room for all 36 plants however many are placed, so its offset follows from its
    // number alone. A model of 100 vertices takes 3,600 vertices or 158,400 bytes a slot, and slot
    // 2 starts at byte 316,800.
    const uint32_t vertexSpan = static_cast<uint32_t>(set->verticesPerCell) * kFoliageStride;
    const uint32_t indexSpan = static_cast<uint32_t>(set->indexesPerCell) * 2;
    uint8_t* vertices = nullptr;
    uint8_t* indexes = nullptr;
    // Zeroed before the locks, so that a failed lock leaves a cell that draws nothing. The key is
    // stored even then, and the cell counts as cached until its slot is reused.
    slot.indexCount = slot.vertexCount = slot.zero = 0;
    if (gfx8::Succeeded(set->vertexBuffer->Lock(static_cast<uint32_t>(s) * vertexSpan, vertexSpan, &vertices,
                                                set->lockFlags)) &&
        vertices != nullptr) {
        if (gfx8::Succeeded(set->indexBuffer->Lock(static_cast<uint32_t>(s) * indexSpan, indexSpan, &indexes,
                                                   set->lockFlags)) &&
            indexes != nullptr) {
            polytrn_PlaceFoliage(set->kind, key, reinterpret_cast<FoliageVertex*>(vertices),
                                 reinterpret_cast<uint16_t*>(indexes), &slot.indexCount, &slot.vertexCount, &slot.zero);
            set->indexBuffer->Unlock();
        }
        set->vertexBuffer->Unlock();
    }
    // Counted in indexes, not bytes. The indexes themselves start from the cell's first vertex, so
    // drawing also needs the slot's base vertex, which polytrn_GetFoliageCellMesh supplies.
    slot.indexBase = s * set->indexesPerCell;
    slot.key = key;
    // Gives the slot age 0, so the next set_Oldest of the same pass turns to another slot while an
    // older one remains.
    slot.lastUsed = polytrn_Foliage.frame;
}

}  // namespace

// Nothing is released here, so polytrn_ReleaseFoliage has to come first if buffers or stamp
// textures are still held.
void polytrn_ResetFoliage() {
    std::memset(&polytrn_Foliage, 0, sizeof polytrn_Foliage);
    for (FoliageSet& set : polytrn_Foliage.sets) set_Clear(&set);
}

void polytrn_SetFoliageSpecs(const FoliageSpec specs[kTerrainFoliageSets]) {
    // The size is taken from the destination because the array parameter is really a pointer, and
    // its sizeof would be that of a pointer.
    std::memcpy(polytrn_Foliage.specs, specs, sizeof polytrn_Foliage.specs);
}

// Reads the stored specs, so polytrn_SetFoliageSpecs must have run. Old model entries are
// overwritten without releasing their stamp textures.
void polytrn_InitFoliage(int32_t, int32_t, const uint16_t*) {
    TerrainFoliage& f = polytrn_Foliage;
    for (FoliageModel& m : f.models) m = FoliageModel{};
    for (int32_t k = 0; k < kTerrainFoliageSets; ++k) {
        const FoliageSpec& spec = f.specs[k];
        FoliageModel& m = f.models[k];
        if (spec.graphic[0] != '\0') {
            gpm_SetLoadOptions(kModelLoadFlags, kModelLoadMask);
            int32_t isNew = 0;
            foliage_TakeModel(&m, gpm_LoadModel(spec.graphic, &isNew));
        }
        if (spec.stampdownFile[0] != '\0') {
            m.stampTexture = tex_LoadByName(spec.stampdownFile, 0, kStampTextureFlags);
            if (m.stampTexture != nullptr) m.stampMaterial = GMaterial::Create(m.stampTexture, kStampMaterialFlags);
        }
    }
    // Puts the load options back to zero so that later model loads do not inherit the foliage's.
    gpm_SetLoadOptions(0, 0);
    // Comes after all the loads, since buffer sizes follow from each model's vertex and index
    // counts.
    polytrn_CreateAllFoliageBuffers();
}

// Adds whole cells while the total stays strictly below the limit. For 100 vertices a cell takes
// 3,600, so 18 slots (64,800) fit and a 19th (68,400) does not. 1,820 vertices still give one
// slot, 1,821 give none. The 64-bit sums keep a huge count from overflowing.
int32_t polytrn_FoliageSlotCount(int32_t vertexCount) {
    if (vertexCount <= 0) return 0;
    const int64_t perCell = int64_t{kFoliageCandidates} * vertexCount;
    int64_t total = 0;
    int32_t slots = 0;
    while (slots < kFoliageMaxSlots && total + perCell < kFoliageVertexLimit) {
        total += perCell;
        ++slots;
    }
    return slots;
}

void polytrn_CreateFoliageBuffers(FoliageSet* set, int32_t kind) {
    // Makes the call repeatable on a live set, and leaves slotCount at 0 for every early return
    // below, which the update and lookup functions take as "no buffers".
    set_Release(set);
    set->kind = kind;
    const FoliageModel& m = polytrn_Foliage.models[kind];
    if (m.handle == nullptr) return;
    // Sized for the worst case, in which all 36 candidates of a cell are placed.
    set->verticesPerCell = kFoliageCandidates * m.vertexCount;
    set->indexesPerCell = kFoliageCandidates * m.indexCount;
    CapsSummary caps{};
    Ghw::GetCaps(&caps);
    // One flag decides both usage and lock mode, because a no-overwrite lock is only valid on a
    // dynamic buffer.
    const bool dynamic = caps.notNv0110 == 0;
    set->usage = gfx8::USAGE_WRITEONLY | (dynamic ? uint32_t{gfx8::USAGE_DYNAMIC} : 0u);
    set->lockFlags = dynamic ? uint32_t{gfx8::LOCK_NOOVERWRITE} : 0u;
    const int32_t slots = polytrn_FoliageSlotCount(m.vertexCount);
    if (slots == 0) return foliage_LogEmpty(kind, "has too many vertices for one cell");
    if (m.indexCount == 0) return foliage_LogEmpty(kind, "has no indexes");
    gfx8::Device* device = Ghw::GetDevice();
    if (device == nullptr) return;
    const uint32_t indexBytes = static_cast<uint32_t>(slots * set->indexesPerCell * 2);
    const uint32_t vertexBytes = static_cast<uint32_t>(slots * set->verticesPerCell * kFoliageStride);
    const bool made = gfx8::Succeeded(device->CreateIndexBuffer(indexBytes, set->usage, gfx8::FMT_INDEX16,
                                                                 gfx8::POOL_DEFAULT, &set->indexBuffer)) &&
                      gfx8::Succeeded(device->CreateVertexBuffer(vertexBytes, set->usage, kFoliageFormat,
                                                                  gfx8::POOL_DEFAULT, &set->vertexBuffer));
    // The index buffer may exist although the vertex buffer failed, so both go through
    // set_Release. That clears the kind, hence the line after it.
    if (!made) {
        set_Release(set);
        set->kind = kind;
        return;
    }
    // Set last, so a slot count above zero means that both buffers exist.
    set->slotCount = slots;
}

void polytrn_CreateAllFoliageBuffers() {
    for (int32_t k = 0; k < kTerrainFoliageSets; ++k) polytrn_CreateFoliageBuffers(&polytrn_Foliage.sets[k], k);
}

// The stamp textures and materials go as well, and polytrn_CreateAllFoliageBuffers does not load
// them again. The models' handles and vertex pointers stay, so buffers can be rebuilt without a
// reload.
void polytrn_ReleaseFoliage() {
    for (FoliageSet& set : polytrn_Foliage.sets) set_Release(&set);
    for (FoliageModel& m : polytrn_Foliage.models) {
        if (m.stampMaterial != nullptr) GMaterial::Release(m.stampMaterial);
        if (m.stampTexture != nullptr) GTexture::Release(m.stampTexture);
        m.stampMaterial = nullptr;
        m.stampTexture = nullptr;
    }
}

// Works in two passes: cells already held are stamped with the new frame first, then the missing
// ones are filled. Filling at once could evict a cell whose key comes later in the list. If
// distinct keys outnumber the slots, some cells still end up without one.
void polytrn_FillFoliageCells(FoliageSet* set, const uint32_t* keys, int32_t count) {
    TerrainFoliage& f = polytrn_Foliage;
    // The counter is shared by all sets and rises once a call, so ages count calls, not drawn
    // frames.
    ++f.frame;
    for (int32_t s = 0; s < set->slotCount; ++s) set->slots[s].used = 0;
    // The keys no slot holds, each once: at most one a slot is filled.
    int32_t missing[kFoliageMaxSlots];
    int32_t missingCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t key = static_cast<int32_t>(keys[i]);
        const int32_t s = set_Find(set, key);
        if (s >= 0) {
            set->slots[s].used = 1;
            set->slots[s].lastUsed = f.frame;
            continue;
        }
        bool listed = false;
        for (int32_t m = 0; m < missingCount && !listed; ++m) listed = missing[m] == key;
        // The cap at slotCount, itself at most 128, also keeps the write inside the array. Keys
        // beyond it are dropped for this call.
        if (!listed && missingCount < set->slotCount) missing[missingCount++] = key;
    }
    // The oldest slot is looked up anew for each key, because every fill changes the ages.
    for (int32_t m = 0; m < missingCount; ++m) set_Fill(set, set_Oldest(set, f.frame), missing[m]);
}

void polytrn_UpdateFoliage(int32_t kind, const uint32_t* keys, int32_t count) {
    if (kind < 0 || kind >= kTerrainFoliageSets || keys == nullptr) return;
    FoliageSet* set = &polytrn_Foliage.sets[kind];
    // Without slots the buffer pointers are null, and set_Fill would lock through them.
    if (polytrn_Foliage.models[kind].handle == nullptr || set->slotCount == 0) return;
    polytrn_FillFoliageCells(set, keys, count);
}

// A lookup does not refresh the slot's age; only polytrn_FillFoliageCells does.
int32_t polytrn_GetFoliageCellMesh(int32_t kind, uint32_t key, LodCellMesh* out) {
    if (kind < 0 || kind >= kTerrainFoliageSets) return -1;
    const FoliageSet& set = polytrn_Foliage.sets[kind];
    const FoliageModel& m = polytrn_Foliage.models[kind];
    if (m.handle == nullptr || set.slotCount == 0) return -1;
    const int32_t s = set_Find(&set, static_cast<int32_t>(key));
    // The sign test rejects -1, which set_Find would match to an empty slot.
    if (s < 0 || static_cast<int32_t>(key) < 0) return -1;
    const FoliageSlot& slot = set.slots[s];
    *out = LodCellMesh{set.vertexBuffer, set.indexBuffer, s * set.verticesPerCell, slot.vertexCount,
                       slot.indexBase, slot.indexCount, 0};
    // Changes the current material as a side effect, so the mesh is meant to be drawn before
    // another kind's is fetched.
    if (m.rmodel != nullptr && m.material != nullptr) model_ApplyMaterial(m.rmodel, m.material, 0);
    return 0;
}
