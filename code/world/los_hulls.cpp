// The sphere sweep against the objects' convex hulls, and the queries built
// on it: the sight line over terrain and objects, the nearest object, the
// line of fire and the team-mate in the line.
#include <cmath>
#include <cstdlib>

#include "gfx/model_file.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_surface.h"
#include "world/bms.h"
#include "world/los.h"
#include "world/los_local.h"
#include "world/obj_hull.h"
#include "world/obj_hull_local.h"

namespace {

// Tests a segment, thickened by a radius, against terrain, object hulls and people. A SegmentQuery
// carries the state: obj_InitSegmentQuery fills it, the caller adds exclusions, and
// los_SegmentVsHulls walks one array, rejecting by box and sphere before it clips against hulls. A
// hull hit or a team-mate pulls the query's end back, so later objects and later arrays are tested
// against what is left. Results come back in hitFlag, hitIndex and hitDist, which the next call
// overwrites, so they must be read at once and paired with the array just searched.
constexpr uint32_t kPartHidden = 0x1;

// Keeps the low 32 bits and so wraps, where sat32 clamps.
int32_t lo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int32_t sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Worked in double because the square of a difference of two 32-bit coordinates can exceed 64
// bits.
double lengthOf(const FixVec& a, const FixVec& b) {
    const double d[3] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y,
                         static_cast<double>(b.z) - a.z};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

bool isExcluded(const SegmentQuery* q, const DCB* d) {
    // Unused slots are null and match nothing.
    for (const DCB* e : q->exclude)
        if (e != nullptr && e == d) return true;
    return false;
}

bool isPerson(const DCB* d) { return d->def != nullptr && d->def->kind == ITEMDEF_KIND_PERSON; }

// World point to the object's model space: the translation off, then the
// inverse rotation (16.16 by 2.22, rounded).
FixVec intoModel(const FixMatrix& inverse, const FixMatrix& m, const FixVec& p) {
    // The differences are taken in 64 bits, since two far-apart 32-bit coordinates can differ by
    // more than 32 bits hold.
    const int64_t rel[3] = {int64_t{p.x} - m.m[0][3], int64_t{p.y} - m.m[1][3], int64_t{p.z} - m.m[2][3]};
    int64_t out[3];
    // 0x200000 is half of 1 << 22, so the shift rounds to the nearest unit instead of down.
    for (int r = 0; r < 3; ++r)
        out[r] = (inverse.m[r][0] * rel[0] + inverse.m[r][1] * rel[1] + inverse.m[r][2] * rel[2] + 0x200000) >> 22;
    return FixVec{lo32(out[0]), lo32(out[1]), lo32(out[2])};
}

// The segment a-b clipped by every plane of a convex hull grown by the
// radius; true with a at the entry point when something is left.
bool clipToHull(const ModelCollision* c, const uint8_t* hull, int32_t radius, FixVec* entry, FixVec b) {
    FixVec a = *entry;
    const HullRun planes = hull_Planes(c, hull);
    for (uint32_t i = planes.first; i < planes.end; ++i) {
        const HullPlane n = hull_Plane(c, i);
        // A positive value lies outside the plane; taking the radius off moves the plane outward
        // by that much.
        const int64_t da = hull_DotShift(n, a, 16) - radius + n.d;
        const int64_t db = hull_DotShift(n, b, 16) - radius + n.d;
        // With both ends outside one plane nothing of the segment can be in the convex hull. With
        // both inside, this plane cuts nothing.
        if (da > 0 && db > 0) return false;
        if (da <= 0 && db <= 0) continue;
        // The crossing divides the segment in the ratio of the two distances: da 300 and db -100
        // put the cut at 300/400, three quarters of the way from a to b. Later planes then see
        // just the shortened piece.
        const int64_t s = std::llabs(da);
        int64_t sum = s + std::llabs(db);
        if (sum == 0) sum = 1;
        const FixVec cut{lo32(a.x + (int64_t{b.x} - a.x) * s / sum), lo32(a.y + (int64_t{b.y} - a.y) * s / sum),
                         lo32(a.z + (int64_t{b.z} - a.z) * s / sum)};
        // The end outside moves: an entry on the plane (da 0) with the exit
        // beyond it leaves only the entry point.
        if (da > 0)
            a = cut;
        else
            b = cut;
    }
    *entry = a;
    return true;
}

// The hulls of a non-person object: the world point where the segment
// enters the last hull hit (group and hull order), false for none.
bool sweepObject(DCB* d, const SegmentQuery* q, FixVec* hit) {
    ModelRecord* model = obj_ContactModel(d);
    const ModelCollision* c = hull_CollisionOf(model);
    if (c == nullptr) return false;
    const int32_t groups = hull_GroupCount(c);
    // Models without hulls leave here, before the matrices are built and inverted.
    bool anyHull = false;
    for (int32_t g = 0; g < groups && !anyHull; ++g) {
        const HullRun run = hull_GroupHulls(c, g);
        anyHull = run.end > run.first;
    }
    if (!anyHull) return false;
    // A static object's matrix is taken as stored; others are rebuilt from their present pose
    // before use.
    if (!(d->flags & DCB_STATIC)) dcb_BuildMatrix(d);
    // The object's own scale goes before that of its definition; 0 in both means the plain inverse
    // is used.
    const int32_t scale = d->scale != 0 ? d->scale : d->def != nullptr ? d->def->scale : 0;
    FixMatrix inverse;
    if (scale != 0)
        math_FixInverseScaled(&d->matrix, &inverse, scale);
    else
        math_FixInverse(&d->matrix, &inverse);
    const FixVec a = intoModel(inverse, d->matrix, q->start);
    const FixVec b = intoModel(inverse, d->matrix, q->end);
    const FixMatrix* parts = obj_PartMatrices(d, model);
    if (parts == nullptr) return false;
    bool met = false;
    FixVec point{};
    for (int32_t g = 0; g < groups; ++g) {
        // The part's hidden bit is kept in the corner element of its matrix; the hulls of a hidden
        // part cannot be hit.
        if (static_cast<uint32_t>(parts[g].m[3][3]) & kPartHidden) continue;
        const HullRun run = hull_GroupHulls(c, g);
        for (uint32_t h = run.first; h < run.end; ++h) {
            const uint8_t* hull = hull_At(c, h);
            if (gpm_ReadU32(hull + kHullKindAt) != kHullConvex) continue;
            // The clip starts again from the full segment for this hull, because clipToHull
            // overwrites entry on a hit.
            FixVec entry = a;
            if (!clipToHull(c, hull, q->radius, &entry, b)) continue;
            met = true;
            point = entry;
        }
    }
    if (met) math_FixTransformPoint(&d->matrix, &point, hit);
    return met;
}

// The query cut back to its new end: the box of the two ends, the length.
void shrinkTo(SegmentQuery* q) {
    const int32_t s[3] = {q->start.x, q->start.y, q->start.z};
    const int32_t e[3] = {q->end.x, q->end.y, q->end.z};
    for (int i = 0; i < 3; ++i) {
        q->boxMin[i] = s[i] < e[i] ? s[i] : e[i];
        q->boxMax[i] = s[i] > e[i] ? s[i] : e[i];
    }
    q->length = sat32(std::llround(lengthOf(q->start, q->end)));
    q->hitDist = q->length;
}

// The index counts from the start of the array that was searched, so first must be that same
// array.
DCB* hitObject(DCB* first, const SegmentQuery& q) { return first + q.hitIndex; }

}  // namespace

