// The height queries over the loaded height map, bounds pyramid, shadow map
// and foliage map.
#include "terrain/polytrn_height.h"

#include "terrain/polytrn_local.h"
#include "terrain/polytrn_maps.h"
#include "terrain/terrain_coords.h"

// Answers height, slope, shadow and foliage queries in integer arithmetic from the maps in
// polytrn_Maps. A world point is first shifted down to a sector, which polytrn_Slot turns into one
// of four map quadrants or -1; the point's offset inside the sector plus the quadrant's half then
// gives the sample to read. In a slot number, bit 1 picks the right half and bit 0 the bottom
// half, and the rest of the code relies on that. polytrn_GetHeightWrapped alone bypasses the
// sectors and addresses the map directly.
int32_t polytrn_Slot(int64_t column, int64_t line) {
    const TerrainMaps& maps = polytrn_Maps;
    if (maps.heights == nullptr) return -1;
    int64_t sx = column - maps.config.originX, sy = line - maps.config.originY;
    // A set mask bit means the sector lies off the grid on a clamped axis, so it takes the nearest
    // edge. With a mask of 0 this never fires, and the & 15 below wraps the sector instead.
    if (sx & maps.wrapMaskX) sx = sx < 0 ? 0 : 15;
    if (sy & maps.wrapMaskY) sy = sy < 0 ? 0 : 15;
    const uint32_t value = maps.config.sectorMap[sy & 15][sx & 15];
    return value >= 1 && value <= 4 ? static_cast<int32_t>(value) - 1 : -1;
}

namespace {

constexpr int32_t kQuadrantMask = kTerrainSectorSide - 1;
constexpr int32_t kMapMask = kTerrainMapSide - 1;
constexpr int32_t kCoarseLevel = 3;  // 64 x 64 entries, one per 16 x 16 units

// The lock pair of a slot's quadrant: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
const int32_t* polytrn_Lock(int32_t slot) {
    const TerrainConfig& c = polytrn_Maps.config;
    // Both callers turn away a negative slot first; -1 would otherwise fall into the default and
    // get slot 3's pair.
    switch (slot) {
        case 0: return c.lockTopLeft;
        case 1: return c.lockBottomLeft;
        case 2: return c.lockTopRight;
        default: return c.lockBottomRight;
    }
}

// A neighbour index: locked, it wraps onto the quadrant's own first or last
// sample; else it runs into the next quadrant, round the map's edge.
inline int32_t polytrn_Step(int32_t index, int32_t step, int32_t lock) {
    // At index 511 a step of 1 gives 0 when locked and 512 when not. At index 512 a step of -1
    // gives 1023 when locked, since the quadrant's bit is added back after the wrap, and 511 when
    // not.
    return lock ? ((index + step) & kQuadrantMask) + (index & kTerrainSectorSide) : (index + step) & kMapMask;
}

struct MapPoint {
    int32_t slot;
    int32_t column, line;  // on the map
};

// With slot -1 both bit tests succeed, so column and line still look valid; callers must test slot
// before using them.
inline MapPoint polytrn_Locate(int32_t x, int64_t south) {
    MapPoint p;
    p.slot = polytrn_Slot(x >> kTerrainSectorShift, south >> kTerrainSectorShift);
    p.column = ((x >> 16) & kQuadrantMask) + ((p.slot & 2) ? kTerrainSectorSide : 0);
    p.line = static_cast<int32_t>((south >> 16) & kQuadrantMask) + ((p.slot & 1) ? kTerrainSectorSide : 0);
    return p;
}

inline int64_t polytrn_Sample(const uint16_t* map, int32_t column, int32_t line) {
    return map[static_cast<uint32_t>(line) * kTerrainMapSide + static_cast<uint32_t>(column)];
}

// The bilinear blend of the wrapped height and the shadow amount, in 16.16
// height: the map's units x 2, shifted up by 7.
int64_t polytrn_Wrapped(const uint16_t* map, int32_t c, int32_t r, int32_t tx, int32_t ty) {
    const int32_t cn = (c + 1) & kMapMask, rn = (r + 1) & kMapMask;
    const int64_t m00 = polytrn_Sample(map, c, r), m01 = polytrn_Sample(map, c, rn);
    const int64_t m10 = polytrn_Sample(map, cn, r), m11 = polytrn_Sample(map, cn, rn);
    // Doubling keeps one more bit of fraction through the blend. With samples 100 and 101, ty
    // 32768 and tx 0, a is 201, and 201 x 128 = 25728 is 100.5 in 16.16 height.
    const int64_t a = 2 * m00 + (((m01 - m00) * ty) >> 15);
    const int64_t b = 2 * m10 + (((m11 - m10) * ty) >> 15);
    return (a + (((b - a) * tx) >> 16)) * 128;
}

}  // namespace

