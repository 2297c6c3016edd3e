// The object commands of the mission: kills, removals, moves to markers,
// patrols along waypoint groups, the three action dispatchers and the
// action codes that set the AI parameters of soldiers.
#include <cstdio>
#include <initializer_list>

#include "ai/ai.h"
#include "combat/combat.h"
#include "runtime/errlog.h"
#include "session/session.h"
#include "world/bms.h"
#include "world/group.h"
#include "world/group_local.h"
#include "world/objclass.h"
#include "world/person_ext.h"
#include "world/world.h"

namespace {

// Carries out the mission's commands on objects, singly by id or for a whole group. Small helpers
// change one record (Kill, MoveToMarker, SetPatrol, SetRunner), and the public commands check
// their arguments, pick the records and hand them over. The three dispatchers choose targets by
// group, id or box and pass them to dcb_ApplyActionCode, which turns the action's words into
// fields of the person extension, calls on the brain or queued AI events. Many records lack an
// extension or a brain, so the action codes test for them and do nothing where they are absent.
constexpr uint32_t kPeopleItemsDecorations = kFindPeople | kFindItems | kFindDecorations;
constexpr uint32_t kPatrolClearedFlags = 0x4000 | 0x8000000;
constexpr int32_t kStepsPerSecond = 62;
// Code 34's rate: 0.016 x 65536 per second of the ramp's time.
constexpr double kRampRate = 0.016 * 65536.0;

int32_t Saturate(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v); }

void LogBad(const char* caller, const char* what, int32_t value) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: %s %d out of range", caller, what, value);
    errlog_Write(text);
}

bool IsPerson(const DCB* d) { return d->def != nullptr && d->def->kind == ITEMDEF_KIND_PERSON; }

// The shared hit record is emptied before classThink runs, so no owner or tag from an earlier hit
// is left in it. DCB_DEAD is not set here; a record without classThink merely ends at 0 hit
// points.
void Kill(DCB* d) {
    d->hitPoints = 0;
    HitInfo* hit = round_GetHitInfo();
    if (hit != nullptr) {
        hit->owner = nullptr;
        hit->tag = 0;
    }
    if (d->classThink != nullptr) d->classThink(d, 1, 0);
}

DCB* FindMarker(int32_t number) {
    for (int32_t i = 0; i < dcb_MarkerCount; ++i) {
        DCB* m = &dcb_Markers[i];
        // A marker's number is held in its animRequest. When two markers have the same number, the
        // one earlier in the array wins.
        if (m->defIndex != 0 && m->def != nullptr && m->def->itemId == kItemMoveMarker && m->animRequest == number)
            return m;
    }
    return nullptr;
}

void MoveToMarker(DCB* d, const DCB* marker) {
    d->pos = marker->pos;
    d->yaw = marker->yaw;
    d->pitch = marker->pitch;
    d->roll = marker->roll;
    const bool person = IsPerson(d);
    // The bit is copied both ways: a marker without it clears it on the person.
    if (person) d->flags = (d->flags & ~DCB_FROM_MARKER) | (marker->flags & DCB_FROM_MARKER);
    // Users such as the hull sweep rebuild the matrix of non-static objects themselves but take a
    // static one as stored, so a moved static object needs its matrix rebuilt at once.
    if (d->flags & DCB_STATIC) dcb_BuildMatrix(d);
    // The reset comes last, when the new position and angles are already in place.
    if (person) org_ResetAtSpawn(d, 0);
}

// The caller must have checked that d->person is not null, since it is written without a test. The
// person argument selects the steps that apply to people: leaving the AI node, dismounting and
// clearing flags.
void SetPatrol(DCB* d, int32_t group, int32_t start, bool person) {
    PersonExt* p = d->person;
    if (person) {
        ainode_LeaveNode(d);
        if (d->vehicle != nullptr) {
            // The dismount gets the vehicle while the weapon fields are still set; they are
            // cleared after it.
            ewep_Dismount(d, d->vehicle);
            d->weapon = nullptr;
            d->weaponIndex = 0;
            d->weaponKind = 0;
            d->ammoIndex = 0;
        }
    }
    p->patrolActive = 1;
    p->goalMode = static_cast<uint32_t>(group);
    // A start of -1 asks for the waypoint of the group nearest to the object's present position.
    p->goalIndex = static_cast<uint32_t>(start != -1 ? start : ai_NearestWaypointInGroup(d, group));
    if (person) d->flags &= ~kPatrolClearedFlags;
    // The brain is given the same three values, so it and the extension agree on the route.
    if (d->brain != nullptr) brain_SetPatrol(d->brain, p->patrolActive, p->goalMode, p->goalIndex);
}

