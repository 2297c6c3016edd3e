// The ground under a point of an object, the object it stands on, the tilt
// under a vehicle, and the push that separates spheres from an object's
// convex hulls. This push is taken at the planes' own scale (n.p >> 16 + d,
// the depth times the normal >> 16), not at the person collision's x 32.
//
// A probe column runs from its top down; the surface is the one under the
// first of its spheres that touches (the one lowest in the column's order):
// every sphere below it sits inside the object or under it, and meets the
// underside first.
#include "combat/combat.h"
#include "gfx/model_file.h"
#include "terrain/polytrn_height.h"
#include "world/obj_hull.h"
#include "world/obj_hull_local.h"
#include "world/world.h"

namespace {

// A touch of one convex piece: the push (part space) for the sphere.
struct PieceTouch {
    int32_t touched;
    int64_t push[3];
};

// Takes the sphere's centre in part space. The box test is a cheap rejection and the planes
// decide. The plane with the largest negative value is the shortest way out, and the push is its
// normal times that value, so subtracting the push frees the sphere. With a flat top at 2.0 (nz
// 1.0, d -2.0), a centre at z 2.25 and radius 0.5, the value is -0.25 and so is the push's z: the
// sphere moves up to 2.5 and rests on the top.
PieceTouch touchPiece(const ModelCollision* c, const uint8_t* hull, const FixVec& p, int32_t radius) {
    PieceTouch t{0, {0, 0, 0}};
    if (gpm_ReadU32(hull + kHullKindAt) != kHullConvex) return t;
    if (!hull_BoxTouches(hull_Box(hull), p, radius)) return t;
    const HullRun planes = hull_Planes(c, hull);
    // With no planes the loop below would reject nothing and report a touch, so an empty run has
    // to leave here.
    if (planes.first >= planes.end) return t;
    int64_t best = -0x40000000;
    HullPlane normal{0, 0, 0, 0};
    for (uint32_t q = planes.first; q < planes.end; ++q) {
        const HullPlane pl = hull_Plane(c, q);
        const int64_t v = (hull_Dot(pl, p) >> 16) + pl.d - radius;
        // One plane with the sphere wholly on its outer side settles it; a sphere that just rests
        // on the plane (value 0) does not touch.
        if (v >= 0) return t;
        if (v > best) {
            best = v;
            normal = pl;
        }
    }
    t.touched = 1;
    t.push[0] = (int64_t{normal.nx} * best) >> 16;
    t.push[1] = (int64_t{normal.ny} * best) >> 16;
    t.push[2] = (int64_t{normal.nz} * best) >> 16;
    return t;
}

// The first sphere near enough to the object, -1 for none.
int32_t firstNear(const DCB* object, const FixVec* centres, const int32_t* radii, int32_t count) {
    // The spheres before the returned index are out of the object's reach, so callers start their
    // loops there. Later ones are not filtered here and are left to the box test of each hull.
    for (int32_t s = 0; s < count; ++s)
        if (hull_NearEnough(object, &centres[s], &radii[s], 1)) return s;
    return -1;
}

int32_t isDoorGroup(const DCB* object, int32_t group) {
    const ItemDef* def = object->def;
    if (def == nullptr || def->kind != ITEMDEF_KIND_BUILDING) return 0;
    // The doors are one run of groups, its length in the low byte of kindWord: firstDoor 3 and
    // length 2 make groups 3 and 4 doors. Unlike hull_DoorOf, this asks for no door record.
    const int32_t k = group - def->firstDoor;
    return k >= 0 && k < static_cast<int32_t>(def->kindWord & 0xFF);
}

}  // namespace

