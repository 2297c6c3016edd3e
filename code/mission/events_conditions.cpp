// One trigger's value, by its kind and code, and a trigger list's, in one
// file so that the list's loop takes the values inline. Groups are mission
// groups 0-63, an object the person or item of the object id; a subject
// outside its table, like a code the kind does not list, gives 0.
#include "combat/combat.h"
#include "hud/hud.h"
#include "mission/dlg.h"
#include "mission/events.h"
#include "mission/history.h"
#include "session/session.h"
#include "world/bms.h"
#include "world/person_ext.h"

namespace {

// Turns triggers into 0 or 1 and folds a list of them into one answer for its event. A trigger
// goes by its kind to a group, object or player test, or to a short test on another event, a
// switch bit, the load toggle or the game options; the group tests that need only the group's
// record skip that dispatch. The one shared word written here is the working copy of the signals.
// mission_EvalConditions refreshes it before each list, so what one list consumed is lost there
// once another is evaluated.
constexpr uint32_t kGameOptionBit5 = 0x20;
constexpr uint32_t kDeadCode = 4;        // the dead tests of kinds 1 and 2
constexpr int32_t kLenientTriggers = 5;  // dead tests that make a list lenient
constexpr uint32_t kLocalBehaviourBit9 = 0x200;

bool groupInRange(uint32_t n) { return n < static_cast<uint32_t>(kMissionGroups); }

// A pending signal bit: true when set, and then flipped in the working copy,
// so that the event consumes it only when it fires.
int32_t signal(uint64_t bit) {
    if (bit >= 32) return 0;
    const uint32_t mask = 1u << bit;
    // The test reads the pending word, not the working copy, so a second trigger of the list on
    // the same signal still sees it set.
    if (!(mission_PendingSignals & mask)) return 0;
    mission_Outcome.workingSignals ^= mask;
    return 1;
}

// By now p2 holds the zone's index, put there at the load in place of its id; p1 is the group or
// object tested.
ZoneCondition zoneOf(const MissionTrigger* t) {
    return ZoneCondition{static_cast<int32_t>(t->p2), static_cast<int32_t>(t->p1), t->flags & kTriggerUseZ};
}

int32_t groupCondition(const MissionTrigger* t) {
    const uint32_t g = t->p1;
    const int32_t p2 = static_cast<int32_t>(t->p2);
    // Only the codes that index the group table sit behind this check. Other codes, and groups out
    // of range, go on to the second switch, where the history tests receive the numbers as they
    // are.
    if (groupInRange(g)) {
        const GroupRecord& r = mission_World.groups[g];
        switch (t->code) {
            case 3: return r.state == 2;
            case 4: return r.liveCount == 0;
            case 5: return r.liveCount > 0;
            // Losses since the start, subtracted in 64 bits so the difference cannot wrap: 10 at
            // first and 6 alive make 4, which holds for p2 up to 4.
            case 6: return int64_t{r.initialCount} - r.liveCount >= p2;
            case 9: return r.initialCount <= r.liveCount;
            case 10: {
                if (g == 0) return 0;
                const ZoneCondition z = zoneOf(t);
                return mission_GroupInZone(&z);
            }
            case 11: return g != 0 && t->p2 != 0 && groupInRange(t->p2) && mission_GroupCarriesGroup(int32_t(g), p2);
            case 12: return r.liveCount >= p2;
            case 14: return r.state == 1;
            default: break;
        }
    }
    switch (t->code) {
        case 1: return history_TestRelation(kHistSpotGroupGroup, g, t->p2);
        case 2: return history_TestRelation(kHistEngageGroupGroup, g, t->p2);
        case 7: return history_TestWaypoint(kHistGroupWaypoint, g, t->p2, t->p3);
        case 13: return history_TestRelation(kHistHitGroupGroup, g, t->p2);
        case 15: return history_TestRelation(kHistEngageGroupObject, t->p2, g);
        case 16: return history_TestRelation(kHistSpotGroupObject, t->p2, g);
        case 17: return history_TestRelation(kHistHitGroupObject, t->p2, g);
        default: return 0;
    }
}

int32_t objectCondition(const MissionTrigger* t) {
    const uint32_t id = t->p1;
    const int32_t p2 = static_cast<int32_t>(t->p2);
    switch (t->code) {
        case 1: return history_TestRelation(kHistSpotObjectGroup, id, t->p2);
        case 2: return history_TestRelation(kHistEngageObjectGroup, id, t->p2);
        case 4: return !mission_IsObjectAlive(id);
        case 5: return mission_IsObjectAlive(id);
        case 7: return history_TestWaypoint(kHistObjectWaypoint, id, t->p2, t->p3);
        case 13: return history_TestRelation(kHistHitObjectGroup, id, t->p2);
        case 15: return history_TestRelation(kHistEngageObjectObject, id, t->p2);
        case 16: return history_TestRelation(kHistSpotObjectObject, id, t->p2);
        case 17: return history_TestRelation(kHistHitObjectObject, id, t->p2);
        default: break;
    }
    // Object id 0 still reaches the history and alive tests above, but each test below answers 0
    // for it.
    if (id == 0) return 0;
    switch (t->code) {
        case 3: return mission_ObjectAlertIs(id, 2);
        case 6: return mission_ObjectDamagedBy(id, p2);
        case 9: return mission_ObjectUndamaged(id);
        case 10: {
            const ZoneCondition z = zoneOf(t);
            return mission_ObjectInZone(&z);
        }
        case 11: return t->p2 != 0 && groupInRange(t->p2) && mission_PersonCarriesGroup(id, p2);
        case 12: return mission_ObjectHasHitPoints(id, p2);
        case 14: return mission_ObjectAlertIs(id, 1);
        default: return 0;
    }
}

int32_t playerCondition(const MissionTrigger* t) {
    switch (t->code) {
        case 18: {
            const DCB* p = player_LocalObject;
            return p != nullptr && p->person != nullptr && (p->person->aiFlags & kLocalBehaviourBit9) != 0;
        }
        case 19: return signal(26);
        case 20: return signal(27);
        case 21: return signal(28);
        case 22: return signal(10);
        case 23: return signal(11);
        case 24: return signal(12);
        case 25: return signal(13);
        case 26: return (hud_StateByte & 1) == 0;
        case 27: return (hud_StateByte & 1) != 0;
        case 28: return signal(29);
        case 29: return signal(14);
        case 30: return signal(15);
        case 31: return farp_IsScreenOpen() != 0;
        case 32: return signal(t->p1);
        // The sum is made in 64 bits so that a huge p1 cannot wrap round to a valid bit. A p1 of 2
        // tests bit 17, while 17 gives 32 and so 0.
        case 33: return signal(uint64_t{t->p1} + 15);
        case 34: return !dlg_IsLineQueued(static_cast<int32_t>(t->p1));
        case 35: return dlg_IsLineFinished(static_cast<int32_t>(t->p1));
        default: return 0;
    }
}

int32_t anyCondition(const MissionTrigger* trigger) {
    const MissionEventTables& tables = mission_EventTables;
    // Results are reduced to exactly 0 or 1, since the list flips them with the negate bit and
    // adds them up.
    switch (trigger->kind) {
        case 1: return groupCondition(trigger) != 0;
        case 2: return objectCondition(trigger) != 0;
        case 3:
            // The event must have fired and its action delay must have run out, so a delayed event
            // does not count while its countdown is above 0.
            return trigger->p1 < tables.eventCount && tables.events[trigger->p1].fired != 0 &&
                   tables.events[trigger->p1].actionCountdown == 0;
        case 4: return trigger->p1 < 32 && (mission_SwitchBits >> trigger->p1 & 1) != 0;
        case 5: return mission_LoadToggle != 0;
        case 6: return trigger->code == 1 && !mp_IsMultiplayer && (mp_GameOptions & kGameOptionBit5) == 0;
        case 7: return playerCondition(trigger) != 0;
        default: return 0;
    }
}

// The group conditions that read the group's record alone, taken inline:
// the host steps every event through them, and most triggers are these.
constexpr uint32_t kRecordCodes = 1u << 3 | 1u << 4 | 1u << 5 | 1u << 6 | 1u << 9 | 1u << 12 | 1u << 14;

// These cases must stay equal to their twins in groupCondition. The default stands for code 14, as
// kRecordCodes lets no other unlisted code through; a code added here needs its bit there too.
inline int32_t recordCondition(const GroupRecord& r, uint32_t code, int32_t p2) {
    switch (code) {
        case 3: return r.state == 2;
        case 4: return r.liveCount == 0;
        case 5: return r.liveCount > 0;
        case 6: return int64_t{r.initialCount} - r.liveCount >= p2;
        case 9: return r.initialCount <= r.liveCount;
        case 12: return r.liveCount >= p2;
        default: return r.state == 1;
    }
}

inline int32_t condition(const MissionTrigger* t) {
    // The test for a code below 32 must come before the shift, because the code is a raw file
    // value.
    if (t->kind == 1 && t->code < 32 && (kRecordCodes >> t->code & 1) && groupInRange(t->p1))
        return recordCondition(mission_World.groups[t->p1], t->code, static_cast<int32_t>(t->p2));
    return anyCondition(t);
}

}  // namespace

