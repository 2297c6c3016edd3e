// Target scans: the scores of each mode, the candidate test's cones, the
// scan's filters, ordering and limits, and picking a candidate not recent.
#include <cstring>

#include "combat/combat.h"
#include "combat/round.h"
#include "runtime/game/gameloop.h"
#include "world/los.h"
#include "world/obj_hull.h"
#include "world/world_local.h"
#include "world_fake_fixture.h"
#include "world_hulls.h"

namespace {

// One world unit in 16.16 fixed point, so 5 * kUnit is 327680. Positions, ranges and the distances
// passed to the scorer all use this scale.
constexpr int32_t kUnit = 0x10000;
// The record array holds people first, then items, then decorations; these two constants are the
// first item slot and the first decoration slot.
constexpr int32_t kItem0 = kDcbPeople;
constexpr int32_t kDeco0 = kDcbPeople + kDcbItems;

// Gives each test an owner at the origin, slot 0, team 1, and a query that accepts enemies within
// 100 units at any angle. Tests change the query q or copy it, then add candidates with Person and
// Thing, which fill only the record fields these tests need.
class Targets : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        // The angle tests turn positions into directions, so the sine table has to exist before
        // any query runs.
        math_InitSineTable();
        los_ResetContext();
        owner = Person(0, FixVec{}, 1);
        pose = FixPose{FixVec{}, 0, 0, 0};
        q = TargetQuery{};
        // The query holds a pointer to the fixture's pose, not a copy. With all angles zero it
        // looks along +x, which is why candidates straight ahead are placed on that axis.
        q.pose = &pose;
        q.owner = owner;
        q.flags = kTargetPeople | kTargetConeC;
        // Mode 1 scores a candidate as minus its distance, so the nearest one ranks first.
        q.mode = 1;
        q.rangeC = 100 * kUnit;
        q.team = 1;
    }
    void TearDown() override {
        los_ResetContext();
        // The dead-candidate test moves this global frame counter, so it is put back here for the
        // tests that follow.
        gameloop_FrameCount = 0;
        WorldFolderTest::TearDown();
    }
    // People standing on supports: the sight lines between them skip the
    // terrain.
    static DCB* Person(int32_t n, FixVec at, int8_t team) {
        DCB* d = dcb_FromIndex(n);
        d->def = &itemdef_Table[kDefSoldier];
        d->defIndex = kDefSoldier;
        d->pos = at;
        d->radius = kUnit / 2;
        d->team = team;
        d->hitPoints = 100;
        d->flags = DCB_ON_FLOOR;
        // The count only grows and covers the highest slot used, so people can be created in any
        // order and with gaps between them.
        if (dcb_PeopleCount < n + 1) dcb_PeopleCount = n + 1;
        return d;
    }
    static DCB* Thing(int32_t slot, int32_t def, FixVec at, int8_t team) {
        DCB* d = dcb_FromIndex(slot);
        d->def = &itemdef_Table[def];
        d->defIndex = static_cast<uint32_t>(def);
        d->pos = at;
        d->radius = kUnit / 2;
        d->team = team;
        d->hitPoints = 100;
        d->flags = DCB_ON_FLOOR;
        // Only item slots raise the item count. A decoration placed with Thing stays outside it,
        // so tests that need one scanned set dcb_DecorationCount themselves.
        if (slot >= kItem0 && slot < kDeco0 && dcb_ItemCount < slot - kItem0 + 1) dcb_ItemCount = slot - kItem0 + 1;
        return d;
    }
    DCB* owner = nullptr;
    FixPose pose{};
    TargetQuery q{};
};

