// Segment queries against objects' convex hulls, the height probe under a
// point and the sight line between two objects.
#include "world/obj_segment.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "combat/combat.h"
#include "gfx/model_file.h"
#include "terrain/polytrn_height.h"
#include "world/bms.h"
#include "world/obj_hull.h"
#include "world/obj_hull_local.h"

namespace {

constexpr int32_t kPartHidden = 0x1;  // bit 0 of a part matrix's last word

// Keeps the low 32 bits, so a value out of range wraps and is not clamped.
int32_t lo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int64_t sq(int64_t v) { return v * v; }

bool excluded(const SegmentQuery* q, const DCB* d) {
    for (const DCB* e : q->exclude)
        if (e == d) return true;
    return false;
}

// A world point into the object's model space: the translation taken off,
// then the inverse rotation (2.22, rounded).
FixVec toModel(const FixMatrix* inverse, const FixMatrix* m, const FixVec& p) {
    // The differences are taken in 64 bits, since two far apart 32-bit coordinates would overflow.
    const int64_t d[3] = {int64_t{p.x} - m->m[0][3], int64_t{p.y} - m->m[1][3], int64_t{p.z} - m->m[2][3]};
    int32_t r[3];
    // Adding 0x200000, half of one unit at 22 fraction bits, rounds to the nearest: a sum of
    // 0x600000, or 1.5, becomes 2.
    for (int i = 0; i < 3; ++i)
        r[i] = lo32((inverse->m[i][0] * d[0] + inverse->m[i][1] * d[1] + inverse->m[i][2] * d[2] + 0x200000) >> 22);
    return FixVec{r[0], r[1], r[2]};
}

// The segment a-b clipped by each plane of a convex hull; false once it
// lies wholly outside one, or both ends sit on a plane's edge of a sliver.
bool segmentMeetsHull(const ModelCollision* c, const uint8_t* hull, FixVec a, FixVec b) {
    const HullRun planes = hull_Planes(c, hull);
    for (uint32_t p = planes.first; p < planes.end; ++p) {
        const HullPlane n = hull_Plane(c, p);
        // Positive distances lie outside the plane, zero and negative ones inside or on it.
        const int64_t da = hull_DotShift(n, a, 16) + n.d;
        const int64_t db = hull_DotShift(n, b, 16) + n.d;
        if (da > 0 && db > 0) return false;
        if (da <= 0 && db <= 0) continue;
        // s over sum is the share of the way from a to the plane. With da 400 and db -1200, s is
        // 100 and sum 400, so the cut lies a quarter along. The shift leaves the products below
        // more headroom.
        const int64_t s = std::llabs(da) >> 2;
        const int64_t sum = s + (std::llabs(db) >> 2);
        // Distances of 3 and -2 both shift to 0; this return also keeps the division from a zero
        // divisor.
        if (sum == 0) return false;
        const FixVec cut{lo32(a.x + (int64_t{b.x} - a.x) * s / sum), lo32(a.y + (int64_t{b.y} - a.y) * s / sum),
                         lo32(a.z + (int64_t{b.z} - a.z) * s / sum)};
        // The end outside this plane moves; an end on the plane is inside.
        if (da > 0)
            a = cut;
        else
            b = cut;
    }
    // Some part of the segment is inside every plane. a and b are copies, so the caller's ends
    // stay whole for the next hull.
    return true;
}

// Whether the segment, in world space, meets a convex hull of the object's
// contact model, in the model's space.
bool segmentMeetsObject(DCB* d, const SegmentQuery* q) {
    ModelRecord* model = obj_ContactModel(d);
    const ModelCollision* c = hull_CollisionOf(model);
    if (c == nullptr) return false;
    const int32_t groups = hull_GroupCount(c);
    bool anyHull = false;
    // Looks for any hull first, so a model without one costs no matrix work.
    for (int32_t g = 0; g < groups; ++g) {
        const HullRun run = hull_GroupHulls(c, g);
        anyHull = anyHull || run.end > run.first;
    }
    if (!anyHull) return false;
    // A static object's stored matrix is used as it stands; the others are rebuilt from their
    // current state before the inverse is taken.
    if (!(d->flags & DCB_STATIC)) dcb_BuildMatrix(d);
    // The object's own scale goes before its definition's, and 0 in both selects the unscaled
    // inverse.
    const int32_t scale = d->scale != 0 ? d->scale : d->def != nullptr ? d->def->scale : 0;
    FixMatrix inverse;
    if (scale != 0)
        math_FixInverseScaled(&d->matrix, &inverse, scale);
    else
        math_FixInverse(&d->matrix, &inverse);
    // The ends are moved once and serve all the groups; the part matrices are read below only for
    // their hidden bit.
    const FixVec a = toModel(&inverse, &d->matrix, q->start);
    const FixVec b = toModel(&inverse, &d->matrix, q->end);
    const FixMatrix* parts = obj_PartMatrices(d, model);
    if (parts == nullptr) return false;
    for (int32_t g = 0; g < groups; ++g) {
        if (parts[g].m[3][3] & kPartHidden) continue;
        const HullRun run = hull_GroupHulls(c, g);
        for (uint32_t h = run.first; h < run.end; ++h) {
            const uint8_t* hull = hull_At(c, h);
            // Hulls of other kinds are passed over, and the first convex one met ends the search.
            if (gpm_ReadU32(hull + kHullKindAt) == kHullConvex && segmentMeetsHull(c, hull, a, b)) return true;
        }
    }
    return false;
}

}  // namespace

