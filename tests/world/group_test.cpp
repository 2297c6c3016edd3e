// Mission groups and object commands: the speed conversion, counting, the
// setters, the commands, the three dispatchers with every action code, and
// the conditions.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "fakes/ai_fake.h"
#include "fakes/combat_fake.h"
#include "fakes/fake_log.h"
#include "runtime/errlog.h"
#include "session/session.h"
#include "world/bms.h"
#include "world/dcb_manage.h"
#include "world/group.h"
#include "world/world_local.h"
#include "fake_calls.h"
#include "world_fake_fixture.h"

namespace {

constexpr int32_t kUnit = 0x10000;
constexpr int32_t kItem0 = kDcbPeople;
constexpr int32_t kDeco0 = kDcbPeople + kDcbItems;
constexpr int32_t kMarker0 = kDeco0 + kDcbDecorations;

// Installed as an object's classThink, this writes the receiver's slot, the message code and the
// argument to the call log, so a test can check both which objects got a message and in what
// order.
void RecordThink(DCB* d, int32_t code, int32_t argument) {
    fake_Record("think %i %i %i", dcb_GetIndex(d), code, argument);
}

// Shared set-up for the mission tests: it runs as host with the error log switched on, and its
// helpers keep the pool counts in step with the slots they fill.
class Groups : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        mp_IsHost = 1;
        errlog_Enable(1);
        brain = reinterpret_cast<AIBrain*>(&brainStorage);
    }
    // Places an object and raises the count of the pool that the slot belongs to, because a loop
    // bounded by that count would otherwise stop short of it. Slot kDeco0 + 2, for example, makes
    // dcb_DecorationCount 3, which leaves two empty slots below it. A count is not lowered here.
    // The 10 hit points make the object alive for the recounts.
    DCB* At(int32_t slot, int32_t def, uint32_t id, int16_t group) {
        DCB* d = Place(slot, &itemdef_Table[def], id);
        d->group = group;
        d->hitPoints = 10;
        if (slot < kItem0 && dcb_PeopleCount <= slot) dcb_PeopleCount = slot + 1;
        if (slot >= kItem0 && slot < kDeco0 && dcb_ItemCount <= slot - kItem0) dcb_ItemCount = slot - kItem0 + 1;
        if (slot >= kDeco0 && slot < kMarker0 && dcb_DecorationCount <= slot - kDeco0)
            dcb_DecorationCount = slot - kDeco0 + 1;
        if (slot >= kMarker0 && dcb_MarkerCount <= slot - kMarker0) dcb_MarkerCount = slot - kMarker0 + 1;
        return d;
    }
    // A person with an extension record attached. The action codes write most of their results
    // there, so a soldier placed with At alone would show no effect.
    DCB* Soldier(int32_t slot, uint32_t id, int16_t group) {
        DCB* d = At(slot, kDefSoldier, id, group);
        EXPECT_NE(dcb_AttachPersonExt(d), nullptr);
        return d;
    }
    // Reads the whole log back as one string. A file that cannot be opened gives an empty string,
    // so a search for a message then fails in the test itself.
    static std::string ErrorLog() {
        std::ifstream f("_errlog.txt");
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Word 1 holds the target kind, 2 the code, 3 the target number, 4 the value, 5 the second
    // value and 6 the time. Box actions use words 3 and 5 to 7 as bounds, so they are built by
    // hand instead.
    static MissionAction Action(int32_t kind, int32_t code, int32_t target, int32_t value = 0, int32_t second = 0,
                                int32_t time = 0) {
        return MissionAction{{0, kind, code, target, value, second, time, 0}};
    }
    // Eight plain bytes stand for a brain. The pointer is good for being passed on and compared
    // with null, but nothing may read AIBrain fields through it.
    uint64_t brainStorage = 0;
    AIBrain* brain = nullptr;
};

