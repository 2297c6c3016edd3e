// The face test of one object, which every segment variant shares: the
// object's sphere, then per part the segment in part space, each face's
// box, sides, crossing distance and triangle; and the rounds' loop over an
// object array that their four forms share.
#include <cstdio>
#include <cstdlib>

#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/hull_local.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_file.h"
#include "runtime/errlog.h"
#include "world/obj_hull.h"

namespace {

constexpr uint32_t kVertexSize = 8, kNormalSize = 8;
// These bits are tested in element [3][3] of a part's matrix, which hull_TestObject reads as a
// flag word and not as a number of the transform.
constexpr uint32_t kPartHidden = 0x1, kPartBroken = 0x2;

struct Run {
    uint32_t first, count;
};

// A part's run of an array, cut to the array.
Run runOf(const ModelCollision* c, const uint8_t* part, uint32_t countAt, uint32_t firstAt, int32_t array) {
    const uint32_t all = c->counts[array];
    const uint32_t first = gpm_ReadU32(part + firstAt), n = gpm_ReadU32(part + countAt);
    // This test must come before the subtraction below, which is unsigned and would wrap. With 10
    // items in the array, a run of 5 from item 8 is cut to 2, and a run from item 10 is empty.
    if (first >= all) return Run{0, 0};
    return Run{first, n > all - first ? all - first : n};
}

// The index is not checked here, so callers keep it below counts[kCollParts].
const uint8_t* partAt(const ModelCollision* c, uint32_t i) {
    return c->arrays[kCollParts] + int64_t{i} * kModelCollisionItemSize[kCollParts];
}

int16_t readI16(const uint8_t* p) { return static_cast<int16_t>(gpm_ReadU16(p)); }

bool validProjection(int32_t code) { return code == 1 || code == 2 || code == 4; }

// A world point into a part's space: the inverse's translation (the part's
// own, negated), then its rotation (2.22, rounded).
FixVec toPart(const FixMatrix& inv, const FixVec& p) {
    // The sums are widened first, since a world coordinate plus a translation can leave 32 bits.
    const int64_t d[3] = {int64_t{p.x} + inv.m[0][3], int64_t{p.y} + inv.m[1][3], int64_t{p.z} + inv.m[2][3]};
    int32_t r[3];
    for (int i = 0; i < 3; ++i) {
        // 0x200000 is half of 1 << 22, so the shift rounds to nearest. Three products of a 32-bit
        // and a wider factor need the 128-bit sum.
        const __int128 sum = static_cast<__int128>(inv.m[i][0]) * d[0] +
                             static_cast<__int128>(inv.m[i][1]) * d[1] +
                             static_cast<__int128>(inv.m[i][2]) * d[2] + 0x200000;
        const __int128 v = sum >> 22;
        r[i] = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
    }
    return FixVec{r[0], r[1], r[2]};
}

// Turns a direction by the same inverse as toPart but without the translation. The result is not
// made unit length again: when the inverse carries a scale, the direction carries it too, so a
// distance along the world segment still lands on the right part-space point.
void rotateToPart(const FixMatrix& inv, const int32_t v[3], int64_t out[3]) {
    for (int i = 0; i < 3; ++i) {
        const int64_t sum =
            int64_t{inv.m[i][0]} * v[0] + int64_t{inv.m[i][1]} * v[1] + int64_t{inv.m[i][2]} * v[2];
        out[i] = (sum + 0x200000) >> 22;
    }
}

// The signed distance of a part-space point to the face's plane.
int64_t planeDistance(const uint8_t* normal, const uint8_t* face, const FixVec& p) {
    // The normal has 16384 for 1.0, hence the shift by 14. With normal (0, 0, 16384), z = 131072
    // and offset -65536, the distance is 65536, or one unit in front.
    const int64_t dot = int64_t{readI16(normal)} * p.x + int64_t{readI16(normal + 2)} * p.y +
                        int64_t{readI16(normal + 4)} * p.z;
    return (dot >> 14) + gpm_ReadI32(face + kFacePlaneAt);
}

// Boxes that only touch count as overlapping, which keeps flat faces, whose box has no depth on
// one axis. The face stores min and max side by side, 8 bytes per axis.
bool boxesOverlap(const uint8_t* face, const int32_t lo[3], const int32_t hi[3]) {
    for (int a = 0; a < 3; ++a)
        if (gpm_ReadI32(face + kFaceBoxAt + 8 * a) > hi[a] ||
            gpm_ReadI32(face + kFaceBoxAt + 8 * a + 4) < lo[a])
            return false;
    return true;
}

// d0 is the start's plane distance, so d0 > 0 means the segment comes from the front. A two-sided
// face accepts either way. Under kSidesOneWayRule only faces flagged kFaceOneWay still need the
// front.
bool sidesAccept(HullSides sides, uint32_t flags, int64_t d0) {
    if (sides == kSidesBoth || (flags & kFaceTwoSided)) return true;
    if (sides == kSidesOneWayRule && !(flags & kFaceOneWay)) return true;
    return d0 > 0;
}

// The object's reach for its box and sphere tests.
int64_t reachOf(DCB* d, ModelRecord* model, const HullRule& rule) {
    if (!rule.roundForm) return d->radius;
    int64_t r = gpm_GetModelRadius(model);
    // A model of unknown size stands in with the object's own radius, which
    // the set-up scaled already.
    if (r == 0) return d->radius;
    // The object's own scale wins over its definition's, and 0 means unscaled. It is 16.16: a
    // radius of 131072 at scale 32768 gives 65536. hull_TestObject picks the scale for the part
    // inverse in the same order, and the two must agree or the sphere would not fit the faces.
    const int32_t scale = d->scale != 0 ? d->scale : d->def != nullptr ? d->def->scale : 0;
    if (scale != 0) r = (r * scale) >> 16;
    return r;
}

}  // namespace

