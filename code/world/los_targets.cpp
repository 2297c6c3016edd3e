// Target scans: the candidates in the sensing cones in front of a pose,
// scored by the query's mode, best first, and checked for a clear line.
#include <algorithm>

#include "combat/round.h"
#include "render/render.h"
#include "runtime/game/gameloop.h"
#include "terrain/polytrn_height.h"
#include "world/dcb_manage.h"
#include "world/los.h"
#include "world/person_ext.h"
#include "world/world.h"

namespace {

constexpr uint32_t kAngle80 = 0x38e38e00;  // 80 degrees
constexpr uint32_t kDefTargetAttribute = 0x200000;
constexpr uint32_t kPersonMarked = 0x200;      // PersonExt aiFlags: a candidate whatever its team
constexpr uint32_t kPersonUnscored = 0x10000;  // PersonExt aiFlags: rejected by modes 7 and 9
constexpr uint32_t kObjectSwimming = 0x20000;
constexpr uint32_t kObjectFired = 0x4000;
// The flare rule: a player's aircraft higher than this above the ground or
// water is not fooled; from the lower height on its heat fades.
constexpr int64_t kFlareCeiling = 752535;
constexpr int64_t kFlareFade = 365517;
constexpr double kFlareFadeScale = 2.7358508e-6;

int32_t sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// The unsigned shift that ranks a negative score above every unboosted one.
int64_t boost(int64_t score, int bits) { return static_cast<uint32_t>(sat32(score)) >> bits; }

// Negating in unsigned arithmetic keeps the half turn defined: 0x80000000 comes back as
// 0x80000000, still the largest angle.
uint32_t absAngle(BinAngle a) {
    const int32_t s = static_cast<int32_t>(a);
    return s < 0 ? 0u - a : a;
}

bool isPerson(const DCB* d) { return d->def != nullptr && d->def->kind == ITEMDEF_KIND_PERSON; }

// Null objects and objects without a PersonExt read as no flags, so a scan without an owner can
// ask as well.
uint32_t aiFlagsOf(const DCB* d) { return d != nullptr && d->person != nullptr ? d->person->aiFlags : 0; }

// Either the dead flag or used-up hit points starts the clock, so a fresh corpse stays a candidate
// for kTargetDeadFrames frames. The unsigned difference stays right when the frame counter wraps.
bool deadTooLong(const DCB* c) {
    if (!(c->flags & DCB_DEAD) && c->hitPoints > 0) return false;
    return static_cast<uint32_t>(gameloop_FrameCount) - static_cast<uint32_t>(c->deathFrame) >
           static_cast<uint32_t>(kTargetDeadFrames);
}

// The rejections the scan and the candidate test share.
bool excludedByOwner(const DCB* c, const TargetQuery* q) {
    const DCB* owner = q->owner;
    if (c == owner) return true;
    if (owner != nullptr && (q->flags & kTargetSkipCarrier) && c == dcb_Resolve(owner->carrier)) return true;
    return c == player_LocalObject && los_Context.playerHidden;
}

// Higher scores are better; distance-based modes therefore store negative numbers.
struct Candidate {
    int32_t score;
    DCB* object;
};

// The scan's candidate list.
struct CandidateList {
    // count must be set to 0 before the first add, as nothing here initialises it. Between calls
    // it stays below kTargetCandidates, so add has a free slot to write to.
    Candidate entries[kTargetCandidates];
    int32_t count;

