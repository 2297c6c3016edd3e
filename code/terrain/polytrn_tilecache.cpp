// The tile-texture cache's records and targets: made, released, emptied,
// matched by (depth, key, sector offsets) with every flat key as the one
// shared record, and the world square of a tile, in 64 bits.
#include "gfx/glib2/gtarget.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"

namespace {

// A key with this bit names a flat sector; polytrn_TileId folds every such key into one record.
constexpr uint32_t kFlatKey = 0x80000000u;
constexpr uint32_t kTargetClear = 0xFFFF6060u;
constexpr float kClearDepth = 0.99995f;

// Leaves t->target alone, so an emptied record can be filled again without making a new target.
void tile_Empty(TerrainTile* t) {
    t->level = -1;
    t->key = kTerrainTileInvalid;
    t->lineOffset = t->columnOffset = kTerrainTileNoOffset;
    t->lastUsedFrame = 0;
}

TerrainTile* tile_Find(const TerrainTileId& id) {
    // Emptied records hold this same key, so a query for it has to stop here rather than match one
    // of them.
    if (id.key == kTerrainTileInvalid) return nullptr;
    for (TerrainTile& t : polytrn_TileCache.tiles)
        if (t.level == id.level && t.key == id.key && t.lineOffset == id.lineOffset &&
            t.columnOffset == id.columnOffset)
            return &t;
    return nullptr;
}

}  // namespace

TerrainTileId polytrn_TileId(int32_t depth, uint32_t key, int32_t ox, int32_t oz) {
    // Depth, offsets and the low key bits are dropped for a flat sector: (3, 0x80000005, 512, 0)
    // becomes {0, 0x80000000, 0, 0}.
    if (key & kFlatKey) return {0, kFlatKey, 0, 0};
    return {depth, key, ox, oz};
}

// Side of a tile in whole world units: level 0 gives 1024, level 4 gives 64, level 10 gives 1. A
// level outside 0 to 10 gives 0, which also keeps the shift in range.
int32_t polytrn_TileSpan(int32_t level) { return level >= 0 && level <= 10 ? 1024 >> level : 0; }

void polytrn_ResetTileCache() {
    // Overwrites the target pointers without releasing them, so polytrn_ReleaseTileTargets has to
    // run first when targets exist.
    polytrn_TileCache = TerrainTileCache{};
    for (TerrainTile& t : polytrn_TileCache.tiles) tile_Empty(&t);
    polytrn_TileCache.atlas.columns = polytrn_TileCache.atlas.rows = 1;
    polytrn_TileCache.shadowColour = 0xFFFFFFFFu;
    polytrn_NoiseOverlay = 1;
}

TerrainTileSquare polytrn_TileSquare(int32_t depth, uint32_t key, int32_t ox, int32_t oz) {
    const TerrainTileId id = polytrn_TileId(depth, key, ox, oz);
    const int64_t span = int64_t{polytrn_TileSpan(id.level)} << 16;
    // The column is the nine bits from bit 16 up. Column 3 at offset 512 gives 515 * 65536 =
    // 33751040; the 64-bit type is needed because a column of 32768 would already pass the 32-bit
    // range.
    const int64_t x0 = (int64_t{(id.key >> 16) & 511} + id.columnOffset) * 65536;
    const int64_t top = -((int64_t{id.key & 511} + id.lineOffset) * 65536);
    return {x0, x0 + span, top - span, top};
}

void polytrn_CreateTileTargets() {
    TerrainTileCache& c = polytrn_TileCache;
    const int32_t side = polytrn_Maps.tileSize;
    for (TerrainTile& t : c.tiles) {
        t.target = GTarget::CreateEx(side, side, 0);
        tile_Empty(&t);
        GTarget::SelectEx(t.target, kTargetClear, kClearDepth);
        GTarget::Deselect(t.target);
    }
    c.shadowTarget = GTarget::CreateEx(polytrn_Maps.tileSizeLarge, polytrn_Maps.tileSizeLarge, 0);
}

void polytrn_ReleaseTileTargets() {
    TerrainTileCache& c = polytrn_TileCache;
    for (TerrainTile& t : c.tiles) {
        if (t.target != nullptr) GTarget::Release(t.target);
        // With the pointer cleared a second call does nothing, and polytrn_SetTileTextureOnStage
        // reports 0 for the record.
        t.target = nullptr;
        tile_Empty(&t);
    }
    if (c.shadowTarget != nullptr) GTarget::Release(c.shadowTarget);
    c.shadowTarget = nullptr;
}

// Forgets which tiles are cached but keeps the targets. The sector offsets stay as they were; the
// invalid key alone is enough to stop tile_Find from matching.
void polytrn_ResetTileRecords() {
    for (TerrainTile& t : polytrn_TileCache.tiles) {
        t.level = -1;
        t.key = kTerrainTileInvalid;
        t.lastUsedFrame = 0;
    }
}

TerrainTile* polytrn_FindTile(int32_t depth, uint32_t key, int32_t ox, int32_t oz) {
    return tile_Find(polytrn_TileId(depth, key, ox, oz));
}

int32_t polytrn_SetTileTextureOnStage(int32_t depth, uint32_t key, int32_t ox, int32_t oz) {
    TerrainTile* t = polytrn_FindTile(depth, key, ox, oz);
    if (t == nullptr || t->target == nullptr) return 0;
    // The frame is noted before the texture is set, so the record counts as used even if the
    // device refuses it.
    t->lastUsedFrame = polytrn_View.frame;
    return GTarget::SetOnStage(t->target, 0) == kGhwOk ? 1 : 0;
}