// Projects the centre on the direction to get t, then measures from that point to the centre. t is
// not clamped to the segment, so this tests the endless line, and a sphere behind the start can
// pass. With a zero direction t is 0 and the distance is taken from the start itself.
bool hull_NearLine(const FixVec& centre, const HullSegment& s, int64_t r) {
    const int64_t rel[3] = {int64_t{centre.x} - s.start.x, int64_t{centre.y} - s.start.y,
                            int64_t{centre.z} - s.start.z};
    const __int128 t = (static_cast<__int128>(rel[0]) * s.dir[0] + static_cast<__int128>(rel[1]) * s.dir[1] +
                        static_cast<__int128>(rel[2]) * s.dir[2]) >>
                       16;
    int32_t off[3];
    for (int a = 0; a < 3; ++a) {
        const __int128 along = (static_cast<__int128>(s.dir[a]) * t) >> 16;
        const __int128 o = along - rel[a];
        const __int128 m = o < 0 ? -o : o;
        // An offset beyond r on one axis already settles it, and leaving here spares the full
        // distance.
        if (m > r) return false;
        off[a] = m > INT32_MAX ? INT32_MAX : static_cast<int32_t>(m);
    }
    return math_FastDistance(off[0], off[1], off[2]) <= r;
}

int32_t hull_Sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// hull_TraceRound compares these to pass over objects linked to the one in its second excluded
// slot; 0 never matches.
int32_t hull_LinkGroup(const DCB* object) { return object->eventId2; }

void hull_CheckFaces(ModelCollision* c) {
    if (c == nullptr || c->facesChecked) return;
    // Set before the work, so each model is walked once. Face data changed later would not be
    // checked again.
    c->facesChecked = 1;
    // Runs of parts may overlap: a face is good only for every part that
    // holds it.
    for (uint32_t f = 0; f < c->counts[kCollC]; ++f)
        c->arrays[kCollC][int64_t{f} * kFaceSize + kFaceBadAt] = 0;
    // The marks were cleared above and are only ever set from here on, so one part that finds a
    // face bad spoils it for the others as well.
    for (uint32_t p = 0; p < c->counts[kCollParts]; ++p) {
        const uint8_t* part = partAt(c, p);
        const Run faces = runOf(c, part, kPartFaceCount, kPartFirstFace, kCollC);
        const Run vertices = runOf(c, part, kPartVertexCount, kPartFirstVertex, kCollA);
        const Run normals = runOf(c, part, kPartNormalCount, kPartFirstNormal, kCollB);
        for (uint32_t f = 0; f < faces.count; ++f) {
            uint8_t* face = c->arrays[kCollC] + int64_t{faces.first + f} * kFaceSize;
            bool bad = false;
            for (int k = 0; k < 3; ++k) {
                // Indices count from the part's own first vertex, not the model's. The sign is
                // tested before the cast, which would turn -1 into a huge number.
                const int32_t v = readI16(face + 2 * k);
                bad = bad || v < 0 || static_cast<uint32_t>(v) >= vertices.count;
            }
            const int32_t n = readI16(face + kFaceNormalAt);
            bad = bad || n < 0 || static_cast<uint32_t>(n) >= normals.count;
            // The normal is read only once its index is known to be in range.
            if (!bad) {
                const uint8_t* normal =
                    c->arrays[kCollB] + int64_t{normals.first + static_cast<uint32_t>(n)} * kNormalSize;
                bad = !validProjection(readI16(normal + 6));
            }
            if (bad) face[kFaceBadAt] = 1;
        }
    }
}

