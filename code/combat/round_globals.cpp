// The round pool, the impact list, the heat-source ring and the wind, with
// their reset.
#include <cstring>

#include "combat/combat.h"
#include "combat/round.h"

// Mission lifetime: the pool, the impact list, the heat-source ring, and
// the weather's wind, which air drag carries rounds with.
RoundPool round_Pool;
ImpactList round_Impacts;
HeatSourceRing round_HeatSources;
FixVec round_Wind;

void round_ResetAll() {
    // The records are plain words: zeroing them is what a fresh mission finds.
    std::memset(static_cast<void*>(round_Pool.rounds), 0, sizeof round_Pool.rounds);
    std::memset(round_Pool.active, 0, sizeof round_Pool.active);
    round_Pool.ring = 0;
    round_Pool.idCounter = 0;
    round_Pool.forcedId = kRoundNoForcedId;
    round_Impacts = ImpactList{};
    round_HeatSources = HeatSourceRing{};
    *round_GetHitInfo() = HitInfo{};
    round_Wind = FixVec{};
}

int32_t round_PushImpact(const ImpactRecord* record) {
    if (record == nullptr || round_Impacts.count >= kImpactRecords) return 0;
    round_Impacts.records[round_Impacts.count++] = *record;
    return 1;
}
