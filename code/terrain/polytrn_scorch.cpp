// The scorch stamp table and the invalidation of the tile textures under a
// rectangle. A tile spans span << 16 world units each way, so both overlap
// tests compare against that, in 64 bits.
#include "terrain/polytrn_scorch.h"

#include <utility>

#include "terrain/polytrn_tiletex.h"

namespace {

struct ScorchSize {
    int32_t kind;  // -1: drawn from the general generator
    int32_t halfWidth, halfHeight;
};

// The stamp of a blast class; kind -2 for none.
ScorchSize scorch_SizeOf(int32_t blastClass) {
    switch (blastClass) {
        case 1: return {-1, 0x4000, 0x4000};
        case 2:
        case 7: return {-1, 0x40000, 0x40000};
        case 8: return {kTerrainScorchBurn, 0xc0000, 0x140000};
        default: return {-2, 0, 0};
    }
}

int32_t scorch_Kind(const ScorchSize& size) {
    return size.kind == -1 ? static_cast<int32_t>(math_RandomGeneral() % 3) : size.kind;
}

int32_t scorch_Clamp(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// Every valid tile overlapping the rectangle (closed intervals) invalid.
void scorch_Invalidate(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    for (TerrainTile& t : polytrn_TileCache.tiles) {
        if (t.key == kTerrainTileInvalid) continue;
        const TerrainTileSquare s = polytrn_TileSquare(t.level, t.key, t.lineOffset, t.columnOffset);
        if (x0 <= s.x1 && y0 <= s.y1 && x1 >= s.x0 && y1 >= s.y0) {
            t.key = kTerrainTileInvalid;
            t.lastUsedFrame = 0;
        }
    }
}

}  // namespace

void polytrn_AddScorch(int32_t kind, int32_t x, int32_t y, int32_t halfWidth, int32_t halfHeight) {
    TerrainScorches& s = polytrn_Scorches;
    if (s.count >= kTerrainScorchMax) return;
    ScorchStamp& stamp = s.stamps[s.count++];
    stamp = ScorchStamp{kind, scorch_Clamp(int64_t{x} - halfWidth), scorch_Clamp(int64_t{y} - halfHeight),
                        scorch_Clamp(int64_t{x} + halfWidth), scorch_Clamp(int64_t{y} + halfHeight)};
    if (stamp.x0 > stamp.x1) std::swap(stamp.x0, stamp.x1);
    if (stamp.y0 > stamp.y1) std::swap(stamp.y0, stamp.y1);
    scorch_Invalidate(stamp.x0, stamp.y0, stamp.x1, stamp.y1);
}

void polytrn_ScorchByClass(int32_t x, int32_t y, int32_t blastClass) {
    const ScorchSize size = scorch_SizeOf(blastClass);
    if (size.kind == -2) return;
    polytrn_AddScorch(scorch_Kind(size), x, y, size.halfWidth, size.halfHeight);
}

void polytrn_ScorchByClassRadius(int32_t x, int32_t y, int32_t blastClass, int32_t radius) {
    const ScorchSize size = scorch_SizeOf(blastClass);
    if (size.kind == -2) return;
    polytrn_AddScorch(scorch_Kind(size), x, y, radius, radius);
}

void polytrn_InvalidateTiles(const FixVec* min, const FixVec* max) {
    if (min == nullptr || max == nullptr) return;
    scorch_Invalidate(min->x, min->y, max->x, max->y);
}

void polytrn_ClearScorches() {
    polytrn_Scorches.count = 0;
    for (TerrainTile& t : polytrn_TileCache.tiles) {
        t.key = kTerrainTileInvalid;
        t.lastUsedFrame = 0;
    }
    polytrn_NoiseOverlay ^= 1u;
}
