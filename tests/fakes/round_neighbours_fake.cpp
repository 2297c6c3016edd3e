// The neighbours of the rounds as their tests watch them.
#include "fakes/round_neighbours_fake.h"

#include "combat/round.h"
#include "hud/hud.h"
#include "mission/history.h"
#include "mission/mission.h"
#include "session/session.h"
#include "world/dcb_effects.h"

// Counts the calls rounds make to their neighbours and plays the part of the hull tests, all
// through round_NeighboursFake. A test resets the record, fills in objectHit or personHit with its
// flag, runs the round, then reads the counters. The two trace functions share answer(), which
// copies the prepared hit into the round's query.
RoundNeighboursFake round_NeighboursFake;

void round_ResetNeighboursFake() { round_NeighboursFake = RoundNeighboursFake{}; }

void explo_DetonateSatchels(DCB* shooter) {
    ++round_NeighboursFake.satchelCalls;
    round_NeighboursFake.satchelShooter = shooter;
}
void player_HitFlash(DCB*, DCB*) { ++round_NeighboursFake.hitFlashes; }
void history_MarkHitGroupGroup(int32_t, int32_t) { ++round_NeighboursFake.historyMarks; }
void history_MarkHitObjectGroup(uint32_t, int32_t) { ++round_NeighboursFake.historyMarks; }
void history_MarkHitGroupObject(int32_t, uint32_t) { ++round_NeighboursFake.historyMarks; }
void history_MarkHitObjectObject(uint32_t, uint32_t) { ++round_NeighboursFake.historyMarks; }
void server_AwardTargetScore(DCB*, DCB*, float) { ++round_NeighboursFake.scored; }
void server_CountTargetDestroyed(DCB*, DCB*) { ++round_NeighboursFake.counted; }
void hud_AddHitIndicator(DCB*, const FixVec*, int32_t) { ++round_NeighboursFake.hitIndicators; }
void dcb_PlayPaneBreak(DCB*, int32_t part, const FixVec*, const FixVec*) {
    ++round_NeighboursFake.paneBreaks;
    round_NeighboursFake.paneBreakPart = part;
}

namespace {

int32_t answer(RoundQuery* q, const RoundQuery& h) {
    // A hit exactly at the query's length still counts: with length 1000, a distance of 1000 hits,
    // while 1001 returns 1 and leaves the query untouched. A hit returns 0.
    if (h.distance > q->length) return 1;
    q->hitZone = h.hitZone;
    q->surface = h.surface;
    q->hit = 1;
    q->distance = h.distance;
    q->objectIndex = h.objectIndex;
    q->partIndex = h.partIndex;
    q->faceIndex = h.faceIndex;
    return 0;
}

}  // namespace

int32_t round_TraceObjects(DCB* objects, int32_t, RoundQuery* q, int32_t) {
    RoundNeighboursFake& f = round_NeighboursFake;
    ++f.objectTraces;
    // Misses are counted too, as the counter goes up before this test. The array is matched by its
    // pointer, and answering does not clear objectHitSet, so the same hit is offered again on each
    // trace of that array until the test clears the flag.
    if (!f.objectHitSet || objects != f.objectArray) return 1;
    return answer(q, f.objectHit);
}

int32_t round_TracePeople(RoundQuery* q, int32_t) {
    RoundNeighboursFake& f = round_NeighboursFake;
    ++f.personTraces;
    if (!f.personHitSet) return 1;
    return answer(q, f.personHit);
}
