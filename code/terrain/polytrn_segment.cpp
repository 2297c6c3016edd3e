// The segment tests: walks over the bounds pyramid's level 1 and over the
// samples, and the refinement of a hit onto the interpolated ground.
#include <cstdlib>

#include "terrain/polytrn_height.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_surface.h"
#include "terrain/terrain_coords.h"

namespace {

constexpr int64_t kUnit = 65536;
constexpr int64_t kSectorSpan = int64_t{1} << kTerrainSectorShift;
constexpr int32_t kPyramidLevel = 1;   // 256 x 256 entries, one per 4 x 4 units
constexpr int32_t kPyramidQuarter = 128;

// The ground under a walk position inside its sector, for the level-1
// pyramid's low bounds: none (height 0) in a sector without terrain.
struct PyramidGround {
    const TerrainBounds* level;
    const TerrainBounds* quarter = nullptr;
    static constexpr int32_t kStepShift = 34;  // 4 units a step
    bool loaded() const { return level != nullptr; }
    void enter(int32_t slot) {
        quarter = slot < 0 || level == nullptr ? nullptr
                           : level + ((slot & 1) ? kPyramidQuarter * 256 : 0) + ((slot & 2) ? kPyramidQuarter : 0);
    }
    int64_t at(int64_t px, int64_t pw) const {
        return quarter ? int64_t{quarter[(pw >> 18) * 256 + (px >> 18)].low} * 32768 : 0;
    }
};

// The same over the samples themselves.
struct SampleGround {
    const uint16_t* map;
    const uint16_t* quadrant = nullptr;
    static constexpr int32_t kStepShift = 32;  // 1 unit a step
    bool loaded() const { return map != nullptr; }
    void enter(int32_t slot) {
        quadrant = slot < 0 || map == nullptr ? nullptr
                            : map + ((slot & 1) ? kTerrainSectorSide * kTerrainMapSide : 0) +
                                  ((slot & 2) ? kTerrainSectorSide : 0);
    }
    int64_t at(int64_t px, int64_t pw) const {
        return quadrant ? int64_t{quadrant[(pw >> 16) * kTerrainMapSide + (px >> 16)]} * 256 : 0;
    }
};

enum class Walk { Clear, Hit, NoTerrain };

// What a long walk does before a terrain is loaded: give up undecided, or
// go on (flat), the sector lookups finding no terrain and so ground at 0.
enum class Unloaded { GiveUp, Flat };

// Steps from the start toward the end (the end never tested) until the
// ground stands at or above the walk's height. On a hit, hit (when given)
// gets the point and step the step vector (x, negated y, z).
template <class Ground>
Walk polytrn_Walk(Ground ground, const FixVec& s, const FixVec& e, FixVec* hit, int64_t* step, Unloaded unloaded) {
    if (!ground.loaded() && unloaded == Unloaded::GiveUp) return Walk::NoTerrain;
    const int64_t dx = int64_t{e.x} - s.x, dw = int64_t{s.y} - e.y, dz = int64_t{e.z} - s.z;
    const int64_t d = std::llabs(dx) > std::llabs(dw) ? std::llabs(dx) : std::llabs(dw);
    const int64_t k = (int64_t{1} << Ground::kStepShift) / d;
    const int64_t sx = (dx * k) >> 16, sw = (dw * k) >> 16, sz = (dz * k) >> 16;
    const int64_t x = int64_t{s.x} + kUnit, w = kUnit - s.y;
    int64_t sectorX = x >> kTerrainSectorShift, sectorW = w >> kTerrainSectorShift;
    int64_t px = x & (kSectorSpan - 1), pw = w & (kSectorSpan - 1), z = s.z;
    ground.enter(polytrn_Slot(sectorX, sectorW));
    for (int64_t counter = kUnit;;) {
        if (ground.at(px, pw) >= z) {
            if (hit) {
                hit->x = static_cast<int32_t>(static_cast<uint32_t>((sectorX << kTerrainSectorShift) + px - kUnit));
                hit->y = static_cast<int32_t>(static_cast<uint32_t>(kUnit - ((sectorW << kTerrainSectorShift) + pw)));
                hit->z = static_cast<int32_t>(static_cast<uint32_t>(z));
            }
            if (step) step[0] = sx, step[1] = sw, step[2] = sz;
            return Walk::Hit;
        }
        px += sx;
        pw += sw;
        z += sz;
        counter -= k;
        if (counter < 1) return Walk::Clear;
        if (static_cast<uint64_t>(px) >= kSectorSpan || static_cast<uint64_t>(pw) >= kSectorSpan) {
            sectorX += px >> kTerrainSectorShift;
            sectorW += pw >> kTerrainSectorShift;
            px &= kSectorSpan - 1;
            pw &= kSectorSpan - 1;
            ground.enter(polytrn_Slot(sectorX, sectorW));
        }
    }
}

// Segments under 2 units each way test the samples under their two ends; a
// hit reports the start, and keeps the whole segment as its step.
bool polytrn_IsShort(const FixVec& s, const FixVec& e) {
    return std::llabs(int64_t{e.x} - s.x) < 2 * kUnit && std::llabs(int64_t{e.y} - s.y) < 2 * kUnit;
}

Walk polytrn_TestShort(const FixVec& s, const FixVec& e, FixVec* hit, int64_t* step) {
    if (polytrn_GetHeightSample(s.x, s.y) <= s.z && polytrn_GetHeightSample(e.x, e.y) <= e.z) return Walk::Clear;
    if (hit) *hit = s;
    if (step) step[0] = int64_t{e.x} - s.x, step[1] = int64_t{s.y} - e.y, step[2] = int64_t{e.z} - s.z;
    return Walk::Hit;
}

Walk polytrn_WalkExact(const FixVec& s, const FixVec& e, FixVec* hit, Unloaded unloaded) {
    if (polytrn_IsShort(s, e)) return polytrn_TestShort(s, e, hit, polytrn_Surface.hitStep);
    return polytrn_Walk(SampleGround{polytrn_Maps.heights}, s, e, hit, polytrn_Surface.hitStep, unloaded);
}

Walk polytrn_WalkPyramid(const FixVec& s, const FixVec& e, FixVec* hit, Unloaded unloaded) {
    if (polytrn_IsShort(s, e)) return polytrn_TestShort(s, e, hit, nullptr);
    return polytrn_Walk(PyramidGround{polytrn_Maps.boundsLevel[kPyramidLevel]}, s, e, hit, nullptr, unloaded);
}

inline int32_t polytrn_Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Moves a hit of the exact walk onto the interpolated ground.
void polytrn_Refine(FixVec* hit) {
    const int64_t* step = polytrn_Surface.hitStep;
    int64_t s[3] = {step[0] >> 2, -(step[1] >> 2), step[2] >> 2};
    int64_t p[3] = {hit->x, hit->y, hit->z};
    auto ground = [&p] { return int64_t{polytrn_GetHeight(polytrn_Wrap(p[0]), polytrn_Wrap(p[1]))}; };
    auto move = [&p, &s](int64_t sign) {
        for (int32_t i = 0; i < 3; ++i) p[i] += sign * s[i];
    };
    for (int32_t i = 0; i < 9 && p[2] < ground(); ++i) move(-1);
    for (int32_t i = 0; i < 9 && p[2] > ground(); ++i) move(1);
    for (int32_t i = 0; i < 8; ++i) {
        move(p[2] >= ground() ? 1 : -1);
        for (int64_t& c : s) c >>= 1;
    }
    *hit = FixVec{polytrn_Wrap(p[0]), polytrn_Wrap(p[1]), polytrn_Wrap(p[2])};
}

int32_t polytrn_RefineWalk(const FixVec* start, const FixVec* end, FixVec* hit, Unloaded unloaded) {
    const Walk r = polytrn_WalkExact(*start, *end, hit, unloaded);
    if (r != Walk::Hit || hit == nullptr) return r == Walk::Clear ? 1 : 0;
    polytrn_Refine(hit);
    return 0;
}

}  // namespace