int32_t polytrn_SectorSlot(int32_t x, int32_t y) {
    return polytrn_Slot(terrain_SectorColumn(x), terrain_SectorLine(y));
}

int32_t polytrn_GetHeight(int32_t x, int32_t y) {
    const int64_t south = terrain_SouthOf(y);
    const MapPoint p = polytrn_Locate(x, south);
    if (p.slot < 0) return 0;
    // 64 bits are needed because gx and gy reach 65536 on a sample, and their product 2^32 no
    // longer fits 32 bits.
    const int64_t fx = x & 0xFFFF, fy = south & 0xFFFF, gx = 65536 - fx, gy = 65536 - fy;
    const int32_t* lock = polytrn_Lock(p.slot);
    const int32_t cn = polytrn_Step(p.column, 1, lock[0]), ln = polytrn_Step(p.line, 1, lock[1]);
    const uint16_t* map = polytrn_Maps.heights;
    const int64_t h00 = polytrn_Sample(map, p.column, p.line) * 256, h10 = polytrn_Sample(map, cn, p.line) * 256;
    const int64_t h01 = polytrn_Sample(map, p.column, ln) * 256, h11 = polytrn_Sample(map, cn, ln) * 256;
    // Each weight and each product is rounded down on its own before the sum. Halfway in x between
    // samples 100 and 200 with fy 0, the terms are 12800 and 25600, so the result is 38400, or 150
    // x 256.
    return static_cast<int32_t>((h00 * ((gy * gx) >> 16)) >> 16) + static_cast<int32_t>((h10 * ((gy * fx) >> 16)) >> 16) +
           static_cast<int32_t>((h01 * ((fy * gx) >> 16)) >> 16) + static_cast<int32_t>((h11 * ((fy * fx) >> 16)) >> 16);
}

int32_t polytrn_GetHeightSample(int32_t x, int32_t y) {
    const MapPoint p = polytrn_Locate(x, terrain_SouthOf(y));
    if (p.slot < 0) return 0;
    return static_cast<int32_t>(polytrn_Sample(polytrn_Maps.heights, p.column, p.line) * 256);
}

uint32_t polytrn_GetHeightWrapped(int32_t column, int32_t line) {
    if (polytrn_Maps.heights == nullptr) return 0;
    // The mask also folds negative input: column -1 becomes sample 1023 with fraction 65535,
    // blending towards column 0.
    return static_cast<uint32_t>(polytrn_Wrapped(polytrn_Maps.heights, (column >> 16) & kMapMask,
                                                 (line >> 16) & kMapMask, column & 0xFFFF, line & 0xFFFF));
}