// Speeds are 16.16 fixed point: 36 km/h is 10 units a second, 10 x 65536 = 655360. Plain division
// would make 1 km/h 18204, but 18201 is expected, so a shorter formula with one truncation at the
// end would not pass.
TEST(GroupSpeed, KmhBecomeUnitsPerSecondTruncatedAndSaturated) {
    // 117964 is the last value that fits. 117965 x 18204.4 is about 2147487289, above INT32_MAX,
    // so it must saturate and not wrap; the negative side mirrors this.
    const struct {
        int32_t kmh, speed;
    } cases[] = {{0, 0},          {1, 18201},          {36, 655360},        {100, 1820441},
                 {-1, -18201},    {10000, 182044441},  {117964, 2147469081}, {117965, INT32_MAX},
                 {-117965, INT32_MIN}, {1967, 35808140}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}};
    for (const auto& c : cases) EXPECT_EQ(mission_KmhToSpeed(c.kmh), c.speed) << c.kmh;
}

// Members are counted across pools: group 3 gets two soldiers and a crate, group 5 a building. The
// second crate carries group 0, which means no group, so that entry must stay at 0 although an
// object bears the number.
TEST_F(Groups, CountsAndRecountsByGroupWithGroupZeroAlwaysEmpty) {
    At(0, kDefSoldier, 1, 3);
    DCB* dead = At(1, kDefSoldier, 2, 3);
    At(kItem0, kDefCrate, 3, 3);
    DCB* hurt = At(kDeco0 + 2, kDefBuilding, 4, 5);
    At(kItem0 + 1, kDefCrate, 5, 0);
    // A stale value, to show that the full count resets the recount counter to 0.
    mission_World.groups[3].recounts = 9;
    mission_CountGroupMembers();
    EXPECT_EQ(mission_World.groups[3].initialCount, 3);
    EXPECT_EQ(mission_World.groups[3].liveCount, 3);
    EXPECT_EQ(mission_World.groups[5].initialCount, 1);
    EXPECT_EQ(mission_World.groups[0].initialCount, 0);
    EXPECT_EQ(mission_World.groups[3].recounts, 0);

    // The flag alone makes this soldier dead while his 10 hit points remain; the building next to
    // it is the opposite case, with no hit points and no flag. The recount must leave out both.
    dead->flags |= DCB_DEAD;
    hurt->hitPoints = 0;
    mission_DestroyGroup(3);  // a kill waits for the next recount
    EXPECT_EQ(mission_World.groups[3].liveCount, 3);
    mission_RecountGroupLive();
    EXPECT_EQ(mission_World.groups[3].liveCount, 0);
    EXPECT_EQ(mission_World.groups[5].liveCount, 0);
    EXPECT_EQ(mission_World.groups[3].initialCount, 3);
    // A recount changes the live count and adds one to this counter, while the initial count keeps
    // the strength at the start, still 3 here.
    EXPECT_EQ(mission_World.groups[3].recounts, 1);
    EXPECT_EQ(mission_World.groups[0].liveCount, 0);
}

// The valid numbers are 1 to 63, so 64 is the first one past the table. Each of the six calls must
// return without touching a group, and the carrying test must answer 0.
TEST_F(Groups, GroupNumbersOutsideTheTableDoNothingAndLogOnce) {
    const int32_t bad[] = {-1, 64, 200};
    for (int32_t n : bad) {
        mission_AlertGroup(n);
        mission_SetGroupSpeed(n, 10);
        mission_DestroyGroup(n);
        mission_SendGroupToWaypoints(n, 1, 0);
        const MissionAction a = Action(kActionTargetGroup, 5, n);
        mission_ApplyGroupAction(&a);
        EXPECT_EQ(mission_GroupCarriesGroup(n, 3), 0);
    }
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("mission_AlertGroup: group -1 outside 1..63"), std::string::npos) << log;
    EXPECT_NE(log.find("mission_ApplyGroupAction: group 200 outside 1..63"), std::string::npos) << log;
    int32_t lines = 0;
    for (char c : log) lines += c == '\n';
    // Three bad numbers times six calls, one line for each call.
    EXPECT_EQ(lines, 18);
    // Group 0 is no group: nothing and no line; its speed may be set.
    mission_AlertGroup(0);
    // The speed setter accepts entry 0, unlike the alert, which leaves its state at 0. Neither
    // call may add to the log, so the text is compared with the copy read before.
    mission_SetGroupSpeed(0, 36);
    EXPECT_EQ(mission_World.groups[0].speed, 655360);
    EXPECT_EQ(mission_World.groups[0].state, 0u);
    EXPECT_EQ(ErrorLog(), log);
}

