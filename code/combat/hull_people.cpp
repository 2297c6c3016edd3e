// The rounds' bone test over every person: the person's sphere about the
// line first, then its bones from the last to the first, each its pivot on
// the posed skeleton with a sphere of its hit radius.
#include "combat/combat.h"
#include "combat/hull.h"
#include "combat/hull_local.h"
#include "gfx/model_file.h"
#include "runtime/math_render.h"
#include "world/skeleton.h"

namespace {

// Compares the cube of half-width reach around the person with the query box, whose first three
// values are the minima and last three the maxima. The tests are strict, so a cube that just
// touches still passes, and 64-bit sums keep positions near the 32-bit limits from wrapping.
int64_t reachBox(const DCB* p, const RoundQuery* q, int64_t reach) {
    const int64_t c[3] = {p->pos.x, p->pos.y, p->pos.z};
    for (int a = 0; a < 3; ++a)
        if (c[a] + reach < q->box[a] || c[a] - reach > q->box[3 + a]) return 0;
    return 1;
}

// Scales the stored float to 16.16 fixed point, dropping the rest: 0.5 becomes 32768.
int32_t boneRadius(const ModelRModel* rm, int32_t bone) {
    const float r = gpm_ReadFloat(rm->segments[bone].bytes + kSegHitRadius);
    return math_TruncToInt(static_cast<double>(r) * 65536.0);
}

FixVec bonePoint(const ModelRModel* rm, const RenderMatrix& m, int32_t bone) {
    const uint8_t* b = rm->segments[bone].bytes + kSegPivot;
    const RenderVec pivot{gpm_ReadFloat(b), gpm_ReadFloat(b + 4), gpm_ReadFloat(b + 8)};
    float out[4];
    math_MatTransformVec4(&m, &pivot, out);
    const RenderVec at{out[0], out[1], out[2]};
    FixVec p;
    math_RenderVecToFix(&p, &at);
    return p;
}

}  // namespace

// Returns 1 for a clear path and 0 for a hit, the reverse of q->hit. Each hit shortens best, so a
// later person counts only if the line reaches its bone sooner.
int32_t round_TracePeople(RoundQuery* q, int32_t radius) {
    q->hit = 0;
    q->distance = q->length;
    if (dcb_People == nullptr) return 1;
    const HullSegment s = hull_SegmentOf(*q);
    DCB* own = q->excluded[0];
    const int32_t ownLink = own != nullptr ? hull_LinkGroup(own) : 0;
    int64_t best = q->length;
    int32_t found = -1;
    RenderMatrix bones[kSkelMaxBones];
    for (int32_t i = 0; i < dcb_PeopleCount && i < kDcbPeople; ++i) {
        DCB* p = &dcb_People[i];
        if (p->defIndex == 0) continue;
        const int64_t reach = int64_t{p->radius} + radius + kBoneReachPad;
        if (!reachBox(p, q, reach) || p == own) continue;
        const int32_t link = hull_LinkGroup(p);
        // Link 0 means no group, so unlinked people are not skipped for matching an unlinked
        // shooter.
        if (link != 0 && link == ownLink) continue;
        if ((p->flags & DCB_CARRIED) || p->invulnerable != 0) continue;
        if (!hull_NearLine(p->pos, s, reach)) continue;
        const ModelRModel* rm = p->model != nullptr ? p->model->header.blocks.rmodels[0] : nullptr;
        if (rm == nullptr || rm->segments == nullptr) continue;
        // Posing comes after the cheaper rejections and refills the same bones array for each
        // person.
        const int32_t count = org_ComputeSkeletonPose(bones, p, nullptr, nullptr, nullptr);
        for (int32_t b = count - 1; b >= 0; --b) {
            // The mask holds bits for bones 0 to 31; the bound keeps the shift valid, and higher
            // bones are always tested.
            if (b < 32 && ((p->hiddenParts >> b) & 1u)) continue;
            const FixVec at = bonePoint(rm, bones[b], b);
            const int64_t rel[3] = {int64_t{at.x} - s.start.x, int64_t{at.y} - s.start.y,
                                    int64_t{at.z} - s.start.z};
            // Distance along the line to the point nearest the bone: two 16.16 factors leave 32
            // fraction bits, and the shift drops 16.
            const int64_t t = static_cast<int64_t>((static_cast<__int128>(rel[0]) * s.dir[0] +
                                                    static_cast<__int128>(rel[1]) * s.dir[1] +
                                                    static_cast<__int128>(rel[2]) * s.dir[2]) >>
                                                   16);
            if (t < 0 || t > best) continue;
            const int32_t br = boneRadius(rm, b);
            // A bone radius of 32768 gives 21299 here, before the round's radius and the pad are
            // added.
            int64_t r = int64_t{br} * 65 / 100 + radius + kBoneReachPad;
            if ((b == 15 || b == 16) && r > kHandBoneReach) r = kHandBoneReach;
            int32_t off[3];
            bool far = false;
            for (int a = 0; a < 3 && !far; ++a) {
                const int64_t o = static_cast<int64_t>((static_cast<__int128>(s.dir[a]) * t) >> 16) - rel[a];
                const int64_t m = o < 0 ? -o : o;
                far = m > r;
                off[a] = static_cast<int32_t>(m > INT32_MAX ? INT32_MAX : m);
            }
            // When far is set, off may be only partly filled, so far must be tested first.
            if (far || math_FastDistance(off[0], off[1], off[2]) > r) continue;
            // The hit is placed half the full bone radius before the bone's centre: t 655360 with
            // br 32768 gives 638976.
            best = t - br / 2;
            found = i;
            q->hitZone = static_cast<uint32_t>(b);
            q->partIndex = b;
            break;
        }
    }
    if (found < 0) return 1;
    q->hit = 1;
    q->distance = hull_Sat32(best);
    q->objectIndex = found;
    q->surface = kSurfaceFlesh;
    q->faceIndex = 0;
    return 0;
}