TEST_F(Targets, ScoresOfEveryMode) {
    DCB* c = Person(1, FixVec{5 * kUnit, 0, 0}, 2);
    DCB* vehicle = Thing(kItem0, kDefCarrier, FixVec{}, 2);
    DCB* crate = Thing(kItem0 + 1, kDefCrate, FixVec{}, 2);
    // Static, so the lambdas in the table can use it without a capture; a lambda with a capture
    // would not convert to the plain function pointer in Case.
    static PersonExt ext{};
    const int32_t d5 = 5 * kUnit;
    // Distance and angle go straight to the scorer, so where the candidates stand does not matter
    // here. The set function adjusts the record or the query just before scoring.
    struct Case {
        const char* name;
        int32_t mode;
        DCB* candidate;
        void (*set)(DCB*, TargetQuery*);
        int32_t distance;
        uint32_t angle;
        int32_t score;
    };
    auto none = [](DCB*, TargetQuery*) {};
    // Most plain rows give -d5, and penalties multiply it: mode 7 at a wide angle with negative
    // hit points gives 4 * -327680 = -1310720. Mode 5 rows fit 200 times the unused share of cone
    // C over the distance in units: 200 * 0.5 / 5 = 20, plus 100 with flag 0x4000, halved for a
    // player. Mode 2 boosted is 0x10000000 - d5 / 16, mode 8 vehicle is 0x80000000 - d5 / 2, and
    // mode 11 off axis adds 0xFFFFFFFF / 0x1000 = 0xFFFFF. Results too large for 32 bits must
    // clamp, not wrap.
    const Case cases[] = {
        {"mode 0", 0, c, none, d5, 0, 0},
        {"mode 1", 1, c, none, d5, 0, -327680},
        {"mode 3", 3, c, none, d5, 0, -327680},
        {"mode 12 as 1", 12, c, none, d5, 0, -327680},
        {"mode 2 boosted", 2, crate, [](DCB* d, TargetQuery*) { d->def->attributes |= 0x200000; }, d5, 0, 268414976},
        {"mode 2 swimmer", 2, c, [](DCB* d, TargetQuery*) { d->flags |= 0x20000; }, d5, 0, kTargetReject},
        {"mode 5", 5, c, [](DCB*, TargetQuery* t) { t->angleC = 0x8000; }, d5, 0x4000, 20},
        {"mode 5 fired", 5, c, [](DCB* d, TargetQuery* t) { t->angleC = 0x8000, d->flags |= 0x4000; }, d5, 0x4000, 120},
        {"mode 5 wide cone", 5, c, [](DCB*, TargetQuery* t) { t->angleC = 0x10000000; }, d5, 0x8000000, 20},
        {"mode 5 player", 5, c, [](DCB* d, TargetQuery* t) { t->angleC = 0x8000, d->flags |= DCB_PLAYER; }, d5, 0x4000, 10},
        {"mode 5 outside", 5, c, [](DCB*, TargetQuery* t) { t->angleC = 0x8000; }, d5, 0x9000, 0},
        {"mode 5 at 0", 5, c, [](DCB*, TargetQuery* t) { t->angleC = 0x8000; }, 0, 0, 13107200},
        {"mode 5 saturates", 5, c, [](DCB*, TargetQuery* t) { t->angleC = 0; }, 0, 0xFFFFFFFF, INT32_MAX - 1},
        {"mode 6", 6, c, none, d5, 0x1234, -0x1234},
        {"mode 6 far round", 6, c, none, d5, 0xFFFFFFFF, INT32_MIN},
        {"mode 7", 7, c, none, d5, 0, -327680},
        {"mode 7 wide, hurt", 7, c, [](DCB* d, TargetQuery*) { d->hitPoints = -1; }, d5, 0x38e38e01, -1310720},
        {"mode 7 far saturates", 7, c, [](DCB* d, TargetQuery*) { d->hitPoints = -1; }, 0x40000000, 0x38e38e01,
         INT32_MIN},
        {"mode 9 swimmer", 9, c, [](DCB* d, TargetQuery*) { d->flags |= 0x20000; }, d5, 0, -655360},
        {"mode 9 unscored", 9, c, [](DCB* d, TargetQuery*) { d->person = &ext, ext.aiFlags = 0x10000; }, d5, 0,
         kTargetReject},
        {"mode 8 vehicle", 8, vehicle, none, d5, 0, 2147319808},
        {"mode 8 wide", 8, crate, none, d5, 0x38e38e01, -655360},
        {"mode 10 plain", 10, crate, none, d5, 0, kTargetReject},
        {"mode 10 marked", 10, crate, [](DCB* d, TargetQuery*) { d->def->attributes |= 0x200000; }, d5, 0, -327680},
        {"mode 11 heat", 11, crate, [](DCB* d, TargetQuery*) { d->heatSig = 100; }, d5, 0, 100},
        {"mode 11 off axis", 11, crate, [](DCB* d, TargetQuery*) { d->heatSig = 100; }, d5, 0x1000, 100 + 0xFFFFF},
    };
    for (const Case& t : cases) {
        // All three records are reset, not just the candidate in use, because attributes live in
        // the shared item definitions. Without this, the 0x200000 set by the mode 2 row would
        // still be there for "mode 10 plain" and spoil its rejection.
        for (DCB* d : {c, vehicle, crate}) {
            d->flags = DCB_ON_FLOOR;
            d->hitPoints = 100;
            d->heatSig = 0;
            d->person = nullptr;
            d->def->attributes = 0;
        }
        // Work on a copy, so an angleC set by one row does not reach the next.
        TargetQuery query = q;
        query.mode = t.mode;
        t.set(t.candidate, &query);
        EXPECT_EQ(los_ScoreTarget(&query, t.candidate, t.distance, t.angle), t.score) << t.name;
    }
}