int32_t polytrn_GetCoarseHeight(int32_t x, int32_t y) {
    // Stepping back one 16-unit entry makes the blend run from the entry before the point's own to
    // the point's own. The 64-bit subtraction cannot overflow at the lowest x.
    const int64_t east = static_cast<int64_t>(x) - 0x100000, south = terrain_SouthOf(y) - 0x100000;
    const int32_t slot = polytrn_Slot(east >> kTerrainSectorShift, south >> kTerrainSectorShift);
    const TerrainBounds* coarse = polytrn_Maps.boundsLevel[kCoarseLevel];
    if (slot < 0 || coarse == nullptr) return 0;
    const int64_t fx = (east >> 12) & 255, fy = (south >> 12) & 255;
    const int32_t c = static_cast<int32_t>((east >> 20) & 31) + ((slot & 2) ? 32 : 0);
    const int32_t r = static_cast<int32_t>((south >> 20) & 31) + ((slot & 1) ? 32 : 0);
    // Neighbours wrap round the whole 64 x 64 level; the lock pair plays no part here.
    const int32_t cn = (c + 1) & 63, rn = (r + 1) & 63;
    auto high = [coarse](int32_t line, int32_t column) { return int64_t{coarse[line * 64 + column].high}; };
    const int64_t sum = high(r, c) * (256 - fx) * (256 - fy) + high(r, cn) * fx * (256 - fy) +
                        high(rn, c) * (256 - fx) * fy + high(rn, cn) * fx * fy;
    // The four weights add up to 65536 and high counts steps of 128 samples, so half the sum is
    // 16.16 height. A high of 2 everywhere gives 65536, the height of sample 256.
    return static_cast<int32_t>(sum >> 1);
}

// The differences are in raw sample units, neither halved for the two-unit span nor scaled by 256.
// Neighbours follow the lock pair as in polytrn_GetHeight.
void polytrn_GetHeightGradient(int32_t x, int32_t y, int32_t* dx, int32_t* dy) {
    const MapPoint p = polytrn_Locate(x, terrain_SouthOf(y));
    if (p.slot < 0) return;
    const int32_t* lock = polytrn_Lock(p.slot);
    const uint16_t* map = polytrn_Maps.heights;
    *dx = static_cast<int32_t>(polytrn_Sample(map, polytrn_Step(p.column, 1, lock[0]), p.line) -
                               polytrn_Sample(map, polytrn_Step(p.column, -1, lock[0]), p.line));
    *dy = static_cast<int32_t>(polytrn_Sample(map, p.column, polytrn_Step(p.line, 1, lock[1])) -
                               polytrn_Sample(map, p.column, polytrn_Step(p.line, -1, lock[1])));
}

uint32_t polytrn_GetShadowAmount(int32_t x, int32_t y, int32_t z) {
    const int64_t south = terrain_SouthOf(y);
    const int32_t slot = polytrn_Slot(x >> kTerrainSectorShift, south >> kTerrainSectorShift);
    if (slot < 0 || polytrn_Maps.shadow == nullptr) return 0;
    // The low 25 bits are the place within a 512-unit sector, and 0x2000000 moves it into the
    // other half of the map.
    const int64_t v = (south & 0x1ffffff) + ((slot & 1) ? 0x2000000 : 0);
    const int64_t u = (x & 0x1ffffff) + ((slot & 2) ? 0x2000000 : 0);
    const int64_t shade =
        polytrn_Wrapped(polytrn_Maps.shadow, static_cast<int32_t>(u >> 16), static_cast<int32_t>(v >> 16), x & 0xFFFF,
                        static_cast<int32_t>(v & 0xFFFF));
    // Eight units are 524288 in 16.16, and the shift by 3 makes that 65536. A point four units
    // below the shadow height gets 32768.
    const int64_t amount = (shade - z) >> 3;
    return static_cast<uint32_t>(amount < 0 ? 0 : amount > 65536 ? 65536 : amount);
}

uint32_t polytrn_GetFoliageMapValue(int32_t x, int32_t y) {
    const TerrainIndexMap& foliage = polytrn_Maps.foliageMap;
    if (foliage.cells == nullptr) return 0;
    const MapPoint p = polytrn_Locate(x, terrain_SouthOf(y));
    if (p.slot < 0) return 0;
    const int32_t shift = 10 - foliage.sideLog2;
    return foliage.cells[(p.line >> shift) * foliage.side + (p.column >> shift)];
}