// The state values are 0 for normal, 1 for cautious and 2 for alert. The second half checks that
// moving members keeps the live counts right without a recount by the caller.
TEST_F(Groups, SettersOfStateSpeedTeamAndMembership) {
    DCB* a = At(0, kDefSoldier, 11, 4);
    DCB* b = At(kItem0, kDefCrate, 12, 4);
    DCB* c = At(kDeco0, kDefBuilding, 13, 6);
    mission_SetGroupCautious(4);
    EXPECT_EQ(mission_World.groups[4].state, 1u);
    mission_AlertGroup(4);
    EXPECT_EQ(mission_World.groups[4].state, 2u);
    mission_SetGroupNormal(4);
    EXPECT_EQ(mission_World.groups[4].state, 0u);
    mission_SetGroupSpeed(4, 100);
    EXPECT_EQ(mission_World.groups[4].speed, 1820441);
    mission_SetGroupTeam(4, 2);
    EXPECT_EQ(a->team, 2);
    EXPECT_EQ(b->team, 2);
    EXPECT_EQ(c->team, 0);

    fake_ResetLog();
    mission_MoveGroupMembers(4, 6);
    // Both members move, but the AI is told only of the person: slot 0, from group 4 to group 6.
    // The crate changes its group number without a call.
    EXPECT_EQ(fake_Calls(), std::vector<std::string>{"ai_MovePersonToTeam(0,4,6)"});
    EXPECT_EQ(a->group, 6);
    EXPECT_EQ(b->group, 6);
    // Two arrivals and the building already there make three. The counts were not filled before in
    // this test, so the move itself must have recounted.
    EXPECT_EQ(mission_World.groups[6].liveCount, 3);
    EXPECT_EQ(mission_World.groups[4].liveCount, 0);

    // Object functions take the id given at placement, not the slot: 12 is the crate and 13 the
    // building.
    mission_SetObjectGroup(12, 7);
    EXPECT_EQ(b->group, 7);
    EXPECT_EQ(mission_World.groups[7].liveCount, 1);
    mission_SetObjectTeam(13, 3);
    EXPECT_EQ(c->team, 3);
    mission_SetObjectSpeed(11, 36);  // people are not given speeds
    EXPECT_EQ(a->speed, 0);
    mission_SetObjectSpeed(13, 36);
    EXPECT_EQ(c->speed, 655360);
}

// A group kill sends message 1 to each member's classThink and sets the hit points to 0. The owner
// and tag of the last hit are filled in beforehand because a mission kill must not be credited to
// whoever fired last.
TEST_F(Groups, KillsGoThroughTheClassThinkWithTheKillCreditCleared) {
    DCB* a = At(0, kDefSoldier, 1, 3);
    DCB* b = At(kDeco0, kDefBuilding, 2, 3);
    a->classThink = b->classThink = RecordThink;
    combat_Fake.hit.owner = a;
    combat_Fake.hit.tag = 5;
    fake_ResetLog();
    mission_DestroyGroup(3);
    // Slot 1456 is the first decoration slot. It comes before the soldier in slot 0, so this line
    // also fixes the order in which the pools are visited.
    EXPECT_EQ(fake_Calls(), (std::vector<std::string>{"think 1456 1 0", "think 0 1 0"}));
    EXPECT_EQ(a->hitPoints, 0);
    EXPECT_EQ(combat_Fake.hit.owner, nullptr);
    EXPECT_EQ(combat_Fake.hit.tag, 0);
    b->hitPoints = 4;
    fake_ResetLog();
    mission_KillObject(2);
    // Id 0 names no object, so only the call for id 2 leaves an entry.
    mission_KillObject(0);
    EXPECT_EQ(fake_Calls(), std::vector<std::string>{"think 1456 1 0"});
    EXPECT_EQ(b->hitPoints, 0);
}

