// One mission-file object record turned into a DCB.
#include <cstdio>
#include <cstring>

#include "combat/combat.h"
#include "runtime/text.h"
#include "world/bms.h"
#include "world/bms_stream.h"
#include "world/dcb.h"
#include "world/person_ext.h"
#include "world/world_local.h"

namespace {

// Record offsets.
constexpr int kItemId = 0, kNameNumber = 4, kObjectId = 8, kFlags = 12, kPos = 16, kRadius = 28;
constexpr int kAccuracy = 32, kChanceA = 36, kChanceB = 40, kCloseRange = 44, kSightRange = 48;
constexpr int kYaw = 52, kPitch = 54, kAngleB = 56, kTimes = 58, kAlert = 66, kTeam = 67;
constexpr int kMaxPlayers = 68, kMinPlayers = 69, kValueA = 70, kValueB = 71, kGroup = 72;
constexpr int kGoal = 73, kGoalIndex = 74, kAngleA = 75, kTag = 76, kReaction = 84, kWaypointGroup = 88;
// These fields are packed with no regard for alignment: the label fills 109..116, the marker name
// starts at 117 and the event number sits at 149. Read them by byte offset, not through a struct.
constexpr int kMarkerWord = 97, kLabel = 109, kMarkerName = 117, kEvent = 149, kEvent2 = 150;
constexpr int kEngageRange = 156;

constexpr int32_t kStepsPerSecond = 62;
constexpr uint32_t kFlagLookUp = 0x20000;

// Record flags that pass to aiFlags, and where each goes.
constexpr struct {
    // The bits do not keep their places: record 0x4 becomes 0x8 and 0x8 becomes 0x4. Record bits
    // 0x10 to 0x80 are absent because record_Allowed uses them as filters, and 0x20000 is handled
    // apart as kFlagLookUp.
    uint32_t from, to;
} kAiFlagMap[] = {
    {0x1, 0x1},         {0x2, 0x2},         {0x4, 0x8},           {0x8, 0x4},           {0x100, 0x10},
    {0x200, 0x20},      {0x400, 0x100},     {0x800, 0x200},       {0x1000, 0x400},      {0x2000, 0x800},
    {0x4000, 0x40000},  {0x8000, 0x8000},   {0x10000, 0x10000},   {0x40000, 0x80000},   {0x80000, 0x100000},
    {0x100000, 0x200000},
};

// Clamps instead of wrapping, so an extreme value from the file keeps its sign and stays extreme.
int32_t sat32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A percentage as a 16.16 fraction, a count of seconds in steps, whole
// units in 16.16; each in 64 bits and saturated.
int32_t percent_ToFix(int32_t p) { return sat32(int64_t{p} * 65536 / 100); }
int32_t seconds_ToSteps(int64_t s) { return sat32(s * kStepsPerSecond); }
// Whole units up to 32767 fit; 40000 would need more than 31 bits and becomes INT32_MAX.
int32_t units_ToFix(int32_t u) { return sat32(int64_t{u} * 65536); }

bool rules_FourTeams(const BmsGameRules& r) { return r.multiplayer != 0 && r.teamCount == 4; }

// The record's flag filters and the four-team rule.
bool record_Allowed(const uint8_t* rec, const ItemDef* def) {
    const BmsGameRules& r = mission_Rules;
    const uint32_t flags = bms_U32(rec + kFlags);
    const bool mp = r.multiplayer != 0;
    // With 0x10 and 0x20 both set, a minimum of 8 and a maximum of 16, a game for 12 players keeps
    // the record and one for 20 drops it. In single player 0x10 refuses the record, while 0x20 has
    // no effect.
    if ((flags & 0x10) && (!mp || r.maxPlayers < static_cast<int8_t>(rec[kMinPlayers]))) return false;
    if ((flags & 0x20) && mp && r.maxPlayers > static_cast<int8_t>(rec[kMaxPlayers])) return false;
    if ((flags & 0x40) && mp) return false;
    if ((flags & 0x80) && !mp) return false;
    // A four-team item is decided here alone; the record's own team is not looked at.
    if (def->attributes & ITEMDEF_4TEAM) {
        const bool type = r.gameType == 1 || r.gameType == 3 || r.gameType == 8;
        return rules_FourTeams(r) && type;
    }
    const uint8_t team = rec[kTeam];
    // Objects of teams 3 and 4 exist only in a four-team game. A team byte above 4 passes this
    // test and is stored as team 0 later.
    return rules_FourTeams(r) || (team != 3 && team != 4);
}

// The text of "<prefix>%03i" in the section, at most size - 1 characters.
void name_FromTable(char* out, size_t size, const TextTable* table, const char* section, const char* prefix,
                    uint32_t number) {
    char key[32];
    // Numbers are padded to three digits, so STRNAME with 7 looks up STRNAME007, while 1234 keeps
    // all four digits.
    std::snprintf(key, sizeof key, "%s%03u", prefix, number);
    const char* text = text_EntryText(table, text_Lookup(table, section, key));
    // The text goes through "%s" so that a percent sign in it is not taken as a format. With no
    // entry, out is left as it was.
    if (text != nullptr) std::snprintf(out, size, "%s", text);
}

void person_FillFromRecord(DCB* d, PersonExt* p, const uint8_t* rec) {
    const uint32_t flags = bms_U32(rec + kFlags);
    for (const auto& m : kAiFlagMap)
        if (flags & m.from) p->aiFlags |= m.to;
    const int32_t accuracy = bms_I32(rec + kAccuracy);
    // An accuracy of 80 gives a loss of 20 and an inverse of 6553600 / 80 = 81920, which is 1.25
    // in 16.16. Above 100 the loss stays 0 and the inverse falls below 1. Zero or less takes the
    // other branch, which also avoids dividing by 0.
    if (accuracy > 0) {
        p->accuracyLoss = accuracy < 100 ? 100 - accuracy : 0;
        p->accuracyInv = sat32(int64_t{6553600} / accuracy);
    } else {
        p->accuracyLoss = 100;
        p->accuracyInv = 0x10000;
    }
    p->chanceA = percent_ToFix(bms_I32(rec + kChanceA));
    // 0x4CCC is what percent_ToFix gives for 30, so only higher chances are lowered, by about 15
    // points: 50 percent goes from 32768 to 22938, near 35, while 30 stays as it is.
    if ((mission_World.header.flags & BMS_LOW_CHANCE) && p->chanceA > 0x4CCC) p->chanceA -= 0x2666;
    p->chanceB = percent_ToFix(bms_I32(rec + kChanceB));
    const int32_t sight = bms_I32(rec + kSightRange);
    const int32_t close = bms_I32(rec + kCloseRange);
    const int32_t engage = bms_I32(rec + kEngageRange);
    p->sightRange = units_ToFix(sight);
    // A close or engage range of 0 means not given, and the sight range stands in for it.
    p->closeRange = units_ToFix(close != 0 ? close : sight);
    p->engageRange = units_ToFix(engage != 0 ? engage : sight);
    // Here a full turn is 65536, so 90 degrees give 16384. angleA below uses 256 to a turn, so 90
    // degrees give 64 there.
    p->angleB = static_cast<int32_t>(int64_t{bms_I16(rec + kAngleB)} * 65536 / 360);
    for (int i = 0; i < 4; ++i) p->times[i] = seconds_ToSteps(bms_I16(rec + kTimes + 2 * i));
    p->runner = rec[kAlert];
    p->bmsValueA = static_cast<int8_t>(rec[kValueA]);
    p->bmsValueB = static_cast<int8_t>(rec[kValueB]);
    const int8_t goal = static_cast<int8_t>(rec[kGoal]);
    // A goal of 0 or less leaves the goal fields as they were and does not start a patrol.
    if (goal > 0) {
        p->goalMode = static_cast<uint32_t>(goal);
        p->patrolActive = 1;
        const int8_t index = static_cast<int8_t>(rec[kGoalIndex]);
        // Modes below kGoalFollowObject use the index as a waypoint number, so one outside 0..31
        // becomes 0. Other modes keep the index unchecked, and a negative one turns into a large
        // unsigned value.
        const bool waypoint = p->goalMode < kGoalFollowObject;
        p->goalIndex = waypoint && (index < 0 || index >= kWaypointsPerGroup) ? 0 : static_cast<uint32_t>(index);
    }
    p->angleA = static_cast<int32_t>(static_cast<int8_t>(rec[kAngleA])) * 256 / 360;
    p->reactionTime = seconds_ToSteps(bms_I32(rec + kReaction));
    std::memcpy(p->label, rec + kLabel, 8);
    if (flags & kFlagLookUp) {
        d->kind.person.lookPitch = 0x14000000;
        d->animRequest = 0x10000;
    }
}

void doors_Create(DCB* d, const ItemDef* def) {
    int32_t count = static_cast<int32_t>(def->kindWord & 0xFF);
    if (count > kDoorMaxPerObject) count = kDoorMaxPerObject;
    // -1 marks no door, because 0 is a valid door index.
    d->kind.building.firstDoor = -1;
    for (int32_t n = 1; n <= count; ++n) {
        const int32_t id = item_NewObjectId();
        // When no usable door record is left, the building keeps the doors made so far.
        if (id < 0 || id >= kDoorRecords) break;
        if (n == 1) d->kind.building.firstDoor = id;
        door_Records[id] = DoorRecord{0, 0, def->openRate, def->maxAngle, d, static_cast<uint32_t>(n)};
        // Keeps door_RecordsUsed one past the highest index in use.
        if (id >= door_RecordsUsed) door_RecordsUsed = id + 1;
    }
}

}  // namespace