// The terrain step of a sight line: 0 when the ground blocks it.
int32_t los_TerrainClear(const DCB* a, const DCB* b, const FixVec* p1, const FixVec* p2, int32_t r) {
    bool test;
    // Without both objects, the ground is tested only if both points are at or above it; with a
    // point below the surface the step answers clear. With both objects, the test is skipped when
    // both stand on a floor.
    if (a == nullptr || b == nullptr)
        test = polytrn_GetHeightSample(p1->x, p1->y) <= p1->z && polytrn_GetHeightSample(p2->x, p2->y) <= p2->z;
    else
        test = !((a->flags & DCB_ON_FLOOR) && (b->flags & DCB_ON_FLOOR));
    if (!test) return 1;
    // The line is lowered by the radius, so its lower edge has to clear the ground.
    const FixVec low1{p1->x, p1->y, sat32(int64_t{p1->z} - r)};
    const FixVec low2{p2->x, p2->y, sat32(int64_t{p2->z} - r)};
    return polytrn_TestSegment(&low1, &low2, nullptr) != 0 ? 1 : 0;
}

// The query of a sight line with its four exclusions; nonzero when refused.
int32_t los_SightQuery(SegmentQuery* q, DCB* a, DCB* b, const FixVec* p1, const FixVec* p2, int32_t r) {
    if (obj_InitSegmentQuery(q, p1, p2, r) != 0) return 1;
    q->exclude[0] = a;
    q->exclude[1] = b;
    // A vehicle takes precedence; what the viewer carries is left out of the test only when there
    // is no vehicle.
    q->exclude[2] = a == nullptr ? nullptr : a->vehicle != nullptr ? a->vehicle : dcb_Resolve(a->carried);
    q->exclude[3] = b != nullptr ? b->vehicle : nullptr;
    return 0;
}

