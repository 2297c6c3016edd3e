/*
 * Turns packed cell keys into drawable meshes, with one cache of slots and buffers per level of
 * detail. Set-up sizes each level's slots from the detail setting and creates the buffers. An
 * update marks the requested cells already held and decodes missing ones into the slots unused for
 * longest, and a lookup returns one cell's buffer ranges for a morph step. The state is
 * polytrn_Meshes, whose frame counter runs across the levels and dates each slot's last use.
 * Set-up has to come first, since a cache with slotCount 0 takes no cells and finds none.
 */
#include "terrain/polytrn_meshcache.h"

#include <cstdio>
#include <cstring>

#include "runtime/errlog.h"

namespace {

constexpr int32_t kVertexBytes = static_cast<int32_t>(sizeof(LodVertex));
constexpr int32_t kIndexBytes = 2;
constexpr uint32_t kEmptyKey = static_cast<uint32_t>(kLodMeshEmpty);
// The decoder reads the flat bit and the 10-bit line and column.
constexpr uint32_t kKeyMask = 0x83ff03ffu;

void cache_Clear(LodMeshCache* cache) {
    std::memset(cache, 0, sizeof *cache);
    for (LodMeshSlot& slot : cache->slots) slot.key = kLodMeshEmpty;
}

void cache_Release(LodMeshCache* cache) {
    if (cache->vertexBuffer != nullptr) cache->vertexBuffer->Release();
    if (cache->indexBuffer != nullptr) cache->indexBuffer->Release();
    cache_Clear(cache);
}

// The slots 3 x 4^level candidates give under the limit while the level's
// vertices stay below 65,535.
int32_t cache_SlotCount(int32_t level, int32_t maxVertices, int32_t limit) {
    // Levels 0, 1 and 2 give 3, 12 and 48 candidates. The 48 exceeds the slot array's 44 and is
    // held in by the limit, at most 12 + 32 = 44.
    const int64_t candidates = level < 3 ? 3ll << (2 * level) : kLodMeshSlots;
    int64_t slots = 0, total = 0;
    // With 4,225 vertices a cell the loop stops at 15 slots: 15 x 4,225 = 63,375 fits, a sixteenth
    // would make 67,600.
    while (slots < candidates && slots < limit && maxVertices > 0 && total + maxVertices < kLodMeshVertexLimit) {
        total += maxVertices;
        ++slots;
    }
    return static_cast<int32_t>(slots);
}

void cache_CreateBuffers(LodMeshCache* cache, int32_t level, gfx8::Device* device, uint32_t notNv0110) {
    TerrainMeshCaches& m = polytrn_Meshes;
    // Pointers are overwritten here without a Release, so the caller has to have released the
    // cache's buffers first.
    cache_Clear(cache);
    cache->level = level;
    cache->maxVertices = polytrn_GetLevelMaxVertices(level);
    cache->maxIndices = polytrn_GetLevelMaxIndices(level);
    // Dynamic buffers with the no-overwrite lock only where the driver
    // takes them, as the foliage does.
    const bool dynamic = notNv0110 == 0;
    cache->usage = gfx8::USAGE_WRITEONLY | (dynamic ? uint32_t{gfx8::USAGE_DYNAMIC} : 0u);
    cache->lockFlags = dynamic ? uint32_t{gfx8::LOCK_NOOVERWRITE} : 0u;
    const int32_t slots = cache_SlotCount(level, cache->maxVertices, m.slotLimit);
    if (slots == 0 || cache->maxIndices <= 0) {
        if ((m.emptyLogged & 1u << level) == 0) {
            char line[96];
            std::snprintf(line, sizeof line, "Polytrn: level %d has no mesh slots (%d vertices a cell); it is not drawn",
                          level, cache->maxVertices);
            errlog_Write(line);
            m.emptyLogged |= 1u << level;
        }
        return;
    }
    const int64_t indexBytes = int64_t{cache->maxIndices} * slots * kIndexBytes;
    const int64_t vertexBytes = int64_t{cache->maxVertices} * slots * kVertexBytes;
    if (indexBytes > INT32_MAX) return;
    cache->indexBytes = static_cast<int32_t>(indexBytes);
    cache->vertexBytes = static_cast<int32_t>(vertexBytes);
    const bool made = gfx8::Succeeded(device->CreateIndexBuffer(static_cast<uint32_t>(indexBytes), cache->usage,
                                                                 gfx8::FMT_INDEX16, gfx8::POOL_DEFAULT,
                                                                 &cache->indexBuffer)) &&
                      gfx8::Succeeded(device->CreateVertexBuffer(static_cast<uint32_t>(vertexBytes), cache->usage,
                                                                  kLodVertexFormat, gfx8::POOL_DEFAULT,
                                                                  &cache->vertexBuffer));
    if (!made) {
        cache_Release(cache);
        cache->level = level;
        return;
    }
    // Set last: until here the count is 0, which keeps updates and lookups off a cache without
    // buffers.
    cache->slotCount = slots;
}

// The slot whose last use lies furthest back, the first of equals.
int32_t cache_OldestSlot(const LodMeshCache* cache, int32_t frame) {
    // A slot never filled has lastUsed 0, so its age is the whole frame counter and it goes before
    // filled ones. At frame 10, last uses of 7, 0 and 0 give ages 3, 10 and 10, and slot 1 is
    // taken.
    int32_t oldest = 0;
    for (int32_t s = 1; s < cache->slotCount; ++s)
        if (frame - cache->slots[s].lastUsed > frame - cache->slots[oldest].lastUsed) oldest = s;
    return oldest;
}

int32_t cache_Find(const LodMeshCache* cache, uint32_t key) {
    // Free slots hold this same value, so without the test an empty request would match one.
    if (key == kEmptyKey) return -1;
    for (int32_t s = 0; s < cache->slotCount; ++s)
        if (static_cast<uint32_t>(cache->slots[s].key) == key) return s;
    return -1;
}

// The cell's vertices and up to eight strips into the slot's ranges: the
// strip count, 8 when it has a mesh, 0 when it has none.
int32_t cache_DecodeCell(LodMeshCache* cache, int32_t s, uint32_t key) {
    const LodLevel* level = polytrn_GetLevel(cache->level);
    const uint32_t position = key & kKeyMask;
    uint8_t* data = nullptr;
    const uint32_t vertexSpan = static_cast<uint32_t>(cache->maxVertices * kVertexBytes);
    if (gfx8::Failed(cache->vertexBuffer->Lock(static_cast<uint32_t>(s) * vertexSpan, vertexSpan, &data,
                                               cache->lockFlags)) ||
        data == nullptr)
        return 0;
    const int32_t verticesRead = polytrn_DecodeCellVertices(level, position, reinterpret_cast<LodVertex*>(data));
    cache->vertexBuffer->Unlock();
    // The strip decoder keeps its place in polytrn_Lod, so the cell's strips must be begun before
    // stripsLeft is read and before the first polytrn_DecodeStrip.
    if (!verticesRead || !polytrn_BeginCellStrips(level, position)) return 0;
    // T is a 7-bit field: only the first eight strips are variants.
    const int32_t strips = polytrn_Lod.stripsLeft < kLodMeshVariants ? polytrn_Lod.stripsLeft : kLodMeshVariants;
    if (strips == 0) return 0;
    const uint32_t indexSpan = static_cast<uint32_t>(cache->maxIndices * kIndexBytes);
    if (gfx8::Failed(cache->indexBuffer->Lock(static_cast<uint32_t>(s) * indexSpan, indexSpan, &data,
                                              cache->lockFlags)) ||
        data == nullptr)
        return 0;
    uint16_t* indexes = reinterpret_cast<uint16_t*>(data);
    LodMeshSlot& slot = cache->slots[s];
    const int32_t first = s * cache->maxIndices;
    int32_t written = 0, valid = 1;
    for (int32_t j = 0; j < strips && valid; ++j) {
        LodMeshStrip& strip = slot.strips[j];
        // Absolute in the level's index buffer, while the write pointer is relative to the locked
        // range. With maxIndices 1,000, slot 2 and a first strip of 300 indexes, the second strip
        // starts at 2,300.
        strip.startIndex = first + written;
        valid = polytrn_DecodeStrip(indexes + written, &strip.indexCount, &strip.vertexCount, &strip.primitive);
        written += strip.indexCount;
    }
    cache->indexBuffer->Unlock();
    if (!valid) return 0;
    // With 3 strips, variants 3 to 7 copy variant 2, so a lookup can index by morph step without
    // knowing how many strips the cell had.
    for (int32_t j = strips; j < kLodMeshVariants; ++j) slot.strips[j] = slot.strips[strips - 1];
    return kLodMeshVariants;
}

}  // namespace