// Off the host both removals must do nothing, not even a call. The same two calls on the host then
// remove the soldier and the marker of group 3 and the crate with id 3.
TEST_F(Groups, RemovalsOnTheHostOnly) {
    At(0, kDefSoldier, 1, 3);
    At(kMarker0, kDefMarker, 2, 3);
    At(kItem0, kDefCrate, 3, 4);
    mp_IsHost = 0;
    fake_ResetLog();
    mission_RemoveGroupObjects(3);
    mission_RemoveObject(3);
    EXPECT_EQ(fake_Log.count, 0);
    mp_IsHost = 1;
    mission_RemoveGroupObjects(3);
    mission_RemoveObject(3);
    int32_t removals = 0;
    // Counts just the removal entries, so other calls made while freeing a slot do not upset the
    // total of three.
    for (const std::string& call : fake_Calls()) removals += call == "server_RemoveObject";
    EXPECT_EQ(removals, 3);
    // A definition index of 0 marks a slot as free again.
    EXPECT_EQ(dcb_People[0].defIndex, 0u);
    EXPECT_EQ(dcb_Markers[0].defIndex, 0u);
    EXPECT_EQ(dcb_Items[0].defIndex, 0u);
}

// A marker's number is its animRequest value, not its id or slot. The two markers have ids 90 and
// 91 and numbers 1 and 2, so a lookup by the wrong field would miss.
TEST_F(Groups, MovesToTheMarkerOfTheNumber) {
    DCB* other = At(kMarker0, kDefMarker, 90, 0);
    other->animRequest = 1;
    DCB* marker = At(kMarker0 + 1, kDefMarker, 91, 0);
    marker->animRequest = 2;
    marker->pos = {kUnit, 2 * kUnit, 3 * kUnit};
    marker->yaw = 0x40000000;
    marker->flags = DCB_FROM_MARKER;
    DCB* soldier = At(0, kDefSoldier, 1, 3);
    DCB* box = At(kDeco0, kDefBuilding, 2, 3);
    box->flags = DCB_STATIC;
    mission_MoveGroupToMarker(3, 7);  // no such marker
    EXPECT_EQ(soldier->pos.x, 0);
    mission_MoveGroupToMarker(3, 2);
    EXPECT_EQ(soldier->pos.z, 3 * kUnit);
    EXPECT_EQ(soldier->yaw, 0x40000000u);
    // The soldier takes over the marker's flag along with position and yaw. The static building
    // takes the position, but not the flag.
    EXPECT_TRUE(soldier->flags & DCB_FROM_MARKER);
    EXPECT_EQ(box->pos.y, 2 * kUnit);
    EXPECT_FALSE(box->flags & DCB_FROM_MARKER);
    // The building's matrix has to be rebuilt after the move. Element [2][3] is the z translation,
    // so it must equal the new height.
    EXPECT_EQ(box->matrix.m[2][3], 3 * kUnit);
    // Marker 1 stands at the origin without the flag, so this move must also clear the flag the
    // soldier got from marker 2.
    mission_MoveObjectToMarker(1, 1);
    EXPECT_EQ(soldier->pos.x, 0);
    EXPECT_FALSE(soldier->flags & DCB_FROM_MARKER);
}

