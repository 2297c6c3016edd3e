// Mission groups: counting members, the setters of state, speed, team and
// membership, and the conditions the mission's events and script test.
#include <cstdio>

#include "ai/ai.h"
#include "combat/combat.h"
#include "runtime/errlog.h"
#include "world/bms.h"
#include "world/dcb_manage.h"
#include "world/group.h"
#include "world/group_local.h"
#include "world/person_ext.h"

namespace {

// Keeps the per-group records in mission_World.groups and answers yes-or-no questions about groups
// and objects. A record belongs to a group through its own group number, so the stored counts are
// derived: CountInto rebuilds one count field from scratch over decorations, people and items, and
// a change of group number has to be followed by a recount. The counts of group 0 are forced back
// to zero because 0 stands for no group. Group numbers from callers are checked by group_Valid,
// and ids go through group_FindFirst, which stops at the first match.
void CountInto(int32_t GroupRecord::*field, bool liveOnly) {
    for (GroupRecord& g : mission_World.groups) g.*field = 0;
    DCB* const arrays[3] = {dcb_Decorations, dcb_People, dcb_Items};
    const int32_t counts[3] = {dcb_DecorationCount, dcb_PeopleCount, dcb_ItemCount};
    for (int32_t a = 0; a < 3; ++a) {
        for (int32_t i = 0; i < counts[a]; ++i) {
            const DCB& d = arrays[a][i];
            if (d.group < 0 || d.group >= kMissionGroups) continue;
            if (liveOnly && (d.defIndex == 0 || (d.flags & DCB_DEAD) || d.hitPoints <= 0)) continue;
            ++(mission_World.groups[d.group].*field);
        }
    }
    mission_World.groups[0].*field = 0;
}

// The states are 0 normal, 1 cautious and 2 alert, as the three setters below pass them. The
// group's record alone changes; the runner values of its members stay as they are.
void SetState(int32_t n, uint32_t state, const char* caller) {
    if (group_Valid(n, caller)) mission_World.groups[n].state = state;
}

// The limits are inclusive, so a record exactly on minX or maxX is inside. Its position is tested,
// not its radius.
bool InZone(const DCB& d, const Zone& z, bool useZ) {
    if (d.pos.x < z.minX || d.pos.x > z.maxX || d.pos.y < z.minY || d.pos.y > z.maxY) return false;
    return !useZ || (d.pos.z >= z.minZ && d.pos.z <= z.maxZ);
}

const Zone* ZoneOf(const ZoneCondition* c, const char* caller) {
    if (c == nullptr) return nullptr;
    // The loaded count is not relied on alone: the index must also stay below kZoneMax.
    if (c->zone < 0 || c->zone >= mission_World.zoneCount || c->zone >= kZoneMax) {
        char text[96];
        std::snprintf(text, sizeof text, "%s: zone %d outside the %d loaded", caller, c->zone,
                      mission_World.zoneCount);
        errlog_Write(text);
        return nullptr;
    }
    return &mission_World.zones[c->zone];
}

bool CarriesGroup(const DCB* person, int32_t n) {
    const DCB* carried = dcb_Carried(person);
    return carried != nullptr && carried->group == n;
}

}  // namespace

bool group_Valid(int32_t n, const char* caller) {
    if (n >= 1 && n < kMissionGroups) return true;
    // 0 is refused without a log line, being the ordinary value for no group; -1 or 64 is refused
    // and logged.
    if (n != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "%s: group %d outside 1..63", caller, n);
        errlog_Write(text);
    }
    return false;
}