int32_t polytrn_TestSegment(const FixVec* start, const FixVec* end, FixVec* hit) {
    return polytrn_WalkPyramid(*start, *end, hit, Unloaded::GiveUp) == Walk::Clear ? 1 : 0;
}

int32_t polytrn_TestSegmentExact(const FixVec* start, const FixVec* end, FixVec* hit) {
    return polytrn_WalkExact(*start, *end, hit, Unloaded::GiveUp) == Walk::Clear ? 1 : 0;
}

int32_t polytrn_RefineSegmentHit(const FixVec* start, const FixVec* end, FixVec* hit) {
    return polytrn_RefineWalk(start, end, hit, Unloaded::GiveUp);
}

int32_t polytrn_TestGroundSegment(const FixVec* start, const FixVec* end) {
    return polytrn_WalkPyramid(*start, *end, nullptr, Unloaded::Flat) == Walk::Clear ? 1 : 0;
}

int32_t polytrn_TestGroundSegmentExact(const FixVec* start, const FixVec* end) {
    return polytrn_WalkExact(*start, *end, nullptr, Unloaded::Flat) == Walk::Clear ? 1 : 0;
}

int32_t polytrn_IntersectGround(const FixVec* start, const FixVec* end, FixVec* hit) {
    return polytrn_RefineWalk(start, end, hit, Unloaded::Flat);
}