// The start waypoint as kept: -1 or at most the group's count, else -1;
// false (with the log line) for a group or start out of range.
bool PatrolStart(int32_t group, int32_t* start, const char* caller) {
    if (group < 0 || group >= kWaypointGroups) {
        LogBad(caller, "waypoint group", group);
        return false;
    }
    if (*start < -1 || *start > kWaypointsPerGroup) {
        LogBad(caller, "start waypoint", *start);
        return false;
    }
    int32_t count = mission_World.waypointGroups[group].count;
    // The stored count is clamped before the comparison. A start of 7 in a group of 5 becomes -1,
    // without a log line, and SetPatrol then takes the nearest waypoint.
    count = count < 0 ? 0 : count > kWaypointsPerGroup ? kWaypointsPerGroup : count;
    if (*start > count) *start = -1;
    return true;
}

void SetFlag(uint32_t* word, uint32_t bit, int32_t value) {
    if (value != 0)
        *word |= bit;
    else
        *word &= ~bit;
}

void Event(const DCB* d, uint32_t kind, int32_t value) {
    if (d->brain == nullptr) return;
    // Fields not filled in below stay zero. The event names its brain by index, not by pointer.
    AIEvent e{};
    e.kind = kind;
    e.brainIndex = ai_BrainIndex(d->brain);
    e.value = static_cast<uint32_t>(value);
    ai_AddEvent(&e);
}

void SetRunner(DCB* d, int32_t code) {
    PersonExt* p = d->person;
    if (p == nullptr) return;
    if (code == 5) p->runner = 2;
    if (code == 6) p->runner = 0;
    if (code == 22) {
        p->runner = 1;
        // At 62 steps per second, 3720 steps are 60 seconds.
        p->aiWords[kCautiousWord] = kCautiousSteps;
    }
}

// The aiFlags bit of the codes that set or clear one bit by the value.
uint32_t FlagOfCode(int32_t code) {
    // 0 means that the code is not one of these; dcb_ApplyActionCode depends on it to go on to its
    // own switch.
    switch (code) {
        case 2: return 0x2;
        case 3: return 0x10;
        case 4: return 0x20;
        case 14: return 0x100;
        case 15: return 0x1;
        case 16: return 0x200;
        case 17: return 0x400;
        case 18: return 0x800;
        case 19: return 0x200000;
        case 20: return 0x8000;
        case 23: return 0x40000;
        case 24: return 0x80000;
        case 25: return 0x100000;
        default: return 0;
    }
}

}  // namespace

void mission_DestroyGroup(int32_t n) {
    if (group_Valid(n, "mission_DestroyGroup")) group_ForEachMember(n, kPeopleItemsDecorations, Kill);
}

void mission_KillObject(uint32_t id) {
    if (DCB* d = group_FindFirst(id, kPeopleItemsDecorations)) Kill(d);
}

void mission_RemoveGroupObjects(int32_t n) {
    // Off the host this does nothing. Markers can be removed too, while mission_DestroyGroup
    // leaves them alone.
    if (!mp_IsHost || !group_Valid(n, "mission_RemoveGroupObjects")) return;
    group_ForEachMember(n, kPeopleItemsDecorations | kFindMarkers, server_RemoveObject);
}

void mission_RemoveObject(uint32_t id) {
    if (!mp_IsHost) return;
    if (DCB* d = group_FindFirst(id, kPeopleItemsDecorations | kFindMarkers)) server_RemoveObject(d);
}

void mission_MoveGroupToMarker(int32_t n, int32_t marker) {
    if (!group_Valid(n, "mission_MoveGroupToMarker")) return;
    // The marker is found before the walk, so a missing one leaves all members where they are.
    const DCB* m = FindMarker(marker);
    if (m == nullptr) return;
    group_ForEachMember(n, kPeopleItemsDecorations, [m](DCB* d) { MoveToMarker(d, m); });
    // One relink after the whole walk covers all the moves.
    obj_RelinkAll();
}