DCB* group_FindFirst(uint32_t id, uint32_t arrays) {
    if (id == 0) return nullptr;
    struct Array {
        uint32_t bit;
        DCB* first;
        int32_t count;
    };
    // The order of this table decides which record wins when several share an id: a person hides
    // an item. A caller that needs both has to search the arrays one at a time, as
    // mission_ObjectInZone does.
    const Array order[4] = {{kFindPeople, dcb_People, dcb_PeopleCount},
                            {kFindItems, dcb_Items, dcb_ItemCount},
                            {kFindDecorations, dcb_Decorations, dcb_DecorationCount},
                            {kFindMarkers, dcb_Markers, dcb_MarkerCount}};
    for (const Array& a : order) {
        if (!(arrays & a.bit) || a.first == nullptr) continue;
        for (int32_t i = 0; i < a.count; ++i)
            if (a.first[i].defIndex != 0 && a.first[i].objectId == id) return &a.first[i];
    }
    return nullptr;
}

int32_t mission_KmhToSpeed(int32_t kmh) {
    // Example: 36 km/h gives 9216000, then 153600, then 39321600, then 655360, which is 10.0 in
    // 16.16. In 32 bits the second product would already overflow from 1967 km/h on.
    const int64_t v = ((((int64_t{kmh} * 256000) / 60) * 256) / 60);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

void mission_CountGroupMembers() {
    // Both fields are filled without the live test, so liveCount begins equal to initialCount; the
    // dead drop out at the first recount.
    CountInto(&GroupRecord::initialCount, false);
    CountInto(&GroupRecord::liveCount, false);
    for (GroupRecord& g : mission_World.groups) g.recounts = 0;
}

void mission_RecountGroupLive() {
    for (GroupRecord& g : mission_World.groups) ++g.recounts;
    CountInto(&GroupRecord::liveCount, true);
}

void mission_SetGroupNormal(int32_t n) { SetState(n, 0, "mission_SetGroupNormal"); }
void mission_SetGroupCautious(int32_t n) { SetState(n, 1, "mission_SetGroupCautious"); }
void mission_AlertGroup(int32_t n) { SetState(n, 2, "mission_AlertGroup"); }

void mission_SetGroupSpeed(int32_t n, int32_t kmh) {
    // Group 0 is accepted here, unlike in the state and team setters, so the speed in slot 0 can
    // be set.
    if (n == 0 || group_Valid(n, "mission_SetGroupSpeed")) mission_World.groups[n].speed = mission_KmhToSpeed(kmh);
}

void mission_MoveGroupMembers(int32_t a, int32_t b) {
    if (!group_Valid(a, "mission_MoveGroupMembers") || (b != 0 && !group_Valid(b, "mission_MoveGroupMembers")))
        return;
    // ai_MovePersonToTeam runs before the number changes, so the person still carries group a
    // during that call. Dead people and other objects just get the new number. The change does not
    // disturb the walk, which tests a slot once, before calling this on it.
    group_ForEachMember(a, kFindDecorations | kFindPeople | kFindItems, [a, b](DCB* d) {
        if (d->def != nullptr && d->def->kind == ITEMDEF_KIND_PERSON && !(d->flags & DCB_DEAD))
            ai_MovePersonToTeam(d, a, b);
        d->group = static_cast<int16_t>(b);
    });
    // The live counts follow from the group numbers, so this has to come after the whole walk.
    mission_RecountGroupLive();
}

void mission_SetGroupTeam(int32_t n, int32_t team) {
    if (!group_Valid(n, "mission_SetGroupTeam")) return;
    // Counts go by group number, so a change of team needs no recount.
    group_ForEachMember(n, kFindDecorations | kFindPeople | kFindItems,
                        [team](DCB* d) { d->team = static_cast<int8_t>(team); });
}

void mission_SetObjectGroup(uint32_t id, int32_t n) {
    // 0 is let through, which takes the object out of its group.
    if (n != 0 && !group_Valid(n, "mission_SetObjectGroup")) return;
    DCB* d = group_FindFirst(id, kFindPeople | kFindItems | kFindDecorations);
    if (d == nullptr) return;
    d->group = static_cast<int16_t>(n);
    mission_RecountGroupLive();
}

void mission_SetObjectTeam(uint32_t id, int32_t team) {
    if (DCB* d = group_FindFirst(id, kFindPeople | kFindItems | kFindDecorations))
        d->team = static_cast<int8_t>(team);
}

void mission_SetObjectSpeed(uint32_t id, int32_t kmh) {
    // People are not searched, so an id that belongs to a person alone has no effect.
    if (DCB* d = group_FindFirst(id, kFindItems | kFindDecorations)) d->speed = mission_KmhToSpeed(kmh);
}

int32_t mission_IsObjectAlive(uint32_t id) {
    const DCB* d = group_FindFirst(id, kFindPeople | kFindItems | kFindDecorations);
    // The dead flag decides, not the hit points; the live count is stricter and also drops records
    // at 0 hit points or below.
    return d != nullptr && !(d->flags & DCB_DEAD);
}

int32_t mission_ObjectHasHitPoints(uint32_t id, int32_t n) {
    const DCB* d = group_FindFirst(id, kFindPeople | kFindItems);
    return d != nullptr && d->hitPoints >= n;
}

int32_t mission_ObjectDamagedBy(uint32_t id, int32_t n) {
    const DCB* d = group_FindFirst(id, kFindPeople | kFindItems);
    // True once at least n points are gone: with 100 in the definition and n 30, from 70 downward.
    // The subtraction is done in 64 bits so that an extreme n cannot overflow.
    return d != nullptr && d->def != nullptr && int64_t{d->hitPoints} <= int64_t{d->def->hitPoints} - n;
}

int32_t mission_ObjectUndamaged(uint32_t id) {
    const DCB* d = group_FindFirst(id, kFindPeople | kFindItems);
    return d != nullptr && d->def != nullptr && d->hitPoints >= d->def->hitPoints;
}

int32_t mission_ObjectAlertIs(uint32_t id, int32_t state) {
    const DCB* d = group_FindFirst(id, kFindPeople | kFindItems);
    // This reads the object's own runner, which SetRunner sets to 2, 0 or 1 for action codes 5, 6
    // and 22, and not the state of its group.
    return d != nullptr && d->person != nullptr && d->person->runner == state;
}

int32_t mission_PersonCarriesGroup(uint32_t id, int32_t n) {
    if (!group_Valid(n, "mission_PersonCarriesGroup")) return 0;
    return CarriesGroup(group_FindFirst(id, kFindPeople), n);
}

int32_t mission_GroupCarriesGroup(int32_t a, int32_t b) {
    if (!group_Valid(a, "mission_GroupCarriesGroup") || !group_Valid(b, "mission_GroupCarriesGroup")) return 0;
    int32_t found = 0;
    // The walk has no early exit, so the results are joined with OR; one carrier is enough.
    group_ForEachMember(a, kFindPeople, [&found, b](DCB* d) { found |= CarriesGroup(d, b); });
    return found;
}

int32_t mission_GroupInZone(const ZoneCondition* condition) {
    const Zone* z = ZoneOf(condition, "mission_GroupInZone");
    if (z == nullptr || !group_Valid(condition->target, "mission_GroupInZone")) return 0;
    const bool useZ = (condition->flags & kZoneConditionUseZ) != 0;
    int32_t found = 0;
    // One member inside is enough, and a dead member whose record is still in use counts too.
    group_ForEachMember(condition->target, kFindPeople | kFindItems,
                        [&found, z, useZ](DCB* d) { found |= InZone(*d, *z, useZ); });
    return found;
}

int32_t mission_ObjectInZone(const ZoneCondition* condition) {
    const Zone* z = ZoneOf(condition, "mission_ObjectInZone");
    if (z == nullptr || condition->target == 0) return 0;
    const bool useZ = (condition->flags & kZoneConditionUseZ) != 0;
    const uint32_t id = static_cast<uint32_t>(condition->target);
    // The two arrays are searched separately because a combined search would return the person and
    // hide an item with the same id. Either one inside the zone gives 1.
    const DCB* person = group_FindFirst(id, kFindPeople);
    const DCB* item = group_FindFirst(id, kFindItems);
    return (person != nullptr && InZone(*person, *z, useZ)) || (item != nullptr && InZone(*item, *z, useZ));
}