int32_t obj_InitSegmentQuery(SegmentQuery* q, const FixVec* start, const FixVec* end, int32_t radius) {
    // Clears the exclusions too, so a caller must fill them after this call.
    std::memset(q, 0, sizeof *q);
    const int64_t d[3] = {int64_t{end->x} - start->x, int64_t{end->y} - start->y, int64_t{end->z} - start->z};
    const double length = std::nearbyint(std::sqrt(static_cast<double>(sq(d[0]) + sq(d[1]) + sq(d[2]))));
    // Returns 1 for a segment too short to have a direction, with the query left all zero; 0 means
    // it is ready.
    if (length < kSegmentMinLength) return 1;
    q->radius = radius;
    // Scales the difference to a 16.16 unit vector: (3.0, 4.0, 0) has length 5.0 and gives 39321,
    // 52428, 0.
    const double perUnit = 65536.0 / length;
    for (int i = 0; i < 3; ++i) q->dir[i] = math_TruncToInt(static_cast<double>(d[i]) * perUnit);
    q->start = *start;
    q->end = *end;
    q->length = math_TruncToInt(length);
    const int32_t s[3] = {start->x, start->y, start->z};
    const int32_t e[3] = {end->x, end->y, end->z};
    for (int i = 0; i < 3; ++i) {
        // The box around both ends is grown by the radius, for the quick rejection in
        // obj_SegmentVsObjects.
        q->boxMin[i] = lo32(int64_t{s[i] < e[i] ? s[i] : e[i]} - radius);
        q->boxMax[i] = lo32(int64_t{s[i] > e[i] ? s[i] : e[i]} + radius);
    }
    return 0;
}

int32_t obj_SegmentVsObjects(DCB* first, int32_t count, SegmentQuery* q) {
    // With no hit the distance stays at the full length and the result is 1.
    q->hitDist = q->length;
    q->hitFlag = 0;
    if (first == nullptr) return 1;
    const int32_t s[3] = {q->start.x, q->start.y, q->start.z};
    // Cheap tests come first and the hulls last. The first object in array order that passes is
    // reported, with no search for a nearer one.
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = first + i;
        if (d->defIndex == 0 || (d->flags & DCB_CARRIED) || d->radius == 0) continue;
        const int64_t r = d->radius;
        const int32_t p[3] = {d->pos.x, d->pos.y, d->pos.z};
        bool outside = false;
        for (int a = 0; a < 3; ++a)
            outside = outside || p[a] + r < q->boxMin[a] || p[a] - r > q->boxMax[a];
        if (outside || excluded(q, d)) continue;
        int64_t t = 0;
        // Projects the object's centre onto the line. Both factors are 16.16, so the division
        // brings t back to a 16.16 distance from the start.
        for (int a = 0; a < 3; ++a) t += (int64_t{p[a]} - s[a]) * q->dir[a];
        t /= 65536;
        int64_t off[3];
        bool far = false;
        for (int a = 0; a < 3; ++a) {
            off[a] = s[a] + q->dir[a] * t / 65536 - p[a];
            // The axis test also bounds the offsets before they are squared.
            far = far || std::llabs(off[a]) > r;
        }
        if (far) continue;
        const double dist = std::sqrt(static_cast<double>(sq(off[0]) + sq(off[1]) + sq(off[2])));
        if (static_cast<int64_t>(dist) > r) continue;
        if (!segmentMeetsObject(d, q)) continue;
        q->hitFlag = 1;
        // This is the distance to the point of the line closest to the object's centre, not to the
        // hull's surface.
        q->hitDist = lo32(t);
        q->hitIndex = i;
        return 0;
    }
    return 1;
}

int32_t obj_SweepTest(const FixVec* point, DCB* excludedObject, DCB** hit, int32_t objectsOnly) {
    RoundQuery trace{};
    trace.start = *point;
    // The probe runs straight down to height 0, so its length is the point's own height.
    trace.end = FixVec{point->x, point->y, 0};
    trace.length = point->z;
    trace.box[0] = trace.box[3] = point->x;
    trace.box[1] = trace.box[4] = point->y;
    // Ordered by hand, so that a point below 0 still gives a box with its minimum first.
    trace.box[2] = point->z < 0 ? point->z : 0;
    trace.box[5] = point->z > 0 ? point->z : 0;
    trace.excluded[0] = excludedObject;
    DCB* object = nullptr;
    // With objectsOnly set and nothing hit, the point's own height is returned.
    int32_t surface = point->z;
    int32_t best = point->z;
    if (dcb_Decorations != nullptr && round_TraceObjects(dcb_Decorations, dcb_DecorationCount, &trace, 0) == 0 &&
        trace.distance < best) {
        object = dcb_Decorations + trace.objectIndex;
        best = trace.distance;
        // The distance is measured down from the point: height 12.0 and distance 4.5 give a
        // surface at 7.5.
        surface = lo32(int64_t{point->z} - trace.distance);
    }
    // Each trace starts at the full length: an item answers only nearer.
    if (dcb_Items != nullptr && round_TraceObjects(dcb_Items, dcb_ItemCount, &trace, 0) == 0 &&
        trace.distance < best) {
        object = dcb_Items + trace.objectIndex;
        surface = lo32(int64_t{point->z} - trace.distance);
    }
    // Set to none when no object was met. It still names the object when the ground below turns
    // out higher.
    if (hit != nullptr) *hit = object;
    if (objectsOnly) return surface;
    const int32_t ground = polytrn_GetHeight(point->x, point->y);
    if (object == nullptr) return ground;
    return surface > ground ? surface : ground;
}

int32_t los_ObjectToObject(DCB* a, DCB* b) {
    FixVec pa, pb;
    // The sight line joins the two aim points, not the objects' positions.
    dcb_GetAimPoint(&pa, a);
    dcb_GetAimPoint(&pb, b);
    return los_TestBetween(a, b, &pa, &pb, 0);
}