int32_t hull_PointInFace(const FixVec* point, const uint8_t* face, const uint8_t* vertices,
                         int32_t projection) {
    // Counts the triangle edges that a line from the point towards larger u crosses. Such a line
    // leaves a triangle once from inside, and is crossed zero or two times from outside.
    int32_t ua, va;  // the vertex words of the two axes
    int64_t pu, pv;
    if (projection == 1) {
        ua = 0, va = 2, pu = point->x, pv = point->y;
    } else if (projection == 2) {
        ua = 0, va = 4, pu = point->x, pv = point->z;
    } else if (projection == 4) {
        ua = 2, va = 4, pu = point->y, pv = point->z;
    } else {
        return 0;
    }
    int64_t u[3], v[3];
    for (int k = 0; k < 3; ++k) {
        const uint8_t* vx = vertices + int64_t{readI16(face + 2 * k)} * kVertexSize;
        // Vertices are in 1/256 units, so times 256 gives 16.16: 384 becomes 98304, which is 1.5.
        u[k] = int64_t{readI16(vx + ua)} * 256;
        v[k] = int64_t{readI16(vx + va)} * 256;
    }
    int32_t crossings = 0;
    // j trails i by one, giving the edges 2-0, 0-1 and 1-2.
    for (int i = 0, j = 2; i < 3; j = i++) {
        // The edge from vertex j to vertex i counts when it straddles the
        // point's v and meets that line at or right of the point's u.
        const bool straddles = (v[j] >= pv) != (v[i] >= pv);
        // Past this line the two v values differ, so the division below cannot be by zero. Level
        // edges are dropped here too.
        if (!straddles) continue;
        if (u[j] >= pu && u[i] >= pu) {
            ++crossings;
        } else if (u[j] >= pu || u[i] >= pu) {
            // For an edge from (0, 0) to (4, 4) and a point at (1, 2), the edge is met at u = 2,
            // which is right of 1, so it counts.
            const int64_t cross = u[j] + (u[i] - u[j]) * (pv - v[j]) / (v[i] - v[j]);
            if (cross >= pu) ++crossings;
        }
    }
    return crossings == 1 ? 1 : 0;
}