void mission_MoveObjectToMarker(uint32_t id, int32_t marker) {
    if (id == 0) return;
    const DCB* m = FindMarker(marker);
    if (m == nullptr) return;
    // Searching array by array moves a person, an item and a decoration that share the id; one
    // combined search would stop at the first.
    for (uint32_t array : {kFindPeople, kFindItems, kFindDecorations})
        if (DCB* d = group_FindFirst(id, array)) MoveToMarker(d, m);
    obj_RelinkAll();
}

void mission_SendGroupToWaypoints(int32_t n, int32_t group, int32_t start) {
    // Groups 1 and 2 are valid numbers but are turned away here without a log line.
    if (!group_Valid(n, "mission_SendGroupToWaypoints") || n < 3) return;
    if (!PatrolStart(group, &start, "mission_SendGroupToWaypoints")) return;
    group_ForEachMember(n, kFindPeople | kFindItems, [group, start](DCB* d) {
        if (d->person != nullptr) SetPatrol(d, group, start, dcb_PersonToIndex(d) != 0);
    });
}

void mission_SendObjectToWaypoints(uint32_t id, int32_t group, int32_t start) {
    if (id == 0 || !PatrolStart(group, &start, "mission_SendObjectToWaypoints")) return;
    DCB* person = group_FindFirst(id, kFindPeople);
    if (person != nullptr && person->person != nullptr) SetPatrol(person, group, start, true);
    // An item can share the id with a person, so it is looked up on its own. Passing false skips
    // the steps meant for people.
    DCB* item = group_FindFirst(id, kFindItems);
    if (item != nullptr && item->person != nullptr) SetPatrol(item, group, start, false);
}

void mission_ApplyGroupAction(const MissionAction* action) {
    if (action == nullptr || action->words[1] != kActionTargetGroup || action->words[2] == 0) return;
    const int32_t n = action->words[3];
    if (!group_Valid(n, "mission_ApplyGroupAction")) return;
    group_ForEachMember(n, kPeopleItemsDecorations, [action](DCB* d) { dcb_ApplyActionCode(action, d); });
    const int32_t code = action->words[2];
    // The members' own runner values were set in the walk; these lines bring the group's record to
    // the same state. Code 5, for instance, gives runner 2 and group state 2.
    if (code == 5) mission_AlertGroup(n);
    if (code == 6) mission_SetGroupNormal(n);
    if (code == 22) mission_SetGroupCautious(n);
}

void mission_ApplyObjectAction(const MissionAction* action) {
    if (action == nullptr || action->words[1] != kActionTargetObject) return;
    DCB* d = group_FindFirst(static_cast<uint32_t>(action->words[3]), kPeopleItemsDecorations);
    if (d == nullptr) return;
    dcb_ApplyActionCode(action, d);
    if (!(d->flags & DCB_PLAYER)) SetRunner(d, action->words[2]);
}

void mission_ApplyBoxAction(const MissionAction* action) {
    if (action == nullptr) return;
    const int32_t kind = action->words[1];
    if (kind != kActionTargetBoxTeam2 && kind != kActionTargetBoxTeam1) return;
    const int32_t team = kind == kActionTargetBoxTeam2 ? 2 : 1;
    const int32_t* w = action->words;
    for (int32_t i = 0; i < dcb_PeopleCount; ++i) {
        DCB* d = &dcb_People[i];
        if (d->defIndex == 0 || d->team != team) continue;
        // Words 3 and 5 limit x, while word 4 between them remains the value that
        // dcb_ApplyActionCode reads. The limits are inclusive and height is not tested.
        if (d->pos.x < w[3] || d->pos.x > w[5] || d->pos.y < w[6] || d->pos.y > w[7]) continue;
        dcb_ApplyActionCode(action, d);
    }
}