// Pushes add up over the touching spheres and hulls instead of keeping the deepest, so two hulls
// that cover the same spot both count. Each group is summed in part space and rotated once. Door
// groups take part here, while hull_SurfaceUnderSpheres leaves them out.
int32_t hull_CollideSpheres(const FixVec* centres, const int32_t* radii, int32_t count, DCB* object, FixVec* push) {
    *push = FixVec{};
    if (object == nullptr || count <= 0) return 0;
    if (count > kHullMaxSpheres) count = kHullMaxSpheres;
    const int32_t from = firstNear(object, centres, radii, count);
    if (from < 0) return 0;
    const PosedHulls h = hull_Posed(object);
    if (h.c == nullptr) return 0;
    int32_t any = 0;
    int64_t total[3] = {0, 0, 0};
    const int32_t groups = hull_GroupCount(h.c);
    for (int32_t g = 0; g < groups; ++g) {
        const HullRun run = hull_GroupHulls(h.c, g);
        const FixMatrix* m = &h.mats[g];
        if (run.first >= run.end || (m->m[3][3] & 1)) continue;
        int64_t sum[3] = {0, 0, 0};
        int32_t touched = 0;
        for (int32_t s = from; s < count; ++s) {
            const FixVec p = hull_ToPart(m, centres[s]);
            for (uint32_t i = run.first; i < run.end; ++i) {
                const PieceTouch t = touchPiece(h.c, hull_At(h.c, i), p, radii[s]);
                if (!t.touched) continue;
                for (int32_t a = 0; a < 3; ++a) sum[a] = hull_ClampPush(sum[a] + t.push[a]);
                touched = 1;
            }
        }
        if (!touched) continue;
        any = 1;
        int64_t w[3];
        hull_RotateToWorld(m, sum, w);
        for (int32_t a = 0; a < 3; ++a) total[a] = hull_ClampPush(total[a] + w[a]);
    }
    *push = FixVec{hull_Clamp32(total[0]), hull_Clamp32(total[1]), hull_Clamp32(total[2])};
    return any;
}

int32_t hull_SurfaceUnderSpheres(const FixVec* centres, int32_t radius, int32_t count, DCB* object, FixVec* point) {
    if (object == nullptr || count <= 0) return 0;
    if (count > kHullMaxSpheres) count = kHullMaxSpheres;
    int32_t radii[kHullMaxSpheres];
    for (int32_t s = 0; s < count; ++s) radii[s] = radius;
    const int32_t from = firstNear(object, centres, radii, count);
    if (from < 0) return 0;
    const PosedHulls h = hull_Posed(object);
    if (h.c == nullptr) return 0;
    // Index of the touching sphere found so far, the smallest across the groups. A later group can
    // still touch an earlier sphere, which then replaces both the index and the push.
    int32_t kept = -1;
    int64_t push[3] = {0, 0, 0};
    const int32_t groups = hull_GroupCount(h.c);
    for (int32_t g = 0; g < groups; ++g) {
        const HullRun run = hull_GroupHulls(h.c, g);
        const FixMatrix* m = &h.mats[g];
        if (run.first >= run.end || (m->m[3][3] & 1) || isDoorGroup(object, g)) continue;
        for (int32_t s = from; s < count; ++s) {
            const FixVec p = hull_ToPart(m, centres[s]);
            for (uint32_t i = run.first; i < run.end; ++i) {
                const PieceTouch t = touchPiece(h.c, hull_At(h.c, i), p, radius);
                if (!t.touched) continue;
                int64_t w[3];
                hull_RotateToWorld(m, t.push, w);
                if (kept < 0 || s < kept) {
                    kept = s;
                    for (int32_t a = 0; a < 3; ++a) push[a] = w[a];
                } else if (s == kept && w[2] > push[2]) {
                    for (int32_t a = 0; a < 3; ++a) push[a] = hull_ClampPush(push[a] + w[a]);
                }
            }
        }
    }
    // point stays unwritten without a contact, so callers may read it only after a return of 1.
    if (kept < 0) return 0;
    // The push frees the sphere and the radius leads down to its lowest point. For a top at 2.5, a
    // centre at z 3.0 and radius 1.0, push z is -0.5 and the result 3.0 - 1.0 + 0.5 = 2.5.
    point->x = hull_Clamp32(int64_t{centres[kept].x} - push[0]);
    point->y = hull_Clamp32(int64_t{centres[kept].y} - push[1]);
    point->z = hull_Clamp32(int64_t{centres[kept].z} - radius - push[2]);
    return 1;
}

