// The segment variants over an object array: the rounds' four forms on the
// round's query and the sight lines' two on the shared segment query.
#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/hull_local.h"

namespace {

// Prediction reaches 128 units past the query box in x and y.
constexpr int32_t kPredictGrow = 128 << 16;

// Works for both query types because they name these fields alike. Arrays cannot be copied by an
// initialiser, hence the element-wise copies.
template <typename Query>
HullSegment segmentOf(const Query& q) {
    HullSegment s{q.start, q.end, {q.dir[0], q.dir[1], q.dir[2]}, q.length, {}, {}};
    for (int a = 0; a < 3; ++a) {
        s.boxMin[a] = q.boxMin[a];
        s.boxMax[a] = q.boxMax[a];
    }
    return s;
}

// The hit fields both query records share.
template <typename Query>
void recordHit(Query* q, const HullHit& h, int32_t index) {
    q->hitZone = h.zone;
    q->hitSurface = h.surface;
    q->hitDist = h.dist;
    q->hitIndex = index;
    q->hitPart = h.part;
    q->hitFace = h.face;
}

// Empty slots need no special case, since d always points into the object array and never equals
// null.
bool isExcluded(DCB* const* excluded, int32_t n, const DCB* d) {
    for (int32_t i = 0; i < n; ++i)
        if (excluded[i] == d) return true;
    return false;
}

// Returns 1 for clear and 0 for a hit, while q->hit holds the opposite. After a miss only the
// flag, distance and object pointer have been reset; zone, part, face and index keep what they
// held before.
int32_t traceRound(DCB* first, int32_t count, RoundQuery* q, const HullRule& rule, int32_t growXY) {
    q->hit = 0;
    q->hitDist = q->length;
    q->hitObject = nullptr;
    if (first == nullptr) return 1;
    const HullSegment s = segmentOf(*q);
    // Starting at the full length bounds the search. hull_TestObject lowers best.dist with each
    // accepted face, so the last object to set found is the nearest.
    HullHit best{0, 0, q->length, 0, 0};
    int32_t found = -1;
    // 0 stands for no group, so the group test below is skipped when the second slot is empty or
    // its object is unlinked.
    const int32_t link = q->exclude[1] != nullptr ? hull_LinkGroup(q->exclude[1]) : 0;
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = first + i;
        if (d->defIndex == 0 || hull_BoxMisses(d, s, growXY)) continue;
        if ((d->flags & (DCB_CARRIED | kDcbPlacedMine)) || d->radius == 0) continue;
        if (isExcluded(q->exclude, kRoundQueryExcludes, d)) continue;
        if (link != 0 && hull_LinkGroup(d) == link) continue;
        if (hull_TestObject(d, s, rule, &best)) found = i;
    }
    if (found < 0) return 1;
    recordHit(q, best, found);
    q->hit = 1;
    q->hitObject = first + found;
    return 0;
}

// 0 at a hit (the nearest, or the first with firstOnly), else 1.
int32_t traceSight(DCB* first, int32_t count, SegmentQuery* q, bool firstOnly) {
    q->hitFlag = 0;
    q->hitDist = q->length;
    if (first == nullptr) return 1;
    const HullSegment s = segmentOf(*q);
    // With the second excluded slot empty, cloth does not block the line.
    const HullRule rule{false, kSidesBoth, true, firstOnly, q->exclude[1] == nullptr};
    HullHit best{0, 0, q->length, 0, 0};
    int32_t found = -1;
    // With firstOnly the loop ends at the first object hit in array order, which need not be the
    // nearest.
    for (int32_t i = 0; i < count && !(firstOnly && found >= 0); ++i) {
        DCB* d = first + i;
        if (d->defIndex == 0 || hull_BoxMisses(d, s, 0)) continue;
        if (d->radius == 0 || isExcluded(q->exclude, kSegmentExcludes, d)) continue;
        if (hull_TestObject(d, s, rule, &best)) found = i;
    }
    if (found < 0) return 1;
    recordHit(q, best, found);
    q->hitFlag = 1;
    return 0;
}

}  // namespace

int32_t round_TraceObjects(DCB* first, int32_t count, RoundQuery* q, int32_t oneWayRule) {
    const HullRule rule{true, oneWayRule ? kSidesOneWayRule : kSidesFrontOnly, true, false, false};
    return traceRound(first, count, q, rule, 0);
}

// Growth widens only the box rejection: a box ending at x = 10 units admits objects whose near
// side is at most 138. The faces are still tested against the ungrown segment.
int32_t round_PredictTraceObjects(DCB* first, int32_t count, RoundQuery* q) {
    return traceRound(first, count, q, HullRule{true, kSidesFrontOnly, true, false, false}, kPredictGrow);
}

int32_t round_PredictTraceObjectsTwoSided(DCB* first, int32_t count, RoundQuery* q) {
    return traceRound(first, count, q, HullRule{true, kSidesBoth, true, false, false}, kPredictGrow);
}

// Differs from the two-sided prediction only in turning the rule's sphere flag off.
int32_t round_TraceObjectsWide(DCB* first, int32_t count, RoundQuery* q) {
    return traceRound(first, count, q, HullRule{true, kSidesBoth, false, false, false}, kPredictGrow);
}

// Gives the distance, or 0 when nothing is hit; q->hitFlag tells a hit at distance 0 from a clear
// line.
int32_t los_SegmentNearestObjectHit(DCB* first, int32_t count, SegmentQuery* q) {
    return traceSight(first, count, q, false) == 0 ? q->hitDist : 0;
}

int32_t los_SegmentAnyObjectHit(DCB* first, int32_t count, SegmentQuery* q) {
    return traceSight(first, count, q, true);
}
