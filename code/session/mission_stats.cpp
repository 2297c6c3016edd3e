// The mission statistics and overlay block.
#include "session/mission_stats.h"

MissionStats score_MissionStats{};

void score_ClearMissionStats() { score_MissionStats = MissionStats{}; }