// best goes in holding the distance to beat and is overwritten by each accepted face. The return
// tells whether this object changed it.
bool hull_TestObject(DCB* d, const HullSegment& s, const HullRule& rule, HullHit* best) {
    ModelRecord* model = d->model;
    if (rule.roundForm && (d->flags & DCB_HUSK) && d->huskModel != nullptr) model = d->huskModel;
    if (model == nullptr) return false;
    ModelCollision* c = model->header.blocks.collision;
    if (c == nullptr || c->counts[kCollParts] == 0) return false;
    if (rule.sphere && !hull_NearLine(d->pos, s, reachOf(d, model, rule))) return false;
    // Must run before the face loop, which uses the indices of unmarked faces without further
    // tests.
    hull_CheckFaces(c);
    const FixMatrix* parts = obj_PartMatrices(d, model);
    if (parts == nullptr) return false;
    const int32_t scale = !rule.roundForm     ? 0
                          : d->scale != 0     ? d->scale
                          : d->def != nullptr ? d->def->scale
                                              : 0;
    const uint32_t partSkip = rule.roundForm ? (kPartHidden | kPartBroken) : kPartHidden;
    const int32_t partCount = c->counts[kCollParts] < static_cast<uint32_t>(kHullMaxGroups)
                                  ? static_cast<int32_t>(c->counts[kCollParts])
                                  : kHullMaxGroups;
    bool met = false;
    for (int32_t p = 0; p < partCount; ++p) {
        if (static_cast<uint32_t>(parts[p].m[3][3]) & partSkip) continue;
        const uint8_t* part = partAt(c, static_cast<uint32_t>(p));
        const Run faces = runOf(c, part, kPartFaceCount, kPartFirstFace, kCollC);
        if (faces.count == 0) continue;
        const Run vertices = runOf(c, part, kPartVertexCount, kPartFirstVertex, kCollA);
        const Run normals = runOf(c, part, kPartNormalCount, kPartFirstNormal, kCollB);
        FixMatrix inv;
        if (scale != 0)
            math_FixInverseScaled(&parts[p], &inv, scale);
        else
            math_FixInverse(&parts[p], &inv);
        // The segment is moved into the part's space once, so the stored faces need no transform.
        const FixVec a = toPart(inv, s.start), b = toPart(inv, s.end);
        int64_t dir[3];
        rotateToPart(inv, s.dir, dir);
        const int32_t pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        int32_t lo[3], hi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = pa[k] < pb[k] ? pa[k] : pb[k];
            hi[k] = pa[k] > pb[k] ? pa[k] : pb[k];
        }
        const uint8_t* vertexTable = c->arrays[kCollA] + int64_t{vertices.first} * kVertexSize;
        for (uint32_t f = 0; f < faces.count; ++f) {
            const uint8_t* face = c->arrays[kCollC] + int64_t{faces.first + f} * kFaceSize;
            if (face[kFaceBadAt] != 0 || !boxesOverlap(face, lo, hi)) continue;
            const uint32_t flags = gpm_ReadU32(face + kFaceFlagsAt);
            const int32_t surface = face[kFaceSurfaceAt];
            if (rule.roundForm) {
                if (flags & kFaceNoRounds) continue;
            } else if ((flags & kFaceSeeThrough) || (surface == kSurfaceCloth && rule.clothPasses)) {
                continue;
            }
            const uint8_t* normal =
                c->arrays[kCollB] +
                int64_t{normals.first + static_cast<uint32_t>(readI16(face + kFaceNormalAt))} * kNormalSize;
            const int64_t d0 = planeDistance(normal, face, a), d1 = planeDistance(normal, face, b);
            // The ends must lie on different sides, with a distance of 0 counted as behind. A
            // segment lying in the plane therefore meets nothing.
            if (!((d0 > 0 && d1 <= 0) || (d0 <= 0 && d1 > 0))) continue;
            if (!sidesAccept(rule.sides, flags, d0)) continue;
            const int64_t n0 = std::llabs(d0), sum = n0 + std::llabs(d1);
            int64_t t;
            if (sum == 0 || n0 > sum) {
                char text[64];
                std::snprintf(text, sizeof text,
                              rule.roundForm ? "Rounds Divide Error: %i / %i" : "Check Divide Error: %i / %i",
                              hull_Sat32(n0), hull_Sat32(sum));
                errlog_Write(text);
                t = kHullFarDistance;
            } else {
                // The crossing divides the length in the ratio of the two distances: d0 = 3 and d1
                // = -1 put it at three quarters of the length.
                t = static_cast<int64_t>(static_cast<__int128>(s.length) * n0 / sum);
            }
            // On equal distance a round takes the later face and a sight line keeps the earlier
            // one. A round can thus also hit exactly at its full length, if best starts there.
            if (rule.roundForm ? t > best->dist : t >= best->dist) continue;
            FixVec at;
            int32_t* out[3] = {&at.x, &at.y, &at.z};
            for (int k = 0; k < 3; ++k)
                *out[k] = hull_Sat32(pa[k] + static_cast<int64_t>((static_cast<__int128>(dir[k]) * t) >> 16));
            if (!hull_PointInFace(&at, face, vertexTable, readI16(normal + 6))) continue;
            *best = HullHit{flags, surface, hull_Sat32(t), p, static_cast<int32_t>(f)};
            // The face number just stored counts from the part's first face, so it means something
            // only together with the part number.
            met = true;
            // Any hit will do for this rule, so the one returned need not be the nearest.
            if (rule.firstOnly) return true;
        }
    }
    return met;
}

bool hull_IsExcluded(DCB* const* excluded, int32_t n, const DCB* d) {
    for (int32_t i = 0; i < n; ++i)
        if (excluded[i] == d) return true;
    return false;
}

int32_t hull_TraceRound(DCB* first, int32_t count, RoundQuery* q, const HullRule& rule, int32_t growXY) {
    q->hit = 0;
    q->distance = q->length;
    if (first == nullptr) return 1;
    const HullSegment s = hull_SegmentOf(*q);
    // Starting at the full length makes anything farther lose.
    HullHit best{0, 0, q->length, 0, 0};
    int32_t found = -1;
    const int32_t link = q->excluded[1] != nullptr ? hull_LinkGroup(q->excluded[1]) : 0;
    for (int32_t i = 0; i < count; ++i) {
        DCB* d = first + i;
        if (d->defIndex == 0 || hull_BoxMisses(d, s, growXY)) continue;
        if ((d->flags & (DCB_CARRIED | kDcbPlacedMine)) || d->radius == 0) continue;
        if (hull_IsExcluded(q->excluded, kRoundQueryExcludes, d)) continue;
        if (link != 0 && hull_LinkGroup(d) == link) continue;
        // best is shared by all objects, so a later success is at least as near, and the last one
        // is the winner.
        if (hull_TestObject(d, s, rule, &best)) found = i;
    }
    // Without a hit only hit and distance have been written; the zone, surface and index fields
    // keep what the caller had in them.
    if (found < 0) return 1;
    q->hitZone = best.zone;
    q->surface = static_cast<uint32_t>(best.surface);
    q->hit = 1;
    q->distance = best.dist;
    q->objectIndex = found;
    q->partIndex = best.part;
    q->faceIndex = best.face;
    return 0;
}