int32_t obj_GetGroundHeight(DCB* object, int32_t dx, int32_t dy, int32_t top, int32_t step, int32_t all) {
    // Cleared before the early return below, so an object without contacts does not keep an old
    // support.
    object->support = DcbRef{nullptr, 0};
    const int32_t x = hull_Clamp32(int64_t{object->pos.x} + dx), y = hull_Clamp32(int64_t{object->pos.y} + dy);
    // DCB_ON_FLOOR comes from obj_FindSupport, which has to run first for this choice to be
    // current. On a floor the terrain is ignored and the search starts from height 0.
    int32_t g = (object->flags & DCB_ON_FLOOR) ? 0 : polytrn_GetHeight(x, y);
    if (object->contacts == nullptr || object->contactCount <= 0) return g;
    FixVec column[kHullMaxSpheres];
    int32_t n = 0;
    while (n < kHullMaxSpheres) {
        const int32_t z = hull_Clamp32(int64_t{object->pos.z} + top - int64_t{n} * step);
        column[n++] = FixVec{x, y, z};
        // Tested after the sphere is stored, so the column reaches below the ground if the cap
        // allows. With z 5.0, top and step 1.0 and ground at 3.5, the centres are 6.0, 5.0, 4.0
        // and 3.0.
        if (z < g) break;
    }
    for (int32_t i = 0; i < object->contactCount; ++i) {
        DCB* other = object->contacts[i];
        if (!dcb_IsLive(other) || other == object || other->def == nullptr) continue;
        const uint32_t attributes = other->def->attributes;
        if ((attributes & ITEMDEF_POWERUP) || !(all || (attributes & ITEMDEF_LANDABLE))) continue;
        FixVec point;
        // step is also the radius, so neighbouring spheres overlap and leave no gap. Since g rises
        // with each accepted surface, the highest wins; at equal height the object beats the
        // terrain, and a later contact an earlier one.
        if (hull_SurfaceUnderSpheres(column, step, n, other, &point) && point.z >= g) {
            g = point.z;
            object->support = dcb_MakeRef(other);
        }
    }
    return g;
}

int32_t obj_GetGroundTilt(DCB* object, BinAngle* pitch, BinAngle* roll, int32_t all) {
    int32_t s, c;
    math_SinCosFast(object->yaw, &s, &c);
    constexpr int64_t kReach = 0x58000;  // 5.5 units ahead and behind, a quarter of it aside
    const int32_t fx = static_cast<int32_t>((c * kReach) >> 22), fy = static_cast<int32_t>((s * kReach) >> 22);
    const int32_t lx = static_cast<int32_t>((-s * (kReach / 4)) >> 22), ly = static_cast<int32_t>((c * (kReach / 4)) >> 22);
    // Each probe rewrites object->support, so after the four calls it holds what the right-hand
    // probe found.
    const int64_t front = obj_GetGroundHeight(object, fx, fy, kFixOne, kFixOne, all);
    const int64_t back = obj_GetGroundHeight(object, -fx, -fy, kFixOne, kFixOne, all);
    const int64_t left = obj_GetGroundHeight(object, lx, ly, kFixOne, kFixOne, all);
    const int64_t right = obj_GetGroundHeight(object, -lx, -ly, kFixOne, kFixOne, all);
    int64_t p = front - back, r = left - right;
    // The limits are 10.0 lengthwise and 2.5 across. The side probes are a quarter as far apart,
    // hence the shift by 12 against 10, and both limits give the same angle: 0xa0000 << 10 and
    // 0x28000 << 12 are 0x28000000, or 56.25 degrees.
    p = p > 0xa0000 ? 0xa0000 : p < -0xa0000 ? -0xa0000 : p;
    r = r > 0x28000 ? 0x28000 : r < -0x28000 ? -0x28000 : r;
    *pitch = static_cast<BinAngle>(static_cast<uint64_t>(p) << 10);
    *roll = static_cast<BinAngle>(static_cast<uint64_t>(r) << 12);
    const ModelRecord* model = obj_ContactModel(object);
    const ModelCollision* coll = model != nullptr ? model->header.blocks.collision : nullptr;
    // Only 240/256 of the offset is used: 1.0 in the model lowers the result by 0.9375. The
    // collision block is read directly, so a model without part groups still supplies its offset.
    const int64_t bottom = coll != nullptr ? (int64_t{gpm_ReadI32(coll->header + kCollBottom)} * 240) >> 8 : 0;
    return hull_Clamp32(((front + back + left + right + 2) >> 2) - bottom);
}