// With six waypoints in group 5, starts 1 and 6 are used as given, while 7 and -1 fall back to the
// nearest waypoint. Starts 33 and -2, waypoint group 128 and soldiers of group 2 are refused
// outright.
TEST_F(Groups, WaypointPatrolsByGroupAndStart) {
    mission_World.waypointGroups[5].count = 6;
    const struct {
        int32_t group, waypointGroup, start;
        int32_t sent;       // the soldier took the patrol
        uint32_t goalIndex;  // 4 the nearest waypoint
    } cases[] = {
        {2, 5, 1, 0, 0}, {3, 5, 1, 1, 1},   {3, 5, 6, 1, 6},  {3, 5, 7, 1, 4}, {3, 5, -1, 1, 4},
        {3, 5, 33, 0, 0}, {3, 5, -2, 0, 0}, {3, 128, 1, 0, 0}, {3, 127, 0, 1, 0},
    };
    for (const auto& c : cases) {
        dcb_ClearRecords(dcb_People, kDcbTotal);
        personext_ResetAll();
        DCB* soldier = Soldier(0, 1, static_cast<int16_t>(c.group));
        soldier->brain = brain;
        // State that a patrol order must undo: the two plain flag bits, the mounted gun and the
        // weapon index. DCB_PLAYER is there to show that unrelated flags survive.
        soldier->flags = 0x4000 | 0x8000000 | DCB_PLAYER;
        DCB gun{};
        soldier->vehicle = &gun;
        soldier->weaponIndex = 3;
        fake_ResetLog();
        mission_SendGroupToWaypoints(c.group, c.waypointGroup, c.start);
        SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(c.waypointGroup) + " " + std::to_string(c.start));
        EXPECT_EQ(soldier->person->patrolActive, static_cast<uint32_t>(c.sent));
        if (!c.sent) continue;
        EXPECT_EQ(soldier->person->goalMode, static_cast<uint32_t>(c.waypointGroup));
        EXPECT_EQ(soldier->person->goalIndex, c.goalIndex);
        EXPECT_EQ(soldier->flags, DCB_PLAYER);
        EXPECT_EQ(soldier->vehicle, nullptr);
        EXPECT_EQ(soldier->weaponIndex, 0);
        // The order of the calls matters: the soldier leaves his node first and the brain gets the
        // patrol last, when his record has been cleaned up.
        EXPECT_EQ(fake_Calls().front(), "ainode_LeaveNode(0)");
        EXPECT_EQ(fake_Calls().back(), "brain_SetPatrol(1," + std::to_string(c.waypointGroup) + "," +
                                      std::to_string(c.goalIndex) + ")");
    }
    // An item with an extension gets the words only.
    dcb_ClearRecords(dcb_People, kDcbTotal);
    personext_ResetAll();
    DCB* light = At(kItem0, kDefCrate, 8, 3);
    ASSERT_NE(dcb_AttachPersonExt(light), nullptr);
    light->flags = 0x4000;
    fake_ResetLog();
    // The crate has an extension but is no person, so the goal is stored while its flags stay and
    // no AI call is made.
    mission_SendObjectToWaypoints(8, 5, 2);
    EXPECT_EQ(light->person->goalIndex, 2u);
    EXPECT_EQ(light->flags, 0x4000u);
    EXPECT_EQ(fake_Log.count, 0);
}