    void sortBest() {
        // The sort must be stable: equal scores keep the order in which they were scanned, which
        // is the whole ranking in mode 0.
        std::stable_sort(entries, entries + count,
                         [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    }
    void add(int32_t score, DCB* object) {
        entries[count++] = Candidate{score, object};
        // When the last slot fills, the list is sorted and its worst entry dropped. From then on
        // each further add sorts again, and a newcomer stays only if it beats the entry it would
        // displace; on a tie the earlier one wins.
        if (count == kTargetCandidates) {
            sortBest();
            count = kTargetCandidates - 1;
        }
    }
};

// The scan's origin: the owner's look point, else its aim point; the pose's
// position without an owner.
FixVec scanOrigin(const TargetQuery* q) {
    FixVec origin = q->pose != nullptr ? q->pose->pos : FixVec{};
    if (q->owner != nullptr && dcb_GetLookPoint(&origin, q->owner) != 1) dcb_GetAimPoint(&origin, q->owner);
    return origin;
}

FixMatrix scanPose(const TargetQuery* q) {
    FixMatrix m;
    // Without a pose the zero angles are used, so the cones still have a defined axis.
    const FixPose none{};
    math_FixMatrixFromAngles(&m, q->pose != nullptr ? q->pose : &none);
    return m;
}

// Mode 11's heat: a flare dropped by a player's aircraft fades with the
// aircraft's height; a flare of another aircraft fools a seeker fired by
// a player's vehicle only by chance, less so with fewer players.
bool flareHeat(const TargetQuery* q, const DCB* c, int64_t* base) {
    // False asks the caller to reject the candidate. Anything that is not a flare, or a flare
    // whose carrier no longer resolves, passes with its heat untouched.
    const DCB* carrier = dcb_Resolve(c->carrier);
    if (c->controlUpdate != flare_Update || carrier == nullptr) return true;
    if (carrier->flags & DCB_PLAYER) {
        const int32_t ground = polytrn_GetHeight(carrier->pos.x, carrier->pos.y);
        // Height counts from the higher of ground and water, in 64 bits so that the subtraction
        // can't overflow.
        const int64_t h = int64_t{carrier->pos.z} - (ground > env_WaterLevel ? ground : env_WaterLevel);
        if (h > kFlareCeiling) return false;
        // The heat falls in a straight line to nothing at kFlareCeiling. At height 600000 the
        // factor is 152535 * 2.7358508e-6, about 0.42.
        if (h > kFlareFade)
            *base = static_cast<int64_t>(static_cast<double>(kFlareCeiling - h) * static_cast<double>(*base) *
                                         kFlareFadeScale);
        return true;
    }
    // The chance applies only to a seeker whose owner is carried by a player's object; for other
    // seekers, or with no owner, the flare counts in full.
    const DCB* owner = q->owner;
    const DCB* ownerCarrier = owner != nullptr ? dcb_Resolve(owner->carrier) : nullptr;
    if (ownerCarrier == nullptr || !(ownerCarrier->flags & DCB_PLAYER)) return true;
    const int32_t players = mp_PlayerCount;
    if (players > 3) return true;
    const uint32_t chance = players <= 1 ? 10 : players == 2 ? 50 : 80;
    // The remainder runs from 0 to 100, so a chance of 10 passes 10 values out of 101. Each call
    // draws anew, so the same flare can pass in one scan and fail in the next.
    return (math_RandomGeneral() >> 2) % 101 < chance;
}

}  // namespace

// The score starts as the negated distance, so nearer is better, and each mode then adjusts or
// replaces it. The angle a is the combined off-axis angle from los_TestCandidate. kTargetReject
// means the candidate must not be listed at all.
int32_t los_ScoreTarget(const TargetQuery* q, DCB* c, int32_t distance, uint32_t a) {
    const bool person = isPerson(c);
    const bool swimmer = person && (c->flags & kObjectSwimming);
    const int64_t d = distance;
    const uint32_t attributes = c->def != nullptr ? c->def->attributes : 0;
    int64_t s = -d;
    switch (q->mode) {
        case 0:
            // All candidates tie here, so the stable sort leaves them in scan order: people,
            // items, decorations, then heat sources.
            return 0;
        case 2:
        case 4:
            if (swimmer) return kTargetReject;
            // Objects with the attribute go ahead of all that lack it, yet still sort by distance
            // among themselves: -1000 is 0xFFFFFC18 unsigned, and shifted by 4 it becomes
            // 268435393, while -2000 gives a little less.
            if (attributes & kDefTargetAttribute) s = boost(s, 4);
            break;
        case 5: {
            const int64_t angleC = q->angleC;
            // t is a 16.16 fraction, 1 on the axis and 0 at the edge of angleC; beyond the edge it
            // is held at 0. A zero angleC would divide by zero, so the raw angle stands in.
            int64_t t = angleC == 0 ? int64_t{a} : ((angleC - a) << 16) / angleC;
            if (t < 0) t = 0;
            // Closeness is 0x640000 over the distance. With d = 0xA0000 k is 10; halfway to the
            // edge t is 0x8000 and near is 5. A fired object multiplies that by 6 to 30, and one
            // that is not a player doubles it to 60. Beyond d = 0x640000 k is 0, and so is the
            // score.
            const int64_t k = d == 0 ? 0x640000 : 0x640000 / d;
            const int64_t m = (c->flags & kObjectFired) ? 0x60000 : 0x10000;
            const __int128 near = (static_cast<__int128>(k) * t) >> 16;
            __int128 score = (near * m) >> 16;
            if (!(c->flags & DCB_PLAYER)) score *= 2;
            s = score > INT32_MAX ? INT32_MAX : score < INT32_MIN ? INT32_MIN : static_cast<int64_t>(score);
            break;
        }
        case 6:
            if (swimmer) return kTargetReject;
            // Distance plays no part here: the candidate closest to the axis wins.
            s = -int64_t{a};
            break;
        case 7:
        case 9:
            // The score is negative, so doubling is a penalty, and the penalties multiply: a
            // swimmer at distance 100, more than 80 degrees off and below zero hit points, scores
            // -800.
            if (a > kAngle80) s *= 2;
            if (c->hitPoints < 0) s *= 2;
            if (swimmer) s *= 2;
            if (person && (aiFlagsOf(c) & kPersonUnscored)) return kTargetReject;
            break;
        case 8:
            if (a > kAngle80) s *= 2;
            if (c->hitPoints < 0) s *= 2;
            // The boost comes after the penalties, so they still order the vehicles among
            // themselves while every other kind ranks behind.
            if (c->def != nullptr && c->def->kind == ITEMDEF_KIND_VEHICLE) s = boost(s, 1);
            if (swimmer) s *= 2;
            break;
        case 10:
            if (!(attributes & kDefTargetAttribute) || swimmer) return kTargetReject;
            break;
        case 11: {
            int64_t base = c->heatSig;
            if (!flareHeat(q, c, &base)) return kTargetReject;
            if (swimmer) return kTargetReject;
            s = base + ((0u - a) >> 12);
            break;
        }
        default:
            break;
    }
    // A rejection is only ever asked for: a score saturating to it stays
    // just below.
    const int32_t score = sat32(s);
    return score == kTargetReject ? kTargetReject - 1 : score;
}

// Zero refuses the candidate. polar is filled only once the early rejections are passed, so
// callers may read it only after a nonzero result.
int32_t los_TestCandidate(DCB* c, TargetQuery* q, ObjPolar* polar, const FixMatrix* pose, const FixVec* origin,
                          uint32_t* angle) {
    *angle = 0;
    if (c == nullptr || c->defIndex == 0 || deadTooLong(c) || excludedByOwner(c, q)) return 0;
    FixVec aim;
    dcb_GetAimPoint(&aim, c);
    obj_RelativePolar(polar, pose, &aim);
    const int64_t dist = polar->distance;
    // At this range the candidate is accepted in any direction and without a sight test, and its
    // angle stays 0.
    if (dist < kTargetNear) return 1;
    const uint32_t y = absAngle(polar->yaw), p = absAngle(polar->pitch);
    const uint32_t hi = y > p ? y : p, lo = y > p ? p : y;
    const uint32_t ang = hi + ((lo * 5u) >> 4);
    *angle = ang;
    const uint32_t f = q->flags;
    bool hit = false;
    bool coneB = false;
    // Cone B sees heat: heatSig counts whole units of the 16.16 distance, so a signature of 300 is
    // sensed only nearer than 300.0.
    if (f & kTargetConeB)
        coneB = ang <= q->angleB && dist <= q->rangeB && dist < int64_t{c->heatSig} * 65536;
    hit = coneB;
    // Cone A sees radar in the same way. A candidate beyond its radar signature is not lost if
    // cone B already has it.
    if ((f & kTargetConeA) && ang <= q->angleA && dist <= q->rangeA)
        hit = dist >= int64_t{c->radarSig} * 65536 ? coneB : true;
    // Cone C ignores both signatures and checks the angle only when kTargetConeCAngle is set.
    if ((f & kTargetConeC) && dist <= q->rangeC && (!(f & kTargetConeCAngle) || ang <= q->angleC)) hit = true;
    // In mode 10 a person who is targeting the owner counts even outside the cones.
    if (q->mode == 10 && isPerson(c) && c->person != nullptr && q->owner != nullptr && dcb_Resolve(c->person->target) == q->owner)
        hit = true;
    if (!hit) return 0;
    if (f & kTargetNoSightTest) return 1;
    return los_TestBetween(q->owner, c, origin, &aim, 0);
}

// Applies the scan's geometry and sight test to one object, but neither the team filter nor the
// score. polar may be null.
int32_t los_CheckTarget(TargetQuery* q, DCB* c, ObjPolar* polar) {
    const FixMatrix pose = scanPose(q);
    const FixVec origin = scanOrigin(q);
    ObjPolar local;
    uint32_t angle;
    return los_TestCandidate(c, q, polar != nullptr ? polar : &local, &pose, &origin, &angle);
}

DCB* los_FindTargets(TargetQuery* q, DCB** out, int32_t n) {
    if (n > kTargetCandidates) n = kTargetCandidates;
    if (n < 0) n = 0;
    const uint32_t saved = q->flags;
    // Sight tests are put off until the list is sorted, so lines are traced best first and only
    // until enough targets are found. The caller's flags must be restored on each way out.
    q->flags |= kTargetNoSightTest;
    const FixVec origin = scanOrigin(q);
    const FixMatrix pose = scanPose(q);
    if (out != nullptr)
        for (int32_t i = 0; i < n; ++i) out[i] = nullptr;
    q->found = 0;
    DCB* owner = q->owner;
    // A person of team 0 without the mark finds nothing; out is already cleared and found is 0.
    if (owner != nullptr && isPerson(owner) && q->team == 0 && !(aiFlagsOf(owner) & kPersonMarked)) {
        q->flags = saved;
        return nullptr;
    }
    CandidateList list;
    list.count = 0;
    const uint32_t arrayFlags[3] = {kTargetPeople, kTargetItems, kTargetDecorations};
    DCB* const arrays[3] = {dcb_People, dcb_Items, dcb_Decorations};
    const int32_t counts[3] = {dcb_PeopleCount, dcb_ItemCount, dcb_DecorationCount};
    const bool ownerMarked = (aiFlagsOf(owner) & kPersonMarked) != 0;
    for (int k = 0; k < 3; ++k) {
        if (!(q->flags & arrayFlags[k]) || arrays[k] == nullptr) continue;
        for (int32_t i = 0; i < counts[k]; ++i) {
            DCB* c = &arrays[k][i];
            if (c->defIndex == 0 || (c->flags & (DCB_CARRIED | DCB_NO_TARGET)) || deadTooLong(c) ||
                excludedByOwner(c, q))
                continue;
            // Team 0 and the query's own team are skipped, unless the query allows marked people
            // and either the candidate or the owner carries the mark.
            if (!(q->flags & kTargetAllTeams) && (c->team == 0 || c->team == static_cast<int32_t>(q->team))) {
                const bool marked = (q->flags & kTargetMarkedAnyTeam) &&
                                    ((aiFlagsOf(c) & kPersonMarked) || ownerMarked);
                if (!marked) continue;
            }
            ObjPolar polar;
            uint32_t angle;
            if (!los_TestCandidate(c, q, &polar, &pose, &origin, &angle)) continue;
            const int32_t score = los_ScoreTarget(q, c, polar.distance, angle);
            if (score == kTargetReject || (c->def != nullptr && (c->def->attributes & ITEMDEF_NO_TARGET))) continue;
            list.add(score, c);
        }
    }
    if (q->flags & kTargetRounds) {
        // Heat sources pass through no team filter, only the candidate test and the score.
        for (const HeatSourceRecord& h : round_HeatSources.records) {
            DCB* c = round_HeatSourceObject(&h);
            if (c == nullptr) continue;
            ObjPolar polar;
            uint32_t angle;
            if (!los_TestCandidate(c, q, &polar, &pose, &origin, &angle)) continue;
            const int32_t score = los_ScoreTarget(q, c, polar.distance, angle);
            if (score != kTargetReject) list.add(score, c);
        }
    }
    q->flags = saved;
    list.sortBest();
    DCB* best = nullptr;
    int32_t stored = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        DCB* c = list.entries[i].object;
        FixVec aim;
        dcb_GetAimPoint(&aim, c);
        // This test runs even if the caller had set kTargetNoSightTest.
        if (!los_TestBetween(owner, c, &origin, &aim, 0)) continue;
        if (best == nullptr) best = c;
        // With no output array the first visible candidate ends the search, and found stays 0
        // although a target is returned; callers must then go by the pointer.
        if (out == nullptr) break;
        if (stored < n) out[stored++] = c;
        if (stored >= n) break;
    }
    q->found = stored;
    return best;
}

// The first candidate not in recent wins. If all are recent, recent is wiped and the round starts
// over with the first candidate. The pick is not entered in recent here. With n = 0 recent is
// wiped too and the result is null.
DCB* los_PickNotRecent(DCB* current, int32_t n, DCB* const* candidates, DCB** recent, int32_t m) {
    if (n < 0 || candidates == nullptr) return current;
    for (int32_t i = 0; i < n; ++i) {
        bool seen = false;
        for (int32_t j = 0; j < m && recent != nullptr && !seen; ++j) seen = recent[j] == candidates[i];
        if (!seen) return candidates[i];
    }
    for (int32_t j = 0; j < m && recent != nullptr; ++j) recent[j] = nullptr;
    return n > 0 ? candidates[0] : nullptr;
}