int32_t los_SegmentVsHulls(DCB* first, int32_t count, SegmentQuery* q, int32_t recordFlagged) {
    // The distance starts from the query's present length, which an earlier call may have
    // shortened; that is how searches of several arrays add up. Clearing the flag keeps an earlier
    // array's hit from being read as one of this array.
    q->hitDist = q->length;
    q->hitFlag = 0;
    int32_t result = 1;
    if (first == nullptr) return result;
    const int64_t reachBase = q->radius;
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = first + i;
        if (d->defIndex == 0 || (d->flags & DCB_CARRIED) || d->radius == 0) continue;
        const int64_t r = d->radius;
        const int64_t p[3] = {d->pos.x, d->pos.y, d->pos.z};
        bool outside = false;
        // The cheap box test comes first, and uses the box as already shrunk by earlier hits.
        for (int a = 0; a < 3 && !outside; ++a) outside = p[a] + r < q->boxMin[a] || p[a] - r > q->boxMax[a];
        if (outside || isExcluded(q, d)) continue;
        // The sphere about the centre against the line.
        const int64_t s[3] = {q->start.x, q->start.y, q->start.z};
        double along = 0.0;
        // The direction is in 16.16, so the sum is divided by 65536. With direction (65536, 0, 0)
        // from the origin and an object at (1000, 30, 0), t is 1000 and the centre lies 30 off the
        // line; it passes if its radius plus the query's is at least 30.
        for (int a = 0; a < 3; ++a) along += static_cast<double>(p[a] - s[a]) * q->dir[a];
        const int64_t t = static_cast<int64_t>(along / 65536.0);
        const int64_t reach = r + reachBase;
        double dist2 = 0.0;
        bool far = false;
        for (int a = 0; a < 3; ++a) {
            const int64_t off = s[a] + q->dir[a] * t / 65536 - p[a];
            // An offset beyond the reach on one axis already rules the object out.
            far = far || std::llabs(off) > reach;
            dist2 += static_cast<double>(off) * static_cast<double>(off);
        }
        if (far || static_cast<int64_t>(std::sqrt(dist2)) > reach) continue;
        if (isPerson(d)) {
            // People have no hull test; the sphere decides. A team-mate closer than
            // kLosTeamMateReach is ignored, and a farther one pulls the end to his position. Other
            // people are recorded but leave the end in place.
            const DCB* own = q->exclude[0];
            if (own != nullptr && d->team == own->team) {
                if (lengthOf(q->start, d->pos) < kLosTeamMateReach) continue;
                q->end = d->pos;
            }
        } else {
            FixVec point;
            if (!sweepObject(d, q, &point)) continue;
            q->end = point;
        }
        // Such an object still blocks and, by its hull, shortens the segment, but it is not
        // reported and wipes an earlier hit. Callers must therefore test hitFlag before using
        // hitIndex.
        if ((d->flags & (DCB_NO_TARGET | DCB_HUSK)) && !recordFlagged) {
            q->hitFlag = 0;
            q->hitIndex = 0;
        } else {
            q->hitFlag = 1;
            q->hitIndex = i;
        }
        result = 0;
        shrinkTo(q);
    }
    return result;
}

