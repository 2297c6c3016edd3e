// One trigger's value, by its kind and code. Groups are mission groups
// 0-63, an object the person or item of the object id; a subject outside
// its table, like a code the kind does not list, gives 0.
#include "combat/combat.h"
#include "hud/hud.h"
#include "mission/dlg.h"
#include "mission/events.h"
#include "mission/history.h"
#include "session/session.h"
#include "world/bms.h"
#include "world/person_ext.h"

namespace {

constexpr uint32_t kGameOptionBit5 = 0x20;
constexpr uint32_t kLocalBehaviourBit9 = 0x200;

bool groupInRange(uint32_t n) { return n < static_cast<uint32_t>(kMissionGroups); }

// A pending signal bit: true when set, and then flipped in the working copy,
// so that the event consumes it only when it fires.
int32_t signal(uint64_t bit) {
    if (bit >= 32) return 0;
    const uint32_t mask = 1u << bit;
    if (!(mission_PendingSignals & mask)) return 0;
    mission_Outcome.workingSignals ^= mask;
    return 1;
}

ZoneCondition zoneOf(const MissionTrigger* t) {
    return ZoneCondition{static_cast<int32_t>(t->p2), static_cast<int32_t>(t->p1), t->flags & kTriggerUseZ};
}

int32_t groupCondition(const MissionTrigger* t) {
    const uint32_t g = t->p1;
    const int32_t p2 = static_cast<int32_t>(t->p2);
    switch (t->code) {
        case 1: return history_TestRelation(kHistSpotGroupGroup, g, t->p2);
        case 2: return history_TestRelation(kHistEngageGroupGroup, g, t->p2);
        case 7: return history_TestWaypoint(kHistGroupWaypoint, g, t->p2, t->p3);
        case 13: return history_TestRelation(kHistHitGroupGroup, g, t->p2);
        case 15: return history_TestRelation(kHistEngageGroupObject, t->p2, g);
        case 16: return history_TestRelation(kHistSpotGroupObject, t->p2, g);
        case 17: return history_TestRelation(kHistHitGroupObject, t->p2, g);
        default: break;
    }
    if (!groupInRange(g)) return 0;
    const GroupRecord& r = mission_World.groups[g];
    const int64_t lost = int64_t{r.initialCount} - r.liveCount;
    switch (t->code) {
        case 3: return r.state == 2;
        case 4: return r.liveCount == 0;
        case 5: return r.liveCount > 0;
        case 6: return lost >= p2;
        case 9: return lost <= 0;
        case 10: {
            if (g == 0) return 0;
            const ZoneCondition z = zoneOf(t);
            return mission_GroupInZone(&z);
        }
        case 11: return g != 0 && t->p2 != 0 && groupInRange(t->p2) && mission_GroupCarriesGroup(int32_t(g), p2);
        case 12: return r.liveCount >= p2;
        case 14: return r.state == 1;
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
        case 33: return signal(uint64_t{t->p1} + 15);
        case 34: return !dlg_IsLineQueued(static_cast<int32_t>(t->p1));
        case 35: return dlg_IsLineFinished(static_cast<int32_t>(t->p1));
        default: return 0;
    }
}

}  // namespace

int32_t mission_EvalCondition(const MissionTrigger* trigger) {
    if (trigger == nullptr) return 0;
    const MissionEventTables& tables = mission_EventTables;
    switch (trigger->kind) {
        case 1: return groupCondition(trigger) != 0;
        case 2: return objectCondition(trigger) != 0;
        case 3:
            return trigger->p1 < tables.eventCount && tables.events[trigger->p1].fired != 0 &&
                   tables.events[trigger->p1].actionCountdown == 0;
        case 4: return trigger->p1 < 32 && (mission_SwitchBits >> trigger->p1 & 1) != 0;
        case 5: return mission_LoadToggle != 0;
        case 6: return trigger->code == 1 && !mp_IsMultiplayer && (mp_GameOptions & kGameOptionBit5) == 0;
        case 7: return playerCondition(trigger) != 0;
        default: return 0;
    }
}
