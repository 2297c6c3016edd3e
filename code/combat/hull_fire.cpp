// The line of fire between two objects: the length in 1/32 units, the
// terrain unless either stands on a support, the decorations and items,
// then the water at the two ends.
#include <cmath>

#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/hull_local.h"
#include "render/render.h"
#include "terrain/polytrn_surface.h"

namespace {

constexpr int64_t kNoTerrainLimit = int64_t{800} << 16;

// round(sqrt of the summed squares >> 22) << 11.
int64_t fireLength(const FixVec* a, const FixVec* b) {
    const int64_t d[3] = {int64_t{b->x} - a->x, int64_t{b->y} - a->y, int64_t{b->z} - a->z};
    uint64_t sum = 0;
    for (int64_t v : d)
        sum += static_cast<uint64_t>((static_cast<unsigned __int128>(v < 0 ? -v : v) *
                                      static_cast<unsigned __int128>(v < 0 ? -v : v)) >>
                                     22);
    return std::llround(std::sqrt(static_cast<double>(sum))) << 11;
}

void fireQuery(SegmentQuery* q, const FixVec* from, const FixVec* to, int64_t length) {
    *q = SegmentQuery{};
    q->start = *from;
    q->end = *to;
    const int32_t s[3] = {from->x, from->y, from->z}, e[3] = {to->x, to->y, to->z};
    for (int a = 0; a < 3; ++a) {
        const __int128 d = static_cast<__int128>(int64_t{e[a]} - s[a]) << 32;
        q->dir[a] = hull_Sat32(static_cast<int64_t>((d / length) >> 16));
        q->boxMin[a] = s[a] < e[a] ? s[a] : e[a];
        q->boxMax[a] = s[a] > e[a] ? s[a] : e[a];
    }
    q->length = hull_Sat32(length);
}

// Minus the distance to the first decoration or item in the way; clear:
// 1, or 2 with an end at or below the water.
int32_t clearOrBlocked(SegmentQuery* q, const FixVec* from, const FixVec* to) {
    if (los_SegmentAnyObjectHit(dcb_Decorations, dcb_DecorationCount, q) == 0) return -q->hitDist;
    if (los_SegmentAnyObjectHit(dcb_Items, dcb_ItemCount, q) == 0) return -q->hitDist;
    const int32_t level = env_WaterLevel;
    if (level == 0) return 1;
    return from->z <= level || to->z <= level ? 2 : 1;
}

bool onSupport(const DCB* d) { return d != nullptr && (d->flags & DCB_ON_FLOOR); }

DCB* carriedBy(DCB* d) { return d != nullptr ? dcb_Resolve(d->carried) : nullptr; }

}  // namespace

int32_t los_CheckLineOfFire(DCB* a, const FixVec* from, DCB* b, const FixVec* to) {
    const int64_t length = fireLength(from, to);
    if (length == 0) return 1;
    if (length > env_ViewDistance) return 0;
    SegmentQuery q;
    fireQuery(&q, from, to, length);
    q.exclude[0] = a;
    q.exclude[1] = b;
    q.exclude[2] = carriedBy(a);
    q.exclude[3] = carriedBy(b);
    if (!onSupport(a) && !onSupport(b) && polytrn_TestSegment(from, to, nullptr) == 0) return 3;
    return clearOrBlocked(&q, from, to);
}

int32_t los_CheckLineOfFireNoTerrain(DCB* a, const FixVec* from, DCB* b, const FixVec* to) {
    const int64_t length = fireLength(from, to);
    if (length == 0) return 1;
    if (length >= kNoTerrainLimit) return 0;
    SegmentQuery q;
    fireQuery(&q, from, to, length);
    q.exclude[0] = a;
    q.exclude[1] = b;
    return clearOrBlocked(&q, from, to);
}