// Every action code on one soldier with an extension and a brain: the
// extension's fields and the calls each leaves.
TEST_F(Groups, ActionCodesZeroToFortyThree) {
    // A null check means that the expected call text alone decides the row.
    struct Case {
        int32_t code, value, second, time;
        const char* calls;  // the fake calls, joined by spaces
        void (*check)(const PersonExt&, const DCB&);
    };
    // The rows show each unit conversion. 90 degrees becomes 16384 of 65536 for code 7 but 64 of
    // 256 for code 13; 50 percent becomes 0.5 for code 9 and its inverse, 2.0, for code 8; 3
    // seconds become 186 ticks, 62 each. For code 34 a time of 1.0 gives 65536 / 62.5 = 1048, and
    // a very long time gives 1 instead of 0. A value of 3 or a time of 0 sends nothing.
    const Case cases[] = {
        {0, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0u); }},
        {1, 77, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.bmsValueA, 77); }},
        {2, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x2u); }},
        {3, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x10u); }},
        {4, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x20u); }},
        {5, 0, 0, 0, "ai_AddEvent(6,7,2)", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.runner, 2); }},
        {6, 0, 0, 0, "ai_AddEvent(6,7,0)", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.runner, 0); }},
        {7, 90, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.angleB, 16384); }},
        {8, 50, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.accuracyInv, 131072); }},
        {9, 50, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.chanceA, 32768); }},
        {10, 3, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.times[0], 186); }},
        {11, 3, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.times[1], 186); }},
        {12, 3, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.times[3], 186); }},
        {13, 90, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.angleA, 64); }},
        {14, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x100u); }},
        {15, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x1u); }},
        {16, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x200u); }},
        {17, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x400u); }},
        {18, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x800u); }},
        {19, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x200000u); }},
        {20, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x8000u); }},
        {21, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x10000u); }},
        {22, 0, 0, 0, "ai_AddEvent(6,7,1)",
         [](const PersonExt& p, const DCB&) {
             EXPECT_EQ(p.runner, 1);
             // 3720 is 60 x 62, a minute in the ticks that codes 10 to 12 use.
             EXPECT_EQ(p.aiWords[kCautiousWord], 3720u);
         }},
        {23, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x40000u); }},
        {24, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x80000u); }},
        {25, 1, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.aiFlags, 0x100000u); }},
        {26, 12, 0, 0, "ai_AddEvent(9,7,12)", nullptr},
        {27, 12, 0, 0, "ai_AddEvent(8,7,12)", nullptr},
        {28, 12, 0, 0, "ai_AddEvent(7,7,12)", nullptr},
        {29, 12, 0, 0, "ai_AddEvent(10,7,12)", nullptr},
        {30, 12, 0, 0, "ai_AddEvent(11,7,12)", nullptr},
        {31, 0, 0, 0, "brain_ClearOrder(0)", nullptr},
        {32, 0, 0, 0, "brain_SetHold(1)", nullptr},
        {33, 0, 0, 0, "brain_SetHold(0)", nullptr},
        {34, 1, -1, 0x10000, "brain_SetRamp(1,-1,1048)", nullptr},
        {34, 2, 1, 0x7FFFFFFF, "brain_SetRamp(2,1,1)", nullptr},
        {34, 3, 1, 0x10000, "", nullptr},
        {34, 1, 1, 0, "", nullptr},
        {35, 1, 1, 1, "", nullptr},
        {36, 1, 1, 1, "", nullptr},
        {37, 1, 1, 1, "", nullptr},
        {38, 1, 1, 1, "", nullptr},
        {39, 1, 1, 1, "", nullptr},
        {40, 1, 0, 0, "",
         [](const PersonExt&, const DCB& d) { EXPECT_EQ(d.controlUpdate, ctrlcode_FindRow("org0")->update); }},
        {40, 0, 0, 0, "", [](const PersonExt&, const DCB& d) { EXPECT_EQ(d.controlUpdate, d.def->update); }},
        {41, 40000, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.engageRange, INT32_MAX); }},
        {41, 300, 0, 0, "", [](const PersonExt& p, const DCB&) { EXPECT_EQ(p.engageRange, 19660800); }},
        {42, 5, -40000, 0, "",
         [](const PersonExt& p, const DCB&) {
             EXPECT_EQ(p.closeRange, 5 * kUnit);
             // -40000 x 65536 does not fit in 32 bits, so the range stops at the lower limit, as
             // 40000 stops at the upper one for code 41.
             EXPECT_EQ(p.sightRange, INT32_MIN);
         }},
        {43, 1, 1, 1, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Everything is cleared for each row, since flags set by one code would otherwise add up
        // in aiFlags and spoil the exact comparisons.
        dcb_ClearRecords(dcb_People, kDcbTotal);
        personext_ResetAll();
        DCB* soldier = Soldier(0, 1, 3);
        soldier->brain = brain;
        // With no control update set, code 31 reaches the brain alone here; the soldier codes have
        // their own test below.
        soldier->controlUpdate = nullptr;
        fake_ResetLog();
        const MissionAction a = Action(kActionTargetObject, c.code, 1, c.value, c.second, c.time);
        dcb_ApplyActionCode(&a, soldier);
        std::string calls;
        for (const std::string& call : fake_Calls()) calls += (calls.empty() ? "" : " ") + call;
        EXPECT_EQ(calls, c.calls);
        if (c.check != nullptr) c.check(*soldier->person, *soldier);
        // The same code without extension or brain changes nothing and calls nothing.
        soldier->person = nullptr;
        soldier->brain = nullptr;
        fake_ResetLog();
        dcb_ApplyActionCode(&a, soldier);
        EXPECT_EQ(fake_Log.count, 0);
    }
    // A flag code with a value of 0 clears its bit; 21 always clears 0x20000.
    DCB* soldier = Soldier(1, 2, 3);
    // Clearing 0x2 leaves 0x30000. Code 21 then sets 0x10000 and drops 0x20000, which leaves
    // 0x10000.
    soldier->person->aiFlags = 0x30002;
    MissionAction a = Action(kActionTargetObject, 2, 2, 0);
    dcb_ApplyActionCode(&a, soldier);
    a = Action(kActionTargetObject, 21, 2, 1);
    dcb_ApplyActionCode(&a, soldier);
    EXPECT_EQ(soldier->person->aiFlags, 0x10000u);
    EXPECT_NE(ErrorLog().find("code 34"), std::string::npos);
}

