// The mission events' words and their reset.
#include "mission/events.h"

// Holds the words that loading, triggers and actions share, with their reset and two getters that
// skip a null pointer.
MissionEventTables mission_EventTables;
MissionOutcome mission_Outcome;
uint32_t mission_PendingSignals = 0;
uint32_t mission_SquadLock = 0;
uint32_t mission_LoadToggle = 1;

void events_Reset() {
    mission_EventTables = MissionEventTables{};
    mission_Outcome = MissionOutcome{};
    mission_PendingSignals = 0;
    mission_SquadLock = 0;
    // The next load inverts this to 0, so kind 5 triggers read false after it.
    mission_LoadToggle = 1;
}

void mission_GetWinLoseMasks(uint32_t* win, uint32_t* lose) {
    if (win != nullptr) *win = mission_Outcome.winMask;
    if (lose != nullptr) *lose = mission_Outcome.loseMask;
}

void mission_GetObjectiveMasks(uint32_t* win, uint32_t* lose) {
    if (win != nullptr) *win = mission_Outcome.winDirectives;
    if (lose != nullptr) *lose = mission_Outcome.loseDirectives;
}