// Mode 11 against flares: a player's aircraft's flare fades with its
// height; another aircraft's flare fools a player's seeker by chance.
TEST_F(Targets, FlaresByHeightAndByThePlayerCount) {
    DCB* aircraft = Thing(kItem0, kDefCarrier, FixVec{0, 0, 500000}, 2);
    aircraft->flags |= DCB_PLAYER;
    DCB* flare = Thing(kItem0 + 1, kDefCrate, FixVec{}, 2);
    flare->controlUpdate = flare_Update;
    // The flare's carrier is the aircraft that dropped it, and the expected scores change with
    // that aircraft's height and player flag while the flare itself stays the same.
    flare->carrier = dcb_MakeRef(aircraft);
    flare->heatSig = 100;
    q.mode = 11;
    EXPECT_EQ(los_ScoreTarget(&q, flare, 5 * kUnit, 0), 69);
    aircraft->pos.z = 752536;
    EXPECT_EQ(los_ScoreTarget(&q, flare, 5 * kUnit, 0), kTargetReject);
    aircraft->pos.z = 365517;
    EXPECT_EQ(los_ScoreTarget(&q, flare, 5 * kUnit, 0), 100);
    // Another aircraft's flare against the seeker of a player's vehicle.
    aircraft->flags &= ~DCB_PLAYER;
    DCB* launcher = Thing(kItem0 + 2, kDefCarrier, FixVec{}, 1);
    launcher->flags |= DCB_PLAYER;
    // The owner now rides in a player's vehicle, which makes it count as a player's seeker.
    owner->carrier = dcb_MakeRef(launcher);
    // Bounds on how many of 1000 tries keep the flare as a target: around 10% with one player, 50%
    // with two, 80% with three, and every try with four.
    const struct {
        int32_t players, low, high;
    } cases[] = {{1, 60, 140}, {2, 440, 560}, {3, 740, 860}, {4, 1000, 1000}};
    for (const auto& c : cases) {
        mp_PlayerCount = c.players;
        // The same seed for each player count keeps the random draws, and so the counts,
        // repeatable.
        math_SeedRandomGeneral(12345);
        int32_t kept = 0;
        for (int i = 0; i < 1000; ++i) kept += los_ScoreTarget(&q, flare, 5 * kUnit, 0) != kTargetReject;
        EXPECT_GE(kept, c.low) << c.players;
        EXPECT_LE(kept, c.high) << c.players;
    }
    owner->carrier = DcbRef{};
    mp_PlayerCount = 1;
    EXPECT_EQ(los_ScoreTarget(&q, flare, 5 * kUnit, 0), 100);  // not a player's seeker
}