// Code 31: a value of 0 clears the brain's order, and a soldier of control
// code "org0" or "org1" is handed the value, with or without a brain.
TEST_F(Groups, CodeThirtyOneReachesTheBrainAndTheSoldierCodes) {
    const struct {
        const char* control;  // the control code whose update the person runs
        bool withBrain;
        int32_t value;
        const char* calls;
    } cases[] = {
        {"org0", true, 0, "brain_ClearOrder(0) org_SetActionValue(0,0)"},
        {"org1", true, 7, "brain_ClearOrder(7) org_SetActionValue(0,7)"},
        {"org1", false, 7, "org_SetActionValue(0,7)"},
        {"org2", true, 7, "brain_ClearOrder(7)"},
        {"org2", false, 0, ""},
        {"null", false, 3, ""},
    };
    for (const auto& c : cases) {
        dcb_ClearRecords(dcb_People, kDcbTotal);
        personext_ResetAll();
        DCB* soldier = Soldier(0, 1, 3);
        soldier->brain = c.withBrain ? brain : nullptr;
        // The soldier's control code is told by the update function in his record, so taking the
        // function from the named row is enough to make him an "org0" or "org1".
        soldier->controlUpdate = ctrlcode_FindRow(c.control)->update;
        fake_ResetLog();
        const MissionAction a = Action(kActionTargetObject, 31, 1, c.value);
        dcb_ApplyActionCode(&a, soldier);
        std::string calls;
        for (const std::string& call : fake_Calls()) calls += (calls.empty() ? "" : " ") + call;
        EXPECT_EQ(calls, c.calls) << c.control << " " << c.withBrain << " " << c.value;
    }
}

// Both soldiers are in group 3 and stand on the same spot but belong to different teams, so group,
// object and box targets can be told apart by who changes.
TEST_F(Groups, DispatchersByTargetKind) {
    DCB* a = Soldier(0, 1, 3);
    DCB* b = Soldier(1, 2, 3);
    DCB* player = Soldier(2, 3, 4);
    player->flags = DCB_PLAYER;
    b->team = 1;
    a->team = 2;
    a->pos = {5 * kUnit, 5 * kUnit, 0};
    b->pos = {5 * kUnit, 5 * kUnit, 0};

    MissionAction act = Action(kActionTargetGroup, 22, 3);
    mission_ApplyGroupAction(&act);
    EXPECT_EQ(a->person->runner, 1);
    EXPECT_EQ(b->person->aiWords[kCautiousWord], 3720u);
    // The group dispatcher sets the group's own state as well as each member's: code 22 makes it
    // cautious, and code 5 alerts it below.
    EXPECT_EQ(mission_World.groups[3].state, 1u);
    act = Action(kActionTargetGroup, 5, 3);
    mission_ApplyGroupAction(&act);
    EXPECT_EQ(mission_World.groups[3].state, 2u);
    // Each dispatcher must ignore an action of another target kind. If either let one through, the
    // state or the alert value of 2 would change.
    act = Action(kActionTargetObject, 5, 3);  // wrong kind for the group dispatcher
    mission_ApplyGroupAction(&act);
    act = Action(kActionTargetGroup, 6, 3);
    mission_ApplyObjectAction(&act);  // wrong kind for the object dispatcher
    EXPECT_EQ(mission_World.groups[3].state, 2u);
    EXPECT_EQ(a->person->runner, 2);

    act = Action(kActionTargetObject, 6, 1);
    mission_ApplyObjectAction(&act);
    EXPECT_EQ(a->person->runner, 0);
    EXPECT_EQ(b->person->runner, 2);

    // A box of team 2: x between words 3 and 5, y between words 6 and 7.
    act = MissionAction{{0, kActionTargetBoxTeam2, 1, 5 * kUnit, 42, 5 * kUnit, 5 * kUnit, 6 * kUnit}};
    // The box spans x from 5 to 5 and y from 5 to 6, and both soldiers stand at (5, 5), so the
    // edges count as inside and the team alone picks the first one.
    mission_ApplyBoxAction(&act);
    EXPECT_EQ(a->person->bmsValueA, 42);
    EXPECT_EQ(b->person->bmsValueA, 0);
    act.words[1] = kActionTargetBoxTeam1;
    // The lower y bound is one fixed-point step above the soldier, which is enough to leave him
    // out; moving it back onto his position takes him in again.
    act.words[6] = 5 * kUnit + 1;
    mission_ApplyBoxAction(&act);
    EXPECT_EQ(b->person->bmsValueA, 0);
    act.words[6] = 5 * kUnit;
    mission_ApplyBoxAction(&act);
    EXPECT_EQ(b->person->bmsValueA, 42);
}