// The negate flag is left to the list's loop, so this is the trigger's plain value.
int32_t mission_EvalCondition(const MissionTrigger* trigger) { return trigger != nullptr ? condition(trigger) : 0; }

bool mission_IsEventUsable(const MissionEvent* e) {
    const MissionEventTables& t = mission_EventTables;
    if (e == nullptr || t.events == nullptr || e < t.events || e >= t.events + t.eventCount) return false;
    return t.usable != nullptr && t.usable[e - t.events] != 0;
}

int32_t mission_EvalConditions(const MissionEvent* event) {
    MissionOutcome& o = mission_Outcome;
    // Refreshed ahead of the usable check, so a refused event leaves no flips from an earlier list
    // behind.
    o.workingSignals = mission_PendingSignals;
    if (!mission_IsEventUsable(event)) return 0;
    const int32_t n = event->triggerCount;
    // An event without triggers always holds.
    if (n == 0) return 1;
    const MissionTrigger* t = &mission_EventTables.triggers[event->firstTrigger];
    const bool lenientMission = mission_World.header.bytes[kHeaderLenient] != 0;
    int32_t deadTests = 0;
    if (lenientMission)
        for (int32_t i = 0; i < n; ++i) deadTests += t[i].code == kDeadCode;
    // With 5 such tests, 4 true ones pass the final check (400 against 360) and 3 do not (300). In
    // a list of 7, the other 2 triggers must then both be true.
    const bool lenient = deadTests >= kLenientTriggers;
    int32_t r = condition(&t[0]) ^ static_cast<int32_t>(t[0].flags & kTriggerNegate);
    int32_t trueTests = r, trueDeadTests = r & (t[0].code == kDeadCode);
    for (int32_t i = 1; i < n; ++i) {
        const int32_t v = condition(&t[i]) ^ static_cast<int32_t>(t[i].flags & kTriggerNegate);
        // The operator comes from the trigger before, and the fold runs strictly left to right: 1
        // OR 0 AND 0 is (1 | 0) & 0, so 0. No trigger is skipped once the result is settled, which
        // keeps the counts and signal flips complete.
        const uint32_t combine = t[i - 1].flags & (kTriggerOr | kTriggerXor);
        // OR wins when both flags are set.
        r = combine == 0 ? r & v : (combine & kTriggerOr) ? r | v : r ^ v;
        trueTests += v;
        trueDeadTests += v & (t[i].code == kDeadCode);
    }
    if (r != 0) return 1;
    // At least 72 % of the dead tests and every other trigger.
    return lenient && 100 * trueDeadTests >= 72 * deadTests && trueTests - trueDeadTests >= n - deadTests;
}