void polytrn_CreateLevelMeshes(float detail) {
    TerrainMeshCaches& m = polytrn_Meshes;
    polytrn_ReleaseLevelMeshes();
    // A NaN fails both comparisons and becomes 0. Detail 0.5 then gives 28 slots below, and 1.0
    // gives 44.
    m.detail = detail > 1.0f ? 1.0f : detail > 0.0f ? detail : 0.0f;
    m.slotLimit = 12 + static_cast<int32_t>(32.0f * m.detail);
    gfx8::Device* device = Ghw::GetDevice();
    if (device == nullptr) return;
    CapsSummary caps{};
    Ghw::GetCaps(&caps);
    for (int32_t level = 0; level < kLodLevelRecords; ++level)
        if (polytrn_LevelExists(level)) cache_CreateBuffers(&m.levels[level], level, device, caps.notNv0110);
}

void polytrn_RecreateLevelMeshes() { polytrn_CreateLevelMeshes(polytrn_Meshes.detail); }

void polytrn_ReleaseLevelMeshes() {
    for (LodMeshCache& cache : polytrn_Meshes.levels) cache_Release(&cache);
}

void polytrn_FillLevelMeshes(LodMeshCache* cache, const uint32_t* keys, int32_t count, int32_t maxNew) {
    TerrainMeshCaches& m = polytrn_Meshes;
    const int32_t frame = ++m.frame;
    for (int32_t s = 0; s < cache->slotCount; ++s) cache->slots[s].used = 0;
    // More decodes than slots in one call would only overwrite each other.
    uint32_t missing[kLodMeshSlots];
    const int32_t wanted = maxNew < cache->slotCount ? maxNew : cache->slotCount;
    int32_t missingCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t key = keys[i];
        if (key == kEmptyKey) continue;
        // Hits are dated before anything is decoded, so a decode takes a slot requested in this
        // call only when no older one is left.
        if (const int32_t s = cache_Find(cache, key); s >= 0) {
            cache->slots[s].used = 1;
            cache->slots[s].lastUsed = frame;
            continue;
        }
        bool listed = false;
        for (int32_t k = 0; k < missingCount && !listed; ++k) listed = missing[k] == key;
        if (!listed && missingCount < wanted) missing[missingCount++] = key;
    }
    for (int32_t k = 0; k < missingCount; ++k) {
        const int32_t s = cache_OldestSlot(cache, frame);
        LodMeshSlot& slot = cache->slots[s];
        ++cache->decodedNow;
        ++cache->decodedTotal;
        slot.key = kLodMeshEmpty;
        slot.stripCount = cache_DecodeCell(cache, s, missing[k]);
        // The key is stored even when the decode gave 0 strips: the cell then counts as found, and
        // later calls do not spend their allowance on it again.
        slot.key = static_cast<int32_t>(missing[k]);
        slot.lastUsed = frame;
        slot.used = 1;
    }
}

