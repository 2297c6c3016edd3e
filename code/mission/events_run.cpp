// The events' evaluation: the server frame's quarter, one event's step and
// its trigger list.
#include "mission/events.h"
#include "world/bms.h"

namespace {

constexpr uint32_t kDeadCode = 4;        // the dead tests of kinds 1 and 2
constexpr int32_t kLenientTriggers = 5;  // dead tests that make a list lenient
constexpr int32_t kStepFrames = 64;      // server frames between two steps of an event

// An event of the loaded table whose ranges keep to their arrays.
bool usable(const MissionEvent* e) {
    const MissionEventTables& t = mission_EventTables;
    if (e == nullptr || t.events == nullptr || e < t.events || e >= t.events + t.eventCount) return false;
    return t.usable != nullptr && t.usable[e - t.events] != 0;
}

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

int32_t mission_EvalConditions(const MissionEvent* event) {
    MissionOutcome& o = mission_Outcome;
    o.workingSignals = mission_PendingSignals;
    if (!usable(event)) return 0;
    const int32_t n = event->triggerCount;
    if (n == 0) return 1;
    const MissionTrigger* t = &mission_EventTables.triggers[event->firstTrigger];
    const bool lenientMission = mission_World.header.bytes[kHeaderLenient] != 0;
    int32_t deadTests = 0;
    if (lenientMission)
        for (int32_t i = 0; i < n; ++i) deadTests += t[i].code == kDeadCode;
    const bool lenient = deadTests >= kLenientTriggers;
    int32_t r = 0, trueTests = 0, trueDeadTests = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t v = mission_EvalCondition(&t[i]) ^ static_cast<int32_t>(t[i].flags & kTriggerNegate);
        if (i == 0)
            r = v;
        else if (t[i - 1].flags & kTriggerOr)
            r |= v;
        else if (t[i - 1].flags & kTriggerXor)
            r ^= v;
        else
            r &= v;
        if (lenient) {
            trueTests += v;
            trueDeadTests += v && t[i].code == kDeadCode;
        }
    }
    if (r != 0) return 1;
    // At least 72 % of the dead tests and every other trigger.
    return lenient && 100 * trueDeadTests >= 72 * deadTests && trueTests - trueDeadTests >= n - deadTests;
}

void mission_StepEvent(MissionEvent* e) {
    if (!usable(e)) return;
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