TEST_F(Targets, TheCandidateTestsCones) {
    DCB* c = Person(1, FixVec{10 * kUnit, 0, 0}, 2);
    // With ranges A and B at 20 units and C at 100, each row isolates one reason to accept or
    // refuse. The signatures act as a reach in units: radar 20 covers a candidate at 10 units,
    // radar 5 does not, and radar 50 still fails at 30 units because range A ends at 20. Cone C
    // ignores both signatures, and checks the angle only with kTargetConeCAngle. The first row
    // shows that a very close candidate is accepted with no cone at all, even from behind.
    const struct {
        const char* name;
        uint32_t flags;
        uint16_t heat, radar;
        FixVec at;
        int32_t accepted;
    } cases[] = {
        {"4.9 behind, no cone", 0, 0, 0, {-4 * kUnit - 9 * kUnit / 10, 0, 0}, 1},
        {"no cone", 0, 0, 0, {10 * kUnit, 0, 0}, 0},
        {"A within radar", kTargetConeA, 0, 20, {10 * kUnit, 0, 0}, 1},
        {"A past radar, no B", kTargetConeA, 0, 5, {10 * kUnit, 0, 0}, 0},
        {"A past radar, B", kTargetConeA | kTargetConeB, 20, 5, {10 * kUnit, 0, 0}, 1},
        {"A out of range", kTargetConeA, 0, 50, {30 * kUnit, 0, 0}, 0},
        {"A out of angle", kTargetConeA, 0, 50, {0, 10 * kUnit, 0}, 0},
        {"B within heat", kTargetConeB, 20, 0, {10 * kUnit, 0, 0}, 1},
        {"B past heat", kTargetConeB, 5, 0, {10 * kUnit, 0, 0}, 0},
        {"C any angle", kTargetConeC, 0, 0, {0, -10 * kUnit, 0}, 1},
        {"C out of angle", kTargetConeC | kTargetConeCAngle, 0, 0, {0, -10 * kUnit, 0}, 0},
        {"C within angle", kTargetConeC | kTargetConeCAngle, 0, 0, {10 * kUnit, kUnit, 0}, 1},
        {"C out of range", kTargetConeC, 0, 0, {200 * kUnit, 0, 0}, 0},
    };
    for (const auto& t : cases) {
        c->pos = t.at;
        c->heatSig = t.heat;
        c->radarSig = t.radar;
        TargetQuery query = q;
        query.flags = t.flags;
        query.angleA = query.angleB = query.angleC = 0x10000000;
        query.rangeA = query.rangeB = 20 * kUnit;
        EXPECT_EQ(los_CheckTarget(&query, c, nullptr), t.accepted) << t.name;
    }
}