int32_t los_TestBetween(DCB* a, DCB* b, const FixVec* p1, const FixVec* p2, int32_t r) {
    if (!los_TerrainClear(a, b, p1, p2, r)) return 0;
    SegmentQuery q;
    // A refused query counts as a clear line. People are not searched, so they do not block it.
    if (los_SightQuery(&q, a, b, p1, p2, r) != 0) return 1;
    if (los_SegmentVsHulls(dcb_Decorations, dcb_DecorationCount, &q, 0) == 0) return 0;
    return los_SegmentVsHulls(dcb_Items, dcb_ItemCount, &q, 0);
}

DCB* los_NearestObjectEx(DCB* excluded, const FixVec* start, FixVec* end, int32_t recordFlagged) {
    SegmentQuery q;
    if (obj_InitSegmentQuery(&q, start, end, 0) != 0) return nullptr;
    q.exclude[0] = excluded;
    int32_t best = q.length;
    DCB* candidate = nullptr;
    // This branch returns the object alone; *end keeps the caller's value.
    if (los_Context.coarseTests) {
        DCB* const arrays[3] = {dcb_Decorations, dcb_Items, dcb_People};
        const int32_t counts[3] = {dcb_DecorationCount, dcb_ItemCount, dcb_PeopleCount};
        for (int k = 0; k < 3; ++k) {
            if (arrays[k] == nullptr) continue;
            if (los_SegmentAnyObjectHit(arrays[k], counts[k], &q) == 0 && q.hitDist < best) {
                candidate = hitObject(arrays[k], q);
                best = q.hitDist;
            }
        }
        return candidate;
    }
    DCB* const structures[2] = {dcb_Decorations, dcb_Items};
    const int32_t counts[2] = {dcb_DecorationCount, dcb_ItemCount};
    for (int k = 0; k < 2; ++k) {
        // Decorations go first and cut the query, so an item must be nearer to replace one as
        // candidate.
        if (los_SegmentVsHulls(structures[k], counts[k], &q, recordFlagged) == 0 && q.hitFlag && q.hitDist < best) {
            candidate = hitObject(structures[k], q);
            best = q.hitDist;
        }
    }
    // A person who is not a team-mate leaves the end in place, so hitDist can equal best; hence <=
    // and not <.
    if (los_SegmentVsHulls(dcb_People, dcb_PeopleCount, &q, recordFlagged) == 0 && q.hitFlag && q.hitDist <= best) {
        *end = q.end;
        return hitObject(dcb_People, q);
    }
    if (candidate != nullptr) *end = q.end;
    return candidate;
}

DCB* los_NearestObject(DCB* excluded, const FixVec* start, FixVec* end) {
    return los_NearestObjectEx(excluded, start, end, 0);
}

