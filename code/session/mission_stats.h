// The mission statistics and overlay block: what the host's scoring counts
// over one mission for the epilogue, followed by the overlay screens' share.
// The mission load zeroes it whole.
#pragma once

#include <cstdint>

constexpr int32_t kMissionStatsSize = 11184;
struct MissionStats {
    int32_t objectiveBonus;
    int32_t objectiveTotal;
    int32_t enemyKills[3];
    int32_t enemyTotal;
    int32_t teamUnits;
    int32_t friendlyUnits;
    uint8_t overlay[kMissionStatsSize - 8 * sizeof(int32_t)];
};
static_assert(sizeof(MissionStats) == kMissionStatsSize);

// Mission lifetime, cleared by score_ClearMissionStats.
extern MissionStats score_MissionStats;
void score_ClearMissionStats();
