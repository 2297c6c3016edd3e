// The events' evaluation: the server frame's quarter and one event's step.
#include "mission/events.h"

namespace {

constexpr int32_t kStepFrames = 64;  // server frames between two steps of an event

// The signals this event's triggers consumed are gone only once it fires.
void commitSignals() { mission_PendingSignals = mission_Outcome.workingSignals; }

void runActions(const MissionEvent* e) {
    const MissionEventTables& t = mission_EventTables;
    for (int32_t k = 0; k < e->actionCount; ++k) mission_DoAction(&t.actions[e->firstAction + static_cast<uint32_t>(k)]);
}

void fireNow(const MissionEvent* e) {
    commitSignals();
    runActions(e);
}

// A countdown lowered by one step; true when it has run out (then 0). A
// value over 32767 reads negative and runs out at once.
bool countDown(uint16_t* countdown) {
    const int32_t left = static_cast<int16_t>(*countdown) - kStepFrames;
    *countdown = left > 0 ? static_cast<uint16_t>(left) : 0;
    return left <= 0;
}

}  // namespace

void mission_StepEvent(MissionEvent* e) {
    if (!mission_IsEventUsable(e)) return;
    if (e->actionCountdown == 0 && e->rearmCountdown == 0) {
        if (e->fired || !mission_EvalConditions(e)) return;
        e->fired = 1;
        if (e->actionDelay != 0)
            e->actionCountdown = e->actionDelay;
        else
            fireNow(e);
        if (e->flags & kEventRearm) {
            if (e->rearmDelay != 0)
                e->rearmCountdown = e->rearmDelay;
            else
                e->fired = 0;
        }
        return;
    }
    if (e->actionCountdown != 0 && countDown(&e->actionCountdown)) {
        if (mission_EvalConditions(e)) {
            fireNow(e);
        } else {
            e->fired = 0;
            e->rearmCountdown = 0;
        }
    }
    if (e->rearmCountdown != 0 && countDown(&e->rearmCountdown)) e->fired = 0;
}

void mission_RunEventsQuarter() {
    MissionEventTables& t = mission_EventTables;
    const uint64_t n = t.eventCount;
    const uint64_t chunk = (n + 7) >> 2;
    const uint64_t from = mission_Outcome.quarter * chunk;
    const uint64_t to = from + chunk < n ? from + chunk : n;
    for (uint64_t i = from; i < to; ++i)
        if (!(t.events[i].flags & (kEventStart | kEventEnd))) mission_StepEvent(&t.events[i]);
    mission_Outcome.quarter = (mission_Outcome.quarter + 1) & 3;
}
