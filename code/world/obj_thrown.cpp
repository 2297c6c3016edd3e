// The motion of thrown and dropped objects: flight with drag and gravity,
// the bounce off a hit object's face, and the fall until a landing.
#include "combat/combat.h"
#include "gfx/mission_gfx.h"
#include "terrain/polytrn_height.h"
#include "world/bms.h"
#include "world/obj_hull.h"
#include "world/obj_motion.h"
#include "world/obj_segment.h"
#include "world/world.h"

namespace {

// A speed of 65536 loses 1024 a step, which is one part in 64. The division truncates toward zero,
// so a component below 64 in size loses nothing.
constexpr int32_t kThrownDrag = 1024;        // of 65536, per step
constexpr int32_t kThrownGravity = 334;
constexpr int32_t kThrownFallMin = -65535, kThrownFallMax = 65534;
// A factor above 1 turns the normal part round: 1.37 of it removed leaves -0.37, and kBounceKeep
// then scales that to about -0.33, while motion along the face keeps 0.9.
constexpr int64_t kBounceNormal = 89784;     // 1.37 of the normal speed removed
constexpr int64_t kBounceKeep = 58982;       // 0.9 kept
constexpr int32_t kFallGravity = 167;
constexpr uint32_t kFlagItems[] = {4091, 4093, 4095};

// Keeps the low 32 bits, so a sum or product that outgrows int32_t wraps instead of saturating.
int32_t lo32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

int32_t add(int32_t a, int32_t b) { return lo32(int64_t{a} + b); }

// Both updates call this before they move the object, so prevPose holds the pose the step began
// with.
void keepPose(DCB* d) { d->prevPose = FixPose{d->pos, d->yaw, d->pitch, d->roll}; }

CtrlUpdateFn definitionUpdate(const DCB* d) { return d->def != nullptr ? d->def->update : nullptr; }

// Reads the definition unchecked, so the caller has to rule out a null def first, as
// obj_FallUpdate does.
bool isFlagItem(const DCB* d) {
    for (uint32_t id : kFlagItems)
        if (d->def->itemId == id) return true;
    return false;
}

// The array a record lies in, for the hit's kind.
bool isPerson(const DCB* d) { return dcb_People != nullptr && d >= dcb_People && d < dcb_People + kDcbPeople; }

}  // namespace

// Splits the velocity by the hit face's normal and turns back only the part along it. Without a
// model, a query or a readable normal, it reverses x and y, leaves z alone and sets lean, which
// obj_ThrownUpdate reads when a person is hit.
void obj_ReflectVelocity(DCB* d, const SegmentQuery* q, DCB* hit) {
    ModelRecord* model = nullptr;
    if (hit != nullptr) model = (hit->flags & DCB_HUSK) && hit->huskModel != nullptr ? hit->huskModel : hit->model;
    FixVec n16;
    if (model == nullptr || q == nullptr || gpm_GetFaceNormal(model, q->hitPart, q->hitFace, &n16) != 0) {
        d->velocity.x = lo32(-int64_t{d->velocity.x});
        d->velocity.y = lo32(-int64_t{d->velocity.y});
        d->lean = 1;
        return;
    }
    // The part's matrix turns the normal into the world; without part
    // matrices the object's own.
    const FixMatrix* parts = obj_PartMatrices(hit, model);
    const FixMatrix* m = parts != nullptr ? &parts[q->hitPart] : &hit->matrix;
    // Times 4 takes a component of 16384 to 65536, the unit that the shifts by 16 below divide
    // out.
    const FixVec local{n16.x * 4, n16.y * 4, n16.z * 4};
    FixVec n;
    math_FixRotateVector(m, &local, &n);
    int32_t* v[3] = {&d->velocity.x, &d->velocity.y, &d->velocity.z};
    const int32_t nv[3] = {n.x, n.y, n.z};
    int64_t dot = 0;
    for (int i = 0; i < 3; ++i) dot += int64_t{*v[i]} * nv[i];
    dot >>= 16;
    // With the normal (0, 0, 65536) and a z speed of -1000, dot and along are -1000, the part
    // removed is -1370, bounced is 370 and the stored speed is 332.
    for (int i = 0; i < 3; ++i) {
        const int64_t along = (int64_t{nv[i]} * dot) >> 16;
        const int64_t bounced = int64_t{*v[i]} - ((along * kBounceNormal) >> 16);
        *v[i] = lo32((bounced * kBounceKeep) >> 16);
    }
}