// The limits are inclusive: 50 points satisfy a demand for 50 but not 51, and a loss of 10 from
// the definition's 50 satisfies 10 but not 11. Ids without an object answer 0.
TEST_F(Groups, Conditions) {
    DCB* soldier = Soldier(0, 1, 3);
    DCB* crate = At(kItem0, kDefCrate, 2, 5);
    itemdef_Table[kDefCrate].hitPoints = 50;
    crate->hitPoints = 50;
    soldier->person->runner = 2;
    EXPECT_EQ(mission_IsObjectAlive(1), 1);
    EXPECT_EQ(mission_IsObjectAlive(0), 0);
    EXPECT_EQ(mission_IsObjectAlive(99), 0);
    EXPECT_EQ(mission_ObjectUndamaged(2), 1);
    EXPECT_EQ(mission_ObjectHasHitPoints(2, 50), 1);
    EXPECT_EQ(mission_ObjectHasHitPoints(2, 51), 0);
    crate->hitPoints = 40;
    EXPECT_EQ(mission_ObjectUndamaged(2), 0);
    EXPECT_EQ(mission_ObjectDamagedBy(2, 10), 1);
    EXPECT_EQ(mission_ObjectDamagedBy(2, 11), 0);
    EXPECT_EQ(mission_ObjectAlertIs(1, 2), 1);
    EXPECT_EQ(mission_ObjectAlertIs(1, 1), 0);
    EXPECT_EQ(mission_ObjectAlertIs(2, 0), 0);  // no extension
    EXPECT_EQ(mission_PersonCarriesGroup(1, 5), 0);
    dcb_AttachCarried(soldier, crate);
    EXPECT_EQ(mission_PersonCarriesGroup(1, 5), 1);
    EXPECT_EQ(mission_GroupCarriesGroup(3, 5), 1);
    EXPECT_EQ(mission_GroupCarriesGroup(3, 4), 0);
    // The flag is enough to make him count as dead, although his hit points are still 10.
    soldier->flags |= DCB_DEAD;
    EXPECT_EQ(mission_IsObjectAlive(1), 0);
}

// The soldier is on the x and y edges of zone 1 and well above its top, so he is inside until flag
// 8 adds the height test.
TEST_F(Groups, ZonesTestZOnlyWithFlagEightAndOnlyZonesLoaded) {
    mission_World.zoneCount = 2;
    mission_World.zones[1] = Zone{0, 0, 10 * kUnit, 0, 10 * kUnit, 0, kUnit, 0};
    DCB* soldier = Soldier(0, 1, 3);
    soldier->pos = {10 * kUnit, 0, 5 * kUnit};
    // The same target number is read as a group by one function and as an object id by the other,
    // which is why 3 and 1 give opposite answers. Zone 2 is the first index past the two loaded.
    const struct {
        int32_t zone, target;
        uint32_t flags;
        int32_t group, object;
    } cases[] = {
        {1, 3, 0, 1, 0}, {1, 1, 0, 0, 1}, {1, 3, 8, 0, 0}, {1, 1, 8, 0, 0},
        {2, 3, 0, 0, 0}, {-1, 1, 0, 0, 0}, {1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const ZoneCondition z{c.zone, c.target, c.flags};
        EXPECT_EQ(mission_GroupInZone(&z), c.group) << c.zone << " " << c.target << " " << c.flags;
        EXPECT_EQ(mission_ObjectInZone(&z), c.object) << c.zone << " " << c.target << " " << c.flags;
    }
    // Exactly at the zone's top, so the height bound is inclusive too.
    soldier->pos.z = kUnit;
    const ZoneCondition z{1, 3, 8};
    EXPECT_EQ(mission_GroupInZone(&z), 1);
    EXPECT_NE(ErrorLog().find("zone 2 outside the 2 loaded"), std::string::npos);
}

}  // namespace