TEST_F(Targets, DeadOwnedHiddenMarkedAndBlockedCandidates) {
    DCB* c = Person(1, FixVec{10 * kUnit, 0, 0}, 2);
    ObjPolar polar;
    EXPECT_EQ(los_CheckTarget(&q, c, &polar), 1);
    EXPECT_EQ(polar.distance, 10 * kUnit);
    gameloop_FrameCount = 100;
    c->flags |= DCB_DEAD;
    // Dead for 100 - 84 = 16 frames still counts as a target; one frame more, with 83, does not.
    c->deathFrame = 84;
    EXPECT_EQ(los_CheckTarget(&q, c, nullptr), 1);
    c->deathFrame = 83;
    EXPECT_EQ(los_CheckTarget(&q, c, nullptr), 0);
    c->flags &= ~DCB_DEAD;
    EXPECT_EQ(los_CheckTarget(&q, owner, nullptr), 0);
    // Being carried by the candidate does not rule it out by itself; only kTargetSkipCarrier does.
    owner->carrier = dcb_MakeRef(c);
    EXPECT_EQ(los_CheckTarget(&q, c, nullptr), 1);
    q.flags |= kTargetSkipCarrier;
    EXPECT_EQ(los_CheckTarget(&q, c, nullptr), 0);
    // Cleared first, so that the next refusal can only come from the hidden player.
    owner->carrier = DcbRef{};
    player_LocalObject = c;
    los_Context.playerHidden = 1;
    EXPECT_EQ(los_CheckTarget(&q, c, nullptr), 0);
    los_Context.playerHidden = 0;
    // Mode 10: whoever has the owner for a target, whatever the cones.
    static PersonExt ext{};
    // With no cone flags, a candidate at 10 units is refused, so the later acceptance comes from
    // its target reference alone.
    q.flags = 0;
    q.mode = 10;
    EXPECT_EQ(los_CheckTarget(&q, c, nullptr), 0);
    c->person = &ext;
    ext.target = dcb_MakeRef(owner);
    EXPECT_EQ(los_CheckTarget(&q, c, nullptr), 1);
    // A box in the line: seen only without the sight test.
    static HullModel cube{{{hull_Box(kHullConvex, 0, 0, 0, kUnit, kUnit, kUnit)}}};
    // Halfway between the owner and the candidate, so it crosses the sight line.
    DCB* box = Thing(kDeco0, kDefCrate, FixVec{5 * kUnit, 0, 0}, 0);
    box->model = cube.record();
    box->radius = 2 * kUnit;
    dcb_DecorationCount = 1;
    EXPECT_EQ(los_CheckTarget(&q, c, nullptr), 0);
    // Replaces all the flags. The candidate needs no cone, as mode 10 still accepts it for
    // targeting the owner.
    q.flags = kTargetNoSightTest;
    EXPECT_EQ(los_CheckTarget(&q, c, nullptr), 1);
}

TEST_F(Targets, TheScanRanksVisibleEnemiesBestFirst) {
    DCB* near = Person(1, FixVec{10 * kUnit, 0, 0}, 2);
    DCB* middle = Person(2, FixVec{20 * kUnit, 0, 0}, 2);
    DCB* far = Person(3, FixVec{30 * kUnit, 0, 0}, 3);
    Person(4, FixVec{15 * kUnit, 0, 0}, 1);   // the owner's team
    Person(5, FixVec{16 * kUnit, 0, 0}, 0);   // no team
    DCB* out[4] = {};
    EXPECT_EQ(los_FindTargets(&q, out, 2), near);
    // found counts the entries stored, so it stops at the limit of 2 although three enemies are
    // visible.
    EXPECT_EQ(q.found, 2);
    EXPECT_EQ(out[0], near);
    EXPECT_EQ(out[1], middle);
    EXPECT_EQ(q.flags, kTargetPeople | kTargetConeC);  // restored
    // The output array is optional; the best candidate is still returned.
    EXPECT_EQ(los_FindTargets(&q, nullptr, 2), near);
    // A box hides the nearest; the others are lifted clear of it.
    static HullModel cube{{{hull_Box(kHullConvex, 0, 0, 0, kUnit, kUnit, kUnit)}}};
    DCB* box = Thing(kDeco0, kDefCrate, FixVec{5 * kUnit, 0, 0}, 0);
    box->model = cube.record();
    box->radius = 2 * kUnit;
    dcb_DecorationCount = 1;
    // Both lifted targets rise 0.4 per unit of distance (8 / 20 and 12 / 30), so a line from the
    // owner's position to either passes 2 units above the box's centre.
    middle->pos.z = 8 * kUnit;
    far->pos.z = 12 * kUnit;
    EXPECT_EQ(los_FindTargets(&q, out, 4), middle);
    EXPECT_EQ(q.found, 2);
    EXPECT_EQ(out[1], far);
    EXPECT_EQ(out[2], nullptr);
    dcb_ClearRecords(box, 1);
    // Every team with flag 0x8: five candidates, four stored.
    q.flags |= kTargetAllTeams;
    EXPECT_EQ(los_FindTargets(&q, out, 4), near);
    EXPECT_EQ(q.found, 4);
    // A person owner with team 0 and no marking scans nothing.
    q.flags &= ~kTargetAllTeams;
    q.team = 0;
    EXPECT_EQ(los_FindTargets(&q, out, 4), nullptr);
    EXPECT_EQ(q.found, 0);
    // The entry held a candidate from the previous call, so this shows that an empty scan clears
    // old results.
    EXPECT_EQ(out[0], nullptr);
}

