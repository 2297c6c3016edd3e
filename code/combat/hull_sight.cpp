// The sight lines' face tests on the shared segment query: the first model,
// hidden parts and see-through faces passed, cloth passed while the second
// excluded slot is empty, every face both ways.
#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/hull_local.h"

namespace {

HullSegment segmentOf(const SegmentQuery& q) {
    HullSegment s{q.start, q.end, {q.dir[0], q.dir[1], q.dir[2]}, q.length, {}, {}};
    for (int a = 0; a < 3; ++a) {
        s.boxMin[a] = q.boxMin[a];
        s.boxMax[a] = q.boxMax[a];
    }
    return s;
}

// 0 at a hit (the nearest, or the first with firstOnly), else 1.
int32_t traceSight(DCB* first, int32_t count, SegmentQuery* q, bool firstOnly) {
    q->hitFlag = 0;
    q->hitDist = q->length;
    if (first == nullptr) return 1;
    const HullSegment s = segmentOf(*q);
    const HullRule rule{false, kSidesBoth, true, firstOnly, q->exclude[1] == nullptr};
    HullHit best{0, 0, q->length, 0, 0};
    int32_t found = -1;
    for (int32_t i = 0; i < count && !(firstOnly && found >= 0); ++i) {
        DCB* d = first + i;
        if (d->defIndex == 0 || hull_BoxMisses(d, s, 0)) continue;
        if (d->radius == 0 || hull_IsExcluded(q->exclude, kSegmentExcludes, d)) continue;
        if (hull_TestObject(d, s, rule, &best)) found = i;
    }
    if (found < 0) return 1;
    q->hitZone = best.zone;
    q->hitSurface = best.surface;
    q->hitFlag = 1;
    q->hitDist = best.dist;
    q->hitIndex = found;
    q->hitPart = best.part;
    q->hitFace = best.face;
    return 0;
}

}  // namespace

int32_t los_SegmentNearestObjectHit(DCB* first, int32_t count, SegmentQuery* q) {
    return traceSight(first, count, q, false) == 0 ? q->hitDist : 0;
}

int32_t los_SegmentAnyObjectHit(DCB* first, int32_t count, SegmentQuery* q) {
    return traceSight(first, count, q, true);
}