int32_t polytrn_UpdateLevelMeshes(int32_t level, const uint32_t* keys, int32_t count, int32_t maxNew) {
    if (level < 0 || level >= kLodLevelRecords) return 0;
    LodMeshCache* cache = &polytrn_Meshes.levels[level];
    cache->decodedNow = 0;
    if (cache->slotCount == 0 || keys == nullptr) return 0;
    polytrn_FillLevelMeshes(cache, keys, count, maxNew);
    return cache->decodedNow;
}

int32_t polytrn_GetLevelCellMesh(int32_t level, uint32_t key, int32_t morphStep, LodCellMesh* out) {
    if (level < 0 || level >= kLodLevelRecords) return -1;
    const LodMeshCache* cache = &polytrn_Meshes.levels[level];
    const int32_t s = cache_Find(cache, key);
    if (s < 0 || cache->slots[s].stripCount == 0) return -1;
    const int32_t step = morphStep < 0 ? 0 : morphStep > 15 ? 15 : morphStep;
    // Steps pair up: 0 and 1 give variant 0, 12 gives 6 and 15 gives 7, so the clamp keeps the
    // index inside the eight filled strips.
    const int32_t variant = (8 * step) / 16;
    const LodMeshStrip& strip = cache->slots[s].strips[variant];
    out->vertexBuffer = cache->vertexBuffer;
    out->indexBuffer = cache->indexBuffer;
    // The strip decoder is not told the slot, so its indexes count from the cell's first vertex
    // and the draw has to add this base.
    out->vertexBase = cache->maxVertices * s;
    out->vertexCount = strip.vertexCount;
    out->startIndex = strip.startIndex;
    out->indexCount = strip.indexCount;
    out->primitive = strip.primitive;
    return 0;
}