DCB* los_NearestStructure(DCB* excluded, const FixVec* start, const FixVec* end) {
    SegmentQuery q;
    if (obj_InitSegmentQuery(&q, start, end, 0) != 0) return nullptr;
    q.exclude[0] = excluded;
    int32_t best = q.length;
    DCB* candidate = nullptr;
    DCB* const structures[2] = {dcb_Decorations, dcb_Items};
    const int32_t counts[2] = {dcb_DecorationCount, dcb_ItemCount};
    for (int k = 0; k < 2; ++k) {
        if (structures[k] == nullptr) continue;
        // Here 0 means no hit and other values are the distance, the reverse of how
        // los_SegmentVsHulls answers.
        const int32_t dist = los_SegmentNearestObjectHit(structures[k], counts[k], &q);
        if (dist != 0 && q.hitFlag && dist < best) {
            candidate = hitObject(structures[k], q);
            best = dist;
        }
    }
    return candidate;
}

DCB* los_TraceLineOfFire(DCB* excluded, const FixVec* start, FixVec* end) {
    SegmentQuery q;
    if (obj_InitSegmentQuery(&q, start, end, 0) != 0) return nullptr;
    RoundQuery trace{};
    trace.start = *start;
    trace.end = *end;
    trace.direction = FixVec{q.dir[0], q.dir[1], q.dir[2]};
    // The box is stored flat: minima in 0..2, maxima in 3..5.
    for (int i = 0; i < 3; ++i) {
        trace.box[i] = q.boxMin[i];
        trace.box[3 + i] = q.boxMax[i];
    }
    trace.length = q.length;
    trace.excluded[0] = excluded;
    // Each array's trace starts at the full length: the nearer hit wins.
    DCB* hit = nullptr;
    int64_t h = trace.length;
    if (dcb_Decorations != nullptr && round_TraceObjects(dcb_Decorations, dcb_DecorationCount, &trace, 1) == 0) {
        hit = dcb_Decorations + trace.objectIndex;
        h = trace.distance;
    }
    // At equal distance the decoration is kept.
    if (dcb_Items != nullptr && round_TraceObjects(dcb_Items, dcb_ItemCount, &trace, 1) == 0 &&
        (hit == nullptr || trace.distance < h)) {
        hit = dcb_Items + trace.objectIndex;
        h = trace.distance;
    }
    // Without a hit the caller's end is untouched. Otherwise it becomes the point at distance h:
    // direction x of 65536 and h 500 move it 500 along x.
    if (hit == nullptr) return nullptr;
    *end = FixVec{sat32(start->x + trace.direction.x * h / 65536), sat32(start->y + trace.direction.y * h / 65536),
                  sat32(start->z + trace.direction.z * h / 65536)};
    return hit;
}

DCB* los_PersonOnSegment(DCB* excluded, const FixVec* start, FixVec* end) {
    SegmentQuery q;
    if (obj_InitSegmentQuery(&q, start, end, 0) != 0) return nullptr;
    q.exclude[0] = excluded;
    // The length is saved because shrinkTo overwrites it; a hitDist below it shows that a
    // team-mate has cut the segment.
    const int32_t before = q.length;
    if (los_SegmentVsHulls(dcb_People, dcb_PeopleCount, &q, 0) != 0 || q.hitDist >= before || !q.hitFlag)
        return nullptr;
    // The last record may be an enemy nearer than the team-mate that ended
    // the segment (enemies do not move the end): the answer is the one at
    // the end.
    DCB* person = hitObject(dcb_People, q);
    if (excluded == nullptr || person->team != excluded->team) {
        person = nullptr;
        // The match can be exact because the end was copied from that person's position.
        for (int32_t i = 0; i < dcb_PeopleCount && person == nullptr; ++i) {
            DCB* p = &dcb_People[i];
            if (p->defIndex != 0 && p != excluded && excluded != nullptr && p->team == excluded->team &&
                p->pos.x == q.end.x && p->pos.y == q.end.y && p->pos.z == q.end.z)
                person = p;
        }
    }
    // A dead team-mate gives no answer, and *end stays as the caller passed it.
    if (person == nullptr || (person->flags & DCB_DEAD)) return nullptr;
    *end = q.end;
    return person;
}