void obj_ThrownUpdate(DCB* d) {
    keepPose(d);
    FixVec v = d->velocity;
    // The support's velocity shapes only this step's path; it is not added to the object's own
    // stored velocity.
    if (const DCB* support = dcb_Resolve(d->support)) {
        v = FixVec{add(v.x, support->velocity.x), add(v.y, support->velocity.y), add(v.z, support->velocity.z)};
    }
    // Only an object with no bounces left goes back to its definition's update; otherwise this
    // update stays bound.
    if (v.x == 0 && v.y == 0 && v.z == 0) {
        if (d->bounceCount == 0) d->controlUpdate = definitionUpdate(d);
        return;
    }
    const FixVec target{add(d->pos.x, v.x), add(d->pos.y, v.y), add(d->pos.z, v.z)};
    SegmentQuery best;
    if (obj_InitSegmentQuery(&best, &d->pos, &target, 0) != 0) return;
    // The object's own hulls lie on its segment at distance 0.
    best.exclude[0] = d;
    DCB* hit = nullptr;
    struct {
        DCB* first;
        int32_t count;
    } const arrays[] = {{dcb_Decorations, dcb_DecorationCount}, {dcb_Items, dcb_ItemCount}, {dcb_People, dcb_PeopleCount}};
    for (const auto& a : arrays) {
        // Each array is tested on a copy, so a miss or a farther hit cannot disturb the best
        // record. On equal distances the earlier array keeps the hit.
        SegmentQuery q = best;
        if (obj_SegmentVsObjects(a.first, a.count, &q) != 0) continue;
        if (hit != nullptr && q.hitDist >= best.hitDist) continue;
        best = q;
        hit = a.first + q.hitIndex;
    }
    if (hit == nullptr) best.hitDist = best.length;
    // A person hit while lean is set earns one more bounce, so even a count of 0 bounces here. The
    // cap at 255 stops the count from growing further.
    if (hit != nullptr && isPerson(hit) && d->lean != 0 && d->bounceCount < 255) ++d->bounceCount;
    const bool bounced = hit != nullptr && d->bounceCount > 0;
    if (hit == nullptr) {
        d->velocity.x -= lo32(int64_t{d->velocity.x} * kThrownDrag / 65536);
        d->velocity.y -= lo32(int64_t{d->velocity.y} * kThrownDrag / 65536);
        int64_t vz = int64_t{d->velocity.z} - kThrownGravity;
        vz = vz < kThrownFallMin ? kThrownFallMin : vz > kThrownFallMax ? kThrownFallMax : vz;
        d->velocity.z = lo32(vz);
    } else if (bounced) {
        obj_ReflectVelocity(d, &best, hit);
    }
    d->pos.x = add(best.end.x, lo32((int64_t{best.dir[0]} * best.hitDist) >> 16));
    d->pos.y = add(best.end.y, lo32((int64_t{best.dir[1]} * best.hitDist) >> 16));
    d->pos.z = add(best.end.z, lo32((int64_t{best.dir[2]} * (best.hitDist / 2)) >> 16));
    d->flags &= ~DCB_STATIC;
    // The count drops only on a bounce. At a count of 1 the velocity is reflected above, then
    // cleared here as the count reaches 0, and the definition's update takes over.
    if (bounced && --d->bounceCount == 0) {
        d->velocity = FixVec{};
        d->controlUpdate = definitionUpdate(d);
    }
    if (d->pos.z <= 0) {
        d->pos.z = polytrn_GetHeight(d->pos.x, d->pos.y);
        d->velocity = FixVec{};
    }
    // True on one step in 16, and the counter is shared, so objects in this update look for
    // support on the same steps.
    if ((world_StepCounter & 15) == 0) obj_FindSupport(d);
}

// The next position uses the velocity from before this step's gravity, and the ground is sought
// under the current position, not the next one. Landing stores the support, clears the velocity
// and picks the control update that follows.
void obj_FallUpdate(DCB* d) {
    keepPose(d);
    const FixVec next{add(d->pos.x, d->velocity.x), add(d->pos.y, d->velocity.y), add(d->pos.z, d->velocity.z)};
    d->velocity.z = add(d->velocity.z, -kFallGravity);
    DCB* hit = nullptr;
    // With DCB_ON_FLOOR set the terrain is left out. If no object is met either, the height
    // returned is the object's own, so a step that does not rise lands it where it is.
    const int32_t ground = obj_SweepTest(&d->pos, d, &hit, (d->flags & DCB_ON_FLOOR) ? 1 : 0);
    if (next.z > ground) {
        d->pos = next;
    } else {
        d->pos = FixVec{next.x, next.y, ground};
        d->support = dcb_MakeRef(hit);
        d->velocity = FixVec{};
        // The null test must come first because isFlagItem reads the definition. A flag item that
        // lands on terrain gets no update at all, whereas other items ride the support unless the
        // object hit is dead.
        if (d->def == nullptr)
            d->controlUpdate = nullptr;
        else if (isFlagItem(d))
            d->controlUpdate = hit != nullptr ? ctrl_RideSupport : nullptr;
        else
            d->controlUpdate = hit != nullptr && (hit->flags & DCB_DEAD) ? obj_FollowSupport : ctrl_RideSupport;
    }
    dcb_BuildMatrix(d);
    math_FixRotationFromAngles(&d->matrix, d->spin[0], d->spin[1], d->spin[2]);
}