TEST_F(Targets, TheListKeepsTheBest127AndEqualScoresInOrder) {
    // 129 enemies at 10 + i units: the two farthest fall out.
    q.rangeC = 200 * kUnit;
    for (int32_t i = 0; i < 129; ++i) Person(1 + i, FixVec{(10 + i) * kUnit, 0, 0}, 2);
    DCB* out[kTargetCandidates] = {};
    // The limit of 200 is above what the list can hold, so the cap of 127 decides.
    EXPECT_EQ(los_FindTargets(&q, out, 200), &dcb_People[1]);
    EXPECT_EQ(q.found, 127);
    for (int32_t i = 0; i < 127; ++i) EXPECT_EQ(out[i], &dcb_People[1 + i]) << i;
    // Mode 0 scores all alike: the collection order stands, people before
    // items.
    dcb_ClearRecords(dcb_People + 1, 129);
    // Slot 7 is filled before slot 3, and the item is the nearest of the three at about 9.4 units.
    // The expected order of b, a, item therefore follows the slots, not creation or distance.
    DCB* a = Person(7, FixVec{20 * kUnit, 0, 0}, 2);
    DCB* b = Person(3, FixVec{10 * kUnit, 5 * kUnit, 0}, 2);
    DCB* item = Thing(kItem0 + 2, kDefCrate, FixVec{8 * kUnit, -5 * kUnit, 0}, 2);
    q.mode = 0;
    q.flags |= kTargetItems;
    EXPECT_EQ(los_FindTargets(&q, out, 3), b);
    EXPECT_EQ(out[1], a);
    EXPECT_EQ(out[2], item);
    // The targetable rounds are scanned with flag 0x200.
    dcb_ClearRecords(item, 1);
    DCB* round = Thing(kItem0 + 5, kDefCrate, FixVec{12 * kUnit, 0, 0}, 0);
    round->flags |= DCB_NO_TARGET;  // the arrays skip it; the rounds list does not
    round_HeatSources.records[3].object = dcb_MakeRef(round);
    // People and items are no longer asked for, so a and b, still in their slots, are not found.
    // The round is accepted although its team is 0.
    q.flags = kTargetConeC | kTargetRounds;
    EXPECT_EQ(los_FindTargets(&q, out, 3), round);
    EXPECT_EQ(q.found, 1);
}

// The pick is the first of n candidates that is not in the recent list. When all are recent, or n
// is 0, the list is cleared; a negative n returns the owner and leaves the list alone.
TEST_F(Targets, PickingACandidateNotRecent) {
    DCB* x = &dcb_People[10];
    DCB* y = &dcb_People[11];
    DCB* z = &dcb_People[12];
    DCB* const candidates[3] = {x, y, z};
    const struct {
        int32_t n;
        DCB* recent[2];
        DCB* picked;
        bool cleared;
    } cases[] = {
        {3, {nullptr, nullptr}, x, false},
        {3, {x, nullptr}, y, false},
        {3, {x, y}, z, false},
        {2, {x, y}, x, true},
        {0, {x, y}, nullptr, true},
        {-1, {x, y}, owner, false},
    };
    for (const auto& c : cases) {
        // A copy, because the call may clear the list it is given.
        DCB* recent[2] = {c.recent[0], c.recent[1]};
        EXPECT_EQ(los_PickNotRecent(owner, c.n, candidates, recent, 2), c.picked) << c.n;
        // The list must end up empty if it was cleared or began empty. The first row picks x and
        // still expects an empty list, so the function does not record its choice; that is left to
        // the caller.
        EXPECT_EQ(recent[0] == nullptr && recent[1] == nullptr, c.cleared || c.recent[0] == nullptr) << c.n;
    }
}

}  // namespace