void dcb_ApplyActionCode(const MissionAction* action, DCB* object) {
    if (action == nullptr || object == nullptr) return;
    const int32_t code = action->words[2];
    const int32_t value = action->words[4];
    const int32_t second = action->words[5];
    PersonExt* p = object->person;
    // The codes that switch one bit are settled first and return, so they need no case below.
    if (const uint32_t bit = FlagOfCode(code)) {
        if (p != nullptr) SetFlag(&p->aiFlags, bit, value);
        return;
    }
    switch (code) {
        case 1:
            if (p != nullptr) p->bmsValueA = value;
            break;
        case 5:
        case 6:
        case 22:
            SetRunner(object, code);
            // The event carries the same number that SetRunner stores: 2, 0 or 1.
            Event(object, 6, code == 5 ? 2 : code == 6 ? 0 : 1);
            break;
        case 7:
            // Degrees become 65536 units to the turn: 90 gives 16384. The product is formed in 64
            // bits.
            if (p != nullptr) p->angleB = Saturate(int64_t{value} * 65536 / 360);
            break;
        case 8:
            if (p != nullptr && value != 0) {
                // The value is a percentage and its inverse is kept in 16.16: 100 gives 65536, 50
                // gives 131072. The test for 0 above prevents a division by zero.
                const double inv = 65536.0 / (value * 0.01);
                p->accuracyInv = Saturate(static_cast<int64_t>(inv));
            }
            break;
        case 9:
            // Percent to 16.16: 25 gives 16384.
            if (p != nullptr) p->chanceA = Saturate(int64_t{value} * 65536 / 100);
            break;
        case 10:
        case 11:
        case 12:
            // Seconds become steps, so 10 gives 620. Codes 10, 11 and 12 write slots 0, 1 and 3;
            // slot 2 is left alone.
            if (p != nullptr) p->times[code == 10 ? 0 : code == 11 ? 1 : 3] = Saturate(int64_t{value} * kStepsPerSecond);
            break;
        case 13:
            // Here a turn has 256 units, not 65536: 90 gives 64.
            if (p != nullptr) p->angleA = Saturate(int64_t{value} * 256 / 360);
            break;
        case 21:
            if (p != nullptr) {
                // This bit is cleared whatever the value is, before PEXT_COVER2 follows the value.
                p->aiFlags &= ~0x20000u;
                SetFlag(&p->aiFlags, PEXT_COVER2, value);
            }
            break;
        // The event kinds do not run in step with the codes, so the mapping has to be kept case by
        // case.
        case 26: Event(object, 9, value); break;
        case 27: Event(object, 8, value); break;
        case 28: Event(object, 7, value); break;
        case 29: Event(object, 10, value); break;
        case 30: Event(object, 11, value); break;
        case 31:
            if (object->brain != nullptr) brain_ClearOrder(object->brain, value);
            if (object->controlUpdate == org_UpdateOrg0 || object->controlUpdate == org_UpdateSoldier)
                org_SetActionValue(object, value);
            break;
        case 32:
        case 33:
            if (object->brain != nullptr) brain_SetHold(object->brain, code == 32 ? 1 : 0);
            break;
        case 34: {
            if (object->brain == nullptr || (value != 1 && value != 2)) break;
            const int32_t t = action->words[6];
            if (t == 0) {
                errlog_Write("dcb_ApplyActionCode: code 34 with a ramp time of 0 ignored");
                break;
            }
            // The time is 16.16 seconds: 65536 (one second) gives 1048 and 131072 gives 524,
            // fractions dropped.
            int32_t rate = Saturate(static_cast<int64_t>(kRampRate * 65536.0 / t));
            // A very long time truncates to 0, from about 1049 seconds on; the least rate of 1
            // keeps the ramp moving.
            if (rate == 0) rate = 1;
            brain_SetRamp(object->brain, value, second, rate);
            break;
        }
        case 40:
            if (value != 0) {
                // If the row is not found, the present update function stays. Value 0 goes back to
                // the functions of the object's definition.
                if (const CtrlCodeRow* row = ctrlcode_FindRow("org0")) object->controlUpdate = row->update;
            } else if (object->def != nullptr) {
                object->controlUpdate = object->def->update;
                object->controlSecond = object->def->tick;
            }
            break;
        case 41:
            // Whole units to 16.16: 500 gives 32768000, and from 32768 up the result stays at
            // INT32_MAX.
            if (p != nullptr) p->engageRange = Saturate(int64_t{value} * 65536);
            break;
        case 42:
            if (p != nullptr) {
                p->closeRange = Saturate(int64_t{value} * 65536);
                p->sightRange = Saturate(int64_t{second} * 65536);
            }
            break;
        default: break;
    }
}