// Compass headings run clockwise from north, yaw the other way from east: 0 gives 90 degrees, or
// 16384 of 65536 parts of a turn, 90 gives 0 and 180 gives -16384. The unsigned cast comes before
// the shift so that negative turns wrap in a defined way.
BinAngle bms_CompassToYaw(int32_t degrees) {
    const int64_t turn = (int64_t{90} - degrees) * 65536 / 360;
    return static_cast<BinAngle>(static_cast<uint64_t>(turn) << 16);
}

BinAngle bms_DegreesToAngle(int32_t degrees) {
    const int64_t turn = int64_t{degrees} * 65536 / 360;
    return static_cast<BinAngle>(static_cast<uint64_t>(turn) << 16);
}

int32_t dcb_CreateFromRecord(DCB* d, const uint8_t* rec, const TextTable* table) {
    int32_t personFrom = 0;
    // The search for a free extension starts from 0 on each call, whereas the full load carries
    // its position from record to record.
    return record_Create(d, rec, table, &personFrom);
}

int32_t record_Create(DCB* d, const uint8_t* rec, const TextTable* table, int32_t* personFrom) {
    if (d == nullptr || rec == nullptr) return 0;
    // Taken or refused, the object is cleared once, before anything is
    // written into it.
    uint32_t itemId = bms_U32(rec + kItemId);
    // Remembered now because itemId is replaced on the next line, and the later tests need to know
    // what the record asked for.
    const bool soldier = itemId == kItemPlayerSoldier;
    if (soldier) itemId = static_cast<uint32_t>(mission_Rules.localPlayer + 4999);
    int32_t defIndex = item_IndexOfId(itemId);
    ItemDef* def = item_GetDef(defIndex);
    // An unknown item takes definition 0, so def is never null from here on.
    if (def == nullptr) def = &itemdef_Table[defIndex = 0];
    dcb_ClearRecord(d);
    // Tested after the clear, so a refused soldier leaves an empty object and not old contents.
    if (soldier && (mission_Rules.multiplayer || (mission_Rules.options & 0x20))) return 0;
    if (!record_Allowed(rec, def)) return 0;
    // The single player's own soldier is the human player's person: the
    // local player's set-up looks for it by this flag.
    if (soldier) {
        d->playerSlot = mission_Rules.localPlayer;
        d->flags |= DCB_PLAYER;
    }
    d->pos = {bms_I32(rec + kPos), bms_I32(rec + kPos + 4), bms_I32(rec + kPos + 8)};
    d->yaw = bms_CompassToYaw(bms_I16(rec + kYaw));
    d->pitch = bms_DegreesToAngle(bms_I16(rec + kPitch));
    const uint8_t team = rec[kTeam];
    d->team = static_cast<int8_t>(team <= 4 ? team : 0);
    const int8_t group = static_cast<int8_t>(rec[kGroup]);
    // Group numbers index the 64 mission groups, so anything outside 0..63 becomes group 0.
    d->group = group >= 0 && group < kMissionGroups ? group : 0;
    d->objectId = bms_U32(rec + kObjectId);
    d->eventId = rec[kEvent];
    d->bmsTag = static_cast<int8_t>(rec[kTag]);
    d->defIndex = static_cast<uint32_t>(defIndex);
    d->def = def;
    d->eventId2 = rec[kEvent2];
    d->classThink = def->message;
    d->controlUpdate = def->update;
    d->controlSecond = def->tick;
    // Event 37 sets bit 5 of word 1. event_FreeNumber reads this map, so numbers used in the file
    // are not handed out again.
    if (d->eventId != 0) mission_World.eventMap[d->eventId >> 5] |= 1u << (d->eventId & 31);
    MissionWorld& w = mission_World;
    // Spreads the first think over 60 steps: successive objects get 0, 11, 22, 33, 44, 55, 6 and
    // so on. As 11 and 60 share no factor, 60 objects in a row take 60 different values. The
    // unsigned arithmetic lets the counter wrap.
    d->thinkCountdown = static_cast<int32_t>(static_cast<uint32_t>(w.loadCounter) % 60u);
    w.loadCounter = static_cast<int32_t>(static_cast<uint32_t>(w.loadCounter) + 11u);
    const uint32_t nameNumber = bms_U32(rec + kNameNumber);
    // The full load passes no table, so names stay empty there.
    if (nameNumber != 0 && table != nullptr) name_FromTable(d->name, sizeof d->name, table, "PeopleNames", "STRNAME", nameNumber);
    if (def->attributes & ITEMDEF_AIDATA) {
        PersonExt* p = personext_AttachFrom(d, personFrom);
        // Without a free extension the object is still taken, only without its person data.
        if (p != nullptr) person_FillFromRecord(d, p, rec);
    }
    if (itemId == kItemWaypoint || itemId == kItemWaypoint2) {
        const int32_t radius = bms_I32(rec + kRadius);
        // A radius of 0 means not given and becomes one unit.
        d->radius = radius != 0 ? units_ToFix(radius) : 0x10000;
        d->animState = bms_I32(rec + kWaypointGroup);
        if (itemId == kItemWaypoint) {
            d->timer = seconds_ToSteps(bms_I16(rec + kTimes));
            d->markerWord = bms_U32(rec + kMarkerWord);
            if (table != nullptr)
                name_FromTable(d->name, sizeof d->name, table, "WPNames", "STRWPNAME", bms_U32(rec + kWaypointGroup));
        }
    } else if (itemId == kItemNamedMarker) {
        // Copies 31 bytes and sets the last one itself, so a name that fills the field still ends.
        std::memcpy(d->kind.marker.name, rec + kMarkerName, 31);
        d->kind.marker.name[31] = '\0';
        d->animRequest = static_cast<int8_t>(rec[kGoalIndex]);
    }
    if ((def->kind == ITEMDEF_KIND_BUILDING || def->kind == ITEMDEF_KIND_STRUCTURE) && (def->attributes & ITEMDEF_DOOR))
        doors_Create(d, def);
    return 1;
}
