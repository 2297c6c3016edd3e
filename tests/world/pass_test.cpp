// The simulation pass: its order and rates, the near-object lists, the
// thrown and falling motion, the turning keys and the gauges.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/fake_log.h"
#include "fakes/session_fake.h"
#include "hud/hud.h"
#include "render/render.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_cmd.h"
#include "terrain/polytrn_height.h"
#include "world/obj_motion.h"
#include "world/obj_segment.h"
#include "world/obj_hull.h"
#include "world_fake_fixture.h"
#include "world_hulls.h"

namespace {

// Positions, radii and speeds are 16.16 fixed point, so kUnit is 1.0.
constexpr int32_t kUnit = 0x10000;
// Block indices run through people, items, decorations and markers in one sequence, so each array
// starts where the one before ends. The expected log lines below give 256 for the first item, 1456
// for the first decoration and 2656 for the first marker.
constexpr int32_t kItem0 = kDcbPeople;
constexpr int32_t kDeco0 = kDcbPeople + kDcbItems;
constexpr int32_t kMarker0 = kDeco0 + kDcbDecorations;

std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i) calls.emplace_back(fake_Log.call[i]);
    return calls;
}

// Handlers that say which object ran, by its block index.
void RecordUpdate(DCB* d) { fake_Record("update %i", dcb_GetIndex(d)); }
void RecordThink(DCB* d, int32_t code, int32_t) { fake_Record("think %i %i", dcb_GetIndex(d), code); }
// Frees the item after its own slot.
void FreeNextItem(DCB* d) {
    fake_Record("update %i", dcb_GetIndex(d));
    dcb_FreeSlot(d + 1);
}

class Pass : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        math_InitSineTable();
        player = Place(0, &itemdef_Table[kDefPlayer], 1);
        dcb_PeopleCount = 1;
        player_LocalObject = player;
        game_Paused = game_Held = 0;
    }
    // An object of the crate's definition in block slot `slot`, counted in
    // its array.
    DCB* Object(int32_t slot, ItemDef* def = nullptr) {
        DCB* d = Place(slot, def != nullptr ? def : &itemdef_Table[kDefCrate], static_cast<uint32_t>(slot));
        const int32_t index = slot;
        // The arrays are tested from the highest index down, so the first match is the right one.
        // A count only grows, to cover the slot: kItem0 + 9 gives an item count of at least 10,
        // and the slots before it are left as they are.
        if (index >= kMarker0)
            dcb_MarkerCount = std::max(dcb_MarkerCount, index - kMarker0 + 1);
        else if (index >= kDeco0)
            dcb_DecorationCount = std::max(dcb_DecorationCount, index - kDeco0 + 1);
        else if (index >= kItem0)
            dcb_ItemCount = std::max(dcb_ItemCount, index - kItem0 + 1);
        else
            dcb_PeopleCount = std::max(dcb_PeopleCount, index + 1);
        return d;
    }
    // Empty arrays, as after a load of nothing.
    static void Fresh() {
        // Objects placed earlier, the player of SetUp among them, are gone after this, so a test
        // that needs a player must place one again.
        dcb_AllocArrays();
        dcb_PeopleCount = dcb_ItemCount = dcb_DecorationCount = dcb_MarkerCount = 0;
    }
    DCB* player = nullptr;
};

// The order of one pass, normal, paused, held and without a local player.
TEST_F(Pass, RunsItsPartsInOrderAndCountsNormalPassesOnly) {
    // At step 0 the first decoration and the first marker are both due. Items come first, then the
    // effect and AI steps, then decorations and markers, and people come last; a marker's think
    // runs before its control update.
    const std::vector<std::string> normal = {
        "update 256", "burn_StepEffects", "ai_StepBrains", "wake_StepAll", "cine_Frame", "disturb_StepAll",
        "round_StepAll", "update 1456", "think 2656 0", "update 2656", "ainode_DecayLinkCosts", "update 0"};
    // Holding still runs the people and the cinematic frame but does not advance the step counter;
    // pausing, or having no local player, leaves the log empty.
    const struct {
        const char* name;
        int32_t paused, held, noPlayer;
        std::vector<std::string> calls;
        uint32_t steps;
    } cases[] = {
        {"normal", 0, 0, 0, normal, 1},
        {"paused", 1, 0, 0, {}, 0},
        {"held", 0, 1, 0, {"update 0", "cine_Frame"}, 0},
        {"no player", 0, 0, 1, {}, 0},
    };
    for (const auto& c : cases) {
        Fresh();
        player = Object(0, &itemdef_Table[kDefPlayer]);
        player->controlUpdate = RecordUpdate;
        DCB* item = Object(kItem0);
        item->thinkCountdown = 5;
        item->controlUpdate = RecordUpdate;
        DCB* deco = Object(kDeco0);
        deco->thinkCountdown = 100;
        deco->controlUpdate = RecordUpdate;
        DCB* marker = Object(kMarker0);
        marker->classThink = RecordThink;
        marker->controlUpdate = RecordUpdate;
        // Bound to the shared no-op: never called, so never recorded.
        Object(kItem0 + 1)->controlUpdate = sys_Nop;
        player_LocalObject = c.noPlayer ? nullptr : player;
        game_Paused = c.paused;
        game_Held = c.held;
        world_StepCounter = 7;
        fake_ResetLog();
        obj_SimulationPass(0);
        EXPECT_EQ(Calls(), c.calls) << c.name;
        EXPECT_EQ(world_StepCounter, 7 + c.steps) << c.name;
        EXPECT_EQ(item->thinkCountdown, c.steps ? 4 : 5) << c.name;
    }
}

// Pass n visits the slots whose index within the array leaves n when divided by 8: step 3 runs
// decorations 3 and 11. The countdown drops by 8 in that one visit, from 100 to 92, so it keeps
// pace with an object that is visited in each pass.
TEST_F(Pass, VisitsEachDecorationOnceInEightPassesAndTheirCountdownsDropByEight) {
    for (int32_t i = 0; i < 16; ++i) {
        DCB* d = Object(kDeco0 + i);
        d->thinkCountdown = 100;
        d->controlUpdate = RecordUpdate;
    }
    fake_ResetLog();
    for (uint32_t step = 0; step < 8; ++step) obj_SimulationPass(step);
    std::vector<std::string> calls;
    for (const std::string& s : Calls())
        if (s.rfind("update", 0) == 0 && s != "update 0") calls.push_back(s);
    std::vector<std::string> expected;
    for (int32_t step = 0; step < 8; ++step)
        for (int32_t i = step; i < 16; i += 8) expected.push_back("update " + std::to_string(kDeco0 + i));
    EXPECT_EQ(calls, expected);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(dcb_FromIndex(kDeco0 + i)->thinkCountdown, 92) << i;
}

// The steps go up by 8, so decoration 0 is due in each of these passes. A countdown at or below
// zero is set to 62, otherwise 8 is taken off: 0 becomes 62, then 54 and so on down to 6, then -2,
// and only the visit after that sets 62 again.
TEST_F(Pass, ADecorationWithoutAThinkHandlerWaitsSixtyTwoStepsAgain) {
    DCB* d = Object(kDeco0);
    std::vector<int32_t> seen;
    for (uint32_t step = 0; step < 12 * 8; step += 8) {
        obj_SimulationPass(step);
        seen.push_back(d->thinkCountdown);
    }
    const std::vector<int32_t> expected = {62, 54, 46, 38, 30, 22, 14, 6, -2, 62, 54, 46};
    EXPECT_EQ(seen, expected);
}

// Marker 5 has block index 2656 + 5 = 2661 and is due when the low six bits of the step are 5. In
// 128 passes that happens at steps 5 and 69, and each visit takes 64 off the countdown, leaving
// 872.
TEST_F(Pass, AMarkerRunsOneStepInSixtyFour) {
    DCB* m = Object(kMarker0 + 5);
    m->thinkCountdown = 1000;
    m->classThink = RecordThink;
    m->controlUpdate = RecordUpdate;
    fake_ResetLog();
    int32_t visits = 0;
    for (uint32_t step = 0; step < 128; ++step) {
        const int before = fake_Log.count;
        obj_SimulationPass(step);
        for (int i = before; i < fake_Log.count && i < kFakeLogSize; ++i)
            if (std::strcmp(fake_Log.call[i], "update 2661") == 0) {
                ++visits;
                EXPECT_EQ(step & 63, 5u);
            }
    }
    EXPECT_EQ(visits, 2);
    EXPECT_EQ(m->thinkCountdown, 1000 - 128);
}

// The lifetime's last step removes the item on the host; on either side
// nothing of it runs in that pass.
TEST_F(Pass, AnItemsLastLifetimeStepRemovesItWithoutRunningIt) {
    // The removal is made on the host alone; a client leaves the slot filled, though it too skips
    // the think and the update in that pass.
    for (const int32_t host : {1, 0}) {
        Fresh();
        player_LocalObject = Object(0, &itemdef_Table[kDefPlayer]);
        DCB* item = Object(kItem0);
        item->lifetime = 1;
        item->classThink = RecordThink;
        item->controlUpdate = RecordUpdate;
        mp_IsHost = host;
        fake_ResetLog();
        obj_SimulationPass(1);
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "server_RemoveObject"), host) << host;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "update 256"), 0) << host;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "think 256 0"), 0) << host;
        // A free slot has definition index 0, so the comparison says that the slot is emptied just
        // when this side is the host.
        EXPECT_EQ(item->defIndex == 0, host == 1) << host;
    }
}

// A handler that frees a later slot: the pass skips it, and reads the
// count again after every handler.
TEST_F(Pass, SkipsSlotsAHandlerEmptied) {
    DCB* first = Object(kItem0);
    first->thinkCountdown = 5;
    // This handler runs before the pass reaches the second item, so the pass must test each slot
    // when it arrives there and not rely on what was filled at the start.
    first->controlUpdate = FreeNextItem;
    DCB* second = Object(kItem0 + 1);
    second->thinkCountdown = 5;
    second->controlUpdate = RecordUpdate;
    fake_ResetLog();
    obj_SimulationPass(1);
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "update 256"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "update 257"), 0);
    EXPECT_EQ(second->thinkCountdown, 0);  // zeroed, not counted down
}

// People run their control update unless they have a second control
// function, then their followers.
TEST_F(Pass, PeopleRunWithTheirParticlesShadowAndFace) {
    player->controlUpdate = RecordUpdate;
    player->face = 0x8001;
    player->shadow = 3;
    player->particles = reinterpret_cast<ParticleSystem*>(player);
    DCB* rider = Object(1, &itemdef_Table[kDefSoldier]);
    rider->controlUpdate = RecordUpdate;
    // Having a second control function is enough to keep the rider's own update out of the pass,
    // even when that function is the shared no-op, so "update 1" must not appear.
    rider->controlSecond = sys_Nop;
    game_Held = 1;
    for (const int32_t shadows : {0, 1}) {
        shadow_Setting = shadows;
        fake_ResetLog();
        obj_SimulationPass(1);
        std::vector<std::string> expected = {"update 0", "particle_UpdateAttachedSystem"};
        if (shadows) expected.push_back("shadow_UpdateCaster");
        expected.push_back("face_SetAnchor(32769)");
        expected.push_back("cine_Frame");
        EXPECT_EQ(Calls(), expected) << shadows;
    }
}

// ---- Near-object lists.

class NearLists : public Pass {
protected:
    DCB* At(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t radius, ItemDef* def = nullptr) {
        DCB* d = Object(slot, def);
        d->pos = FixVec{x, y, z};
        d->radius = radius;
        return d;
    }
    static std::vector<DCB*> List(const DCB* d) { return std::vector<DCB*>(d->contacts, d->contacts + d->contactCount); }
};

// Reach by the lister's kind, the other's radius added, items 5.0 further;
// the box test on each axis, then the distance.
TEST_F(NearLists, ReachDependsOnTheListersKind) {
    ItemDef* vehicle = &itemdef_Table[kDefCarrier];
    ItemDef* building = &itemdef_Table[kDefBuilding];
    ItemDef* person = &itemdef_Table[kDefSoldier];
    // The other object's radius is 1.0. A person or plain object reaches 2.0 + 1.0 = 3.0, a
    // vehicle of radius 4.0 reaches 4.0 + 5.0 + 1.0 = 10.0, and a person reaches an item at 2.0 +
    // 1.0 + 5.0 = 8.0. The limit itself still counts as near. A person's own radius, 3.0 here,
    // adds nothing. At (3.0, 3.0) both axes pass, but the distance is about 4.24.
    const struct {
        const char* name;
        ItemDef* lister;
        int32_t listerRadius;
        bool item;
        FixVec at;
        bool near;
    } cases[] = {
        {"person at 2.0 + radius", person, 0x30000, false, {3 * kUnit, 0, 0}, true},
        {"person just beyond", person, 0x30000, false, {3 * kUnit + 1, 0, 0}, false},
        {"object at 2.0 + radius", nullptr, 0, false, {0, -3 * kUnit, 0}, true},
        {"vehicle radius + 5.0", vehicle, 4 * kUnit, false, {0, 0, 10 * kUnit}, true},
        {"vehicle just beyond", vehicle, 4 * kUnit, false, {0, 0, 10 * kUnit + 1}, false},
        {"item 5.0 further", person, 0, true, {8 * kUnit, 0, 0}, true},
        {"item just beyond", person, 0, true, {8 * kUnit + 1, 0, 0}, false},
        {"inside the box, beyond the distance", person, 0, false, {3 * kUnit, 3 * kUnit, 0}, false},
        {"building keeps none", building, 0, false, {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        Fresh();
        DCB* lister = At(kItem0 + 10, 0, 0, 0, c.listerRadius, c.lister);
        DCB* other = At(c.item ? kItem0 : kDeco0, c.at.x, c.at.y, c.at.z, kUnit);
        obj_RelinkAll();
        EXPECT_EQ(List(lister), c.near ? std::vector<DCB*>{other} : std::vector<DCB*>{}) << c.name;
    }
}

// The objects share one position, so distance excludes none of them and only the rules in the
// test's name decide. The carried item neither appears in a list nor gets one of its own.
TEST_F(NearLists, PeopleCarriedObjectsAndTheListerItselfAreNeverListed) {
    player->pos = FixVec{};
    At(1, 0, 0, 0, kUnit, &itemdef_Table[kDefSoldier]);
    DCB* carried = At(kItem0, 0, 0, 0, kUnit);
    carried->flags |= DCB_CARRIED;
    DCB* item = At(kItem0 + 1, 0, 0, 0, kUnit);
    DCB* deco = At(kDeco0, 0, 0, 0, kUnit);
    obj_RelinkAll();
    // The order is part of the check: decorations come before items in a list.
    EXPECT_EQ(List(player), (std::vector<DCB*>{deco, item}));
    EXPECT_EQ(List(item), std::vector<DCB*>{deco});
    EXPECT_EQ(carried->contactCount, 0);
}

TEST_F(NearLists, TheThirtyThirdPassAfterARelinkRebuilds) {
    player->pos = FixVec{};
    DCB* deco = At(kDeco0, 100 * kUnit, 0, 0, kUnit);
    obj_RelinkAll();
    ASSERT_EQ(player->contactCount, 0);
    deco->pos = FixVec{};
    game_Paused = 1;  // the lists keep their own time
    for (int32_t pass = 1; pass <= 32; ++pass) {
        obj_SimulationPass(static_cast<uint32_t>(pass));
        ASSERT_EQ(player->contactCount, 0) << pass;
    }
    obj_SimulationPass(33);
    EXPECT_EQ(List(player), std::vector<DCB*>{deco});
}

// The 1200 decorations are near each person. Two people take 2400 of the 3000 entries, so the
// third gets the 600 that remain: its list is cut after decoration 599, not dropped. The carried
// items fill the item array yet use no entries.
TEST_F(NearLists, ThePoolKeepsThreeThousandEntries) {
    player->pos = FixVec{};
    DCB* second = At(1, 0, 0, 0, 0, &itemdef_Table[kDefSoldier]);
    for (int32_t i = 0; i < kDcbDecorations; ++i) At(kDeco0 + i, 0, 0, 0, kUnit);
    for (int32_t i = 0; i < kDcbItems; ++i) At(kItem0 + i, 0, 0, 0, kUnit)->flags |= DCB_CARRIED;
    obj_RelinkAll();
    EXPECT_EQ(player->contactCount, 1200);
    EXPECT_EQ(second->contactCount, 1200);
    DCB* third = At(2, 0, 0, 0, 0, &itemdef_Table[kDefSoldier]);
    obj_RelinkAll();
    EXPECT_EQ(third->contactCount, 600);
    EXPECT_EQ(objnear_PoolFill, kNearPoolSize);
    EXPECT_EQ(third->contacts[599], dcb_FromIndex(kDeco0 + 599));
}

// The full rebuild's grid gives the lists the walk of the arrays gives, to
// the pool's cut, over random worlds: crowded and sparse, small and huge
// radii, carried and empty slots, every lister kind.
TEST_F(NearLists, TheRebuildGivesTheWalksListsOverRandomWorlds) {
    ItemDef* kinds[] = {&itemdef_Table[kDefCarrier], &itemdef_Table[kDefSoldier], &itemdef_Table[kDefCrate],
                        &itemdef_Table[kDefBuilding]};
    uint32_t seed = 12345;
    // Dropping the low eight bits avoids the weak low bits of this kind of generator, whose short
    // periods would show in the small remainders taken below. The fixed seed gives the same worlds
    // each time a build is run.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int32_t world = 0; world < 24; ++world) {
        Fresh();
        const int32_t spread = (world % 4 == 0 ? 8 : world % 4 == 1 ? 300 : 4096) * kUnit;
        const int32_t counts[3] = {static_cast<int32_t>(next() % kDcbPeople) + 1,
                                   static_cast<int32_t>(next() % kDcbItems) + 1,
                                   static_cast<int32_t>(next() % kDcbDecorations) + 1};
        const int32_t firsts[3] = {0, kItem0, kDeco0};
        for (int32_t a = 0; a < 3; ++a) {
            for (int32_t i = 0; i < counts[a]; ++i) {
                if (next() % 16 == 0) continue;  // an empty slot
                DCB* d = At(firsts[a] + i, static_cast<int32_t>(next() % spread) - spread / 2,
                            static_cast<int32_t>(next() % spread) - spread / 2,
                            static_cast<int32_t>(next() % (4 * kUnit)), static_cast<int32_t>(next() % (6 * kUnit)),
                            kinds[next() % 4]);
                if (next() % 10 == 0) d->flags |= DCB_CARRIED;
                // About one object in fifty gets an extreme radius: the largest signed 32-bit
                // value, to which no reach can be added in 32 bits without overflow, or -3.0,
                // which takes a reach of 2.0 below zero. Both ways of building must treat them
                // alike.
                if (next() % 50 == 0) d->radius = next() % 2 ? 0x7fffffff : -3 * kUnit;
            }
        }
        obj_RelinkAll();
        std::vector<std::vector<DCB*>> grid;
        std::vector<DCB*> listers;
        // The listers are gathered as people, then items, because the pool is handed out in turn:
        // another order would move the cut to a different list once the pool is full.
        for (int32_t i = 0; i < dcb_PeopleCount; ++i) listers.push_back(&dcb_People[i]);
        for (int32_t i = 0; i < dcb_ItemCount; ++i)
            if (dcb_Items[i].defIndex != 0 && !(dcb_Items[i].flags & DCB_CARRIED)) listers.push_back(&dcb_Items[i]);
        for (DCB* d : listers) grid.push_back(List(d));
        const int32_t fill = objnear_PoolFill;
        // Emptying the pool lets the walk start from the same state as the rebuild. The grid's
        // lists were copied out before this, since the walk fills the pool again.
        objnear_PoolFill = 0;
        for (size_t i = 0; i < listers.size(); ++i) {
            obj_BuildNearList(listers[i]);
            ASSERT_EQ(List(listers[i]), grid[i]) << "world " << world << " lister " << i;
        }
        EXPECT_EQ(objnear_PoolFill, fill) << world;
    }
}

// ---- Thrown objects.

class Thrown : public Pass {
protected:
    DCB* Throw(FixVec at, FixVec velocity) {
        DCB* d = Object(kItem0 + 3);
        d->pos = at;
        d->velocity = velocity;
        d->controlUpdate = obj_ThrownUpdate;
        return d;
    }
};

// One call moves the object by twice its horizontal velocity: 1.0 takes x to 2.0, or 131072. Drag
// takes off a 64th, 65536 - 1024 = 64512, and gravity takes 334 off the vertical speed, which
// makes -1002 after three calls. The first call leaves z alone because the vertical speed was
// still zero.
TEST_F(Thrown, AHullLessItemAloneFliesWithDragAndGravity) {
    DCB* d = Throw(FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    world_StepCounter = 1;
    obj_ThrownUpdate(d);
    EXPECT_EQ(d->pos.x, 131072);
    EXPECT_EQ(d->pos.y, 0);
    EXPECT_EQ(d->pos.z, 655360);
    EXPECT_EQ(d->velocity.x, 64512);
    EXPECT_EQ(d->velocity.z, -334);
    EXPECT_EQ(d->prevPose.pos.z, 10 * kUnit);
    obj_ThrownUpdate(d);
    obj_ThrownUpdate(d);
    EXPECT_EQ(d->pos.x, 387102);
    EXPECT_EQ(d->pos.y, 0);
    EXPECT_EQ(d->pos.z, 653857);
    EXPECT_EQ(d->velocity.x, 62512);
    EXPECT_EQ(d->velocity.y, 0);
    EXPECT_EQ(d->velocity.z, -1002);
}

// The fall speed is held to -65535..65534.
TEST_F(Thrown, TheFallSpeedIsClamped) {
    DCB* d = Throw(FixVec{0, 0, 1000 * kUnit}, FixVec{0, 0, -65535});
    obj_ThrownUpdate(d);
    EXPECT_EQ(d->velocity.z, -65535);
    d->velocity.z = 70000;
    obj_ThrownUpdate(d);
    EXPECT_EQ(d->velocity.z, 65534);
}

// At rest: a bouncing object waits, any other takes its definition's control
// update back.
TEST_F(Thrown, AtRestItTakesItsDefinitionsUpdateBackUnlessBouncing) {
    itemdef_Table[kDefCrate].update = RecordUpdate;
    for (const uint8_t bounces : {0, 2}) {
        DCB* d = Throw(FixVec{0, 0, kUnit}, FixVec{});
        d->bounceCount = bounces;
        obj_ThrownUpdate(d);
        EXPECT_EQ(d->controlUpdate, bounces ? obj_ThrownUpdate : RecordUpdate) << int{bounces};
        EXPECT_EQ(d->pos.z, kUnit);
    }
}

// The support's velocity carries it; a support no longer live carries
// nothing.
TEST_F(Thrown, ASupportCarriesItWhileLive) {
    DCB* deck = Object(kItem0 + 9);
    deck->velocity = FixVec{0, 2 * kUnit, 0};
    for (const bool freed : {false, true}) {
        DCB* d = Throw(FixVec{0, 0, 10 * kUnit}, FixVec{});
        // The support is held as a reference, not a plain pointer, so it can be told apart from
        // whatever takes the slot later.
        d->support = dcb_MakeRef(deck);
        if (freed) {
            dcb_FreeSlot(deck);
            Object(kItem0 + 9)->velocity = FixVec{0, 2 * kUnit, 0};  // another object in the slot
        }
        obj_ThrownUpdate(d);
        EXPECT_EQ(d->pos.y, freed ? 0 : 4 * kUnit) << freed;
    }
}

TEST_F(Thrown, BouncesOffAFloorFaceOrReversesWithoutOne) {
    // One face with its normal straight up, 0x4000 being 1.0 in a normal with 14 fraction bits.
    // Index 0 is therefore the only valid face, and index 1 is the first out of range.
    FakeCollision floor{{{0, 0, 0x4000}}};
    static ModelRecord model{};  // no collision data: no part matrices
    // The floor face keeps nine tenths of the speed along it, 65536 to 58982, and sends back about
    // a third of the speed into it, -131072 to 43646. Without a usable face x changes sign, z
    // keeps its downward speed and lean becomes 1.
    const struct {
        const char* name;
        bool withModel;
        int32_t face;
        FixVec velocity;
        int32_t lean;
    } cases[] = {
        {"floor face", true, 0, {58982, 0, 43646}, 0},
        {"face out of range", true, 1, {-kUnit, 0, -2 * kUnit}, 1},
        {"no model", false, 0, {-kUnit, 0, -2 * kUnit}, 1},
    };
    for (const auto& c : cases) {
        DCB* d = Throw(FixVec{}, FixVec{kUnit, 0, -2 * kUnit});
        d->lean = 0;
        DCB* hit = Object(kDeco0);
        math_FixIdentity(&hit->matrix);
        hit->model = c.withModel ? &model : nullptr;
        if (hit->model != nullptr) fake_UseCollision(hit->model, &floor);
        SegmentQuery q{};
        q.hitFace = c.face;
        obj_ReflectVelocity(d, &q, hit);
        EXPECT_EQ(d->velocity.x, c.velocity.x) << c.name;
        EXPECT_EQ(d->velocity.y, c.velocity.y) << c.name;
        EXPECT_EQ(d->velocity.z, c.velocity.z) << c.name;
        EXPECT_EQ(d->lean, c.lean) << c.name;
    }
}

// A box hull of half-size 1.0 around the object's own position: its own
// segment starts inside it, and it skips itself.
TEST_F(Thrown, AnItemWithHullsSkipsItself) {
    HullModel box({{hull_Box(kHullConvex, 0, 0, 0, kUnit, kUnit, kUnit)}});
    DCB* d = Throw(FixVec{0, 0, 10 * kUnit}, FixVec{kUnit, 0, 0});
    d->radius = 2 * kUnit;
    d->model = box.record();
    // The same hull on a decoration ahead: it is met.
    DCB* wall = Object(kDeco0);
    wall->pos = FixVec{4 * kUnit, 0, 10 * kUnit};
    wall->radius = 2 * kUnit;
    wall->model = d->model;
    world_StepCounter = 1;
    obj_ThrownUpdate(d);
    EXPECT_EQ(d->pos.x, 131072);  // the whole step: its own hull is not met
    // A last bounce off the wall: the wall gives no face, so the velocity
    // turns back, and the object stops with its definition's update.
    wall->pos.x = 7 * kUnit / 2;
    d->velocity = FixVec{kUnit, 0, 0};
    // With one bounce left, this hit brings the count to 0, and the object then loses its speed
    // and goes back to the definition's update.
    d->bounceCount = 1;
    obj_ThrownUpdate(d);
    // The end (3.0) plus the distance to the wall's centre (1.5), past its
    // face at 2.5.
    EXPECT_EQ(d->pos.x, 9 * kUnit / 2);
    EXPECT_EQ(d->pos.z, 10 * kUnit);
    EXPECT_EQ(d->lean, 1);
    EXPECT_EQ(d->bounceCount, 0);
    EXPECT_EQ(d->velocity.x, 0);
    EXPECT_EQ(d->controlUpdate, itemdef_Table[kDefCrate].update);
}

using ThrownOnTerrain = WorldTerrainTest;

TEST_F(ThrownOnTerrain, BelowHeightZeroItIsPutOnTheTerrain) {
    player_LocalObject = Place(0, &itemdef_Table[kDefPlayer], 1);
    DCB* d = Place(kItem0, &itemdef_Table[kDefCrate], 2);
    dcb_ItemCount = 1;
    const int32_t x = 100 * kUnit, y = -100 * kUnit;
    d->pos = FixVec{x, y, kUnit / 2};
    d->velocity = FixVec{0, 0, -kUnit};
    obj_ThrownUpdate(d);
    // A terrain height of zero would not tell being put on the terrain from being stopped at
    // height zero, so the place must have another height.
    ASSERT_NE(polytrn_GetHeight(x, y), 0);
    EXPECT_EQ(d->pos.z, polytrn_GetHeight(x, y));
    EXPECT_EQ(d->velocity.z, 0);
}

// ---- Falling objects.

TEST_F(ThrownOnTerrain, AFallLandsOnTheTerrainOrATracedRoofAndTakesItsUpdate) {
    ItemDef* flag = Define(20, 4093);
    ItemDef* crate = &itemdef_Table[kDefCrate];
    const int32_t x = 100 * kUnit, y = -100 * kUnit;
    const int32_t ground = polytrn_GetHeight(x, y);
    ASSERT_GT(ground, 0);
    enum Under { kTerrain, kRoof, kDeadRoof };
    // Each fall starts 3.0 above the ground at a speed of -4.0, so one call would end below the
    // terrain. The trace reports the roof 1.0 along the way, which puts the landing at ground +
    // 2.0. A dead roof still becomes the support, but with the follow update in place of the ride
    // update. A flag on bare terrain, and an object without a definition, end with no update.
    const struct {
        const char* name;
        ItemDef* def;
        Under under;
        int32_t z;
        CtrlUpdateFn update;
    } cases[] = {
        {"crate on terrain", crate, kTerrain, ground, ctrl_RideSupport},
        {"crate on a roof", crate, kRoof, ground + 2 * kUnit, ctrl_RideSupport},
        {"crate on a dead roof", crate, kDeadRoof, ground + 2 * kUnit, obj_FollowSupport},
        {"flag on a roof", flag, kRoof, ground + 2 * kUnit, ctrl_RideSupport},
        {"flag on terrain", flag, kTerrain, ground, nullptr},
        {"no definition", nullptr, kTerrain, ground, nullptr},
    };
    for (const auto& c : cases) {
        dcb_AllocArrays();
        // Queued hits outlast a case, so they are cleared here; otherwise a terrain case would
        // still meet the roof of the case before.
        combat_Fake.traceHitCount = 0;
        DCB* roof = Place(kDeco0, &itemdef_Table[kDefBuilding], 3);
        dcb_DecorationCount = 1;
        if (c.under == kDeadRoof) roof->flags |= DCB_DEAD;
        DCB* d = Place(kItem0, crate, 2);
        d->def = c.def;
        dcb_ItemCount = 1;
        d->pos = FixVec{x, y, ground + 3 * kUnit};
        d->velocity = FixVec{kUnit / 4, 0, -4 * kUnit};
        d->controlUpdate = obj_FallUpdate;
        if (c.under != kTerrain) combat_Fake.traceHits[combat_Fake.traceHitCount++] = {roof, kUnit};
        obj_FallUpdate(d);
        EXPECT_EQ(d->pos.x, x + kUnit / 4) << c.name;
        EXPECT_EQ(d->pos.z, c.z) << c.name;
        EXPECT_EQ(dcb_Resolve(d->support), c.under == kTerrain ? nullptr : roof) << c.name;
        EXPECT_EQ(d->velocity.x, 0) << c.name;
        EXPECT_EQ(d->controlUpdate, c.update) << c.name;
    }
}

TEST_F(Pass, AFallAboveTheGroundMovesAndGathersSpeed) {
    DCB* d = Object(kItem0);
    d->pos = FixVec{0, 0, 10 * kUnit};
    d->velocity = FixVec{kUnit, 0, -kUnit};
    d->controlUpdate = obj_FallUpdate;
    obj_FallUpdate(d);
    EXPECT_EQ(d->pos.x, kUnit);
    EXPECT_EQ(d->pos.z, 9 * kUnit);
    EXPECT_EQ(d->velocity.z, -kUnit - 167);
    EXPECT_EQ(d->controlUpdate, obj_FallUpdate);
    EXPECT_EQ(d->matrix.m[0][3], kUnit);
}

// ---- The local player's turning keys and gauges.

TEST_F(Pass, PitchIsClampedToStraightUpAndDown) {
    // A BinAngle wraps at a full turn, so 0x40000000 is straight up and 0xc0000000 straight down.
    // Angles past up, as far as half a turn at 0x80000000, are held to up; from 0x80000001 to
    // 0xbfffffff they are held to down.
    const struct {
        BinAngle pitch, clamped;
    } cases[] = {{0x3fffffff, 0x3fffffff}, {0x40000000, 0x40000000}, {0x40000001, 0x40000000},
                 {0x80000000, 0x40000000}, {0x80000001, 0xc0000000}, {0xbfffffff, 0xc0000000},
                 {0xc0000000, 0xc0000000}, {0, 0}};
    for (const auto& c : cases) {
        player->pitch = c.pitch;
        obj_PlayerTurnKeys();
        EXPECT_EQ(player->pitch, c.clamped) << std::hex << c.pitch;
    }
}

TEST_F(Pass, TheKeysTurnByTheirStepUnlessLocked) {
    // Bits 0x1000 and 0x2000 turn yaw up and down, 0x4000 and 0x8000 do the same for pitch, and
    // 0x800 halves the step from 0x1fffffe to 0xffffff. Downward steps from 0 wrap, hence the
    // casts. The last case presses two keys under the lock, and neither angle changes.
    const struct {
        uint32_t bits, lock;
        BinAngle yaw, pitch;
    } cases[] = {
        {0x1000, 0, 0x1fffffe, 0},
        {0x2000 | 0x800, 0, static_cast<BinAngle>(-0xffffff), 0},
        {0x4000, 0, 0, 0x1fffffe},
        {0x8000 | 0x800, 0, 0, static_cast<BinAngle>(-0xffffff)},
        {0x1000 | 0x4000, kInputLockTurning, 0, 0x50000000},
    };
    for (const auto& c : cases) {
        player->yaw = 0;
        player->pitch = c.lock ? 0x50000000 : 0;  // left unclamped while locked
        player->commandBits = c.bits;
        input_LockWord = c.lock;
        view_Requests[1] = 1;
        view_Flags[0] = view_Flags[1] = 7;
        obj_PlayerTurnKeys();
        EXPECT_EQ(player->yaw, c.yaw) << std::hex << c.bits;
        EXPECT_EQ(player->pitch, c.pitch) << std::hex << c.bits;
        // The view's requests are taken, locked or not.
        EXPECT_EQ(view_Flags[0], 1);
        EXPECT_EQ(view_Flags[1], 0);
        EXPECT_EQ(view_Requests[1], 0);
    }
}

TEST_F(Pass, TheViewsRequestsBecomeItsFlagsInOrder) {
    // The first request gives flags 0 and 1, the second 1 and 0, the third 0 and 0. When the first
    // two come together the second wins, and with no request the flags keep what they had.
    const struct {
        uint8_t requests[3];
        int32_t flags[2];
    } cases[] = {{{1, 0, 0}, {0, 1}}, {{0, 1, 0}, {1, 0}}, {{0, 0, 1}, {0, 0}}, {{1, 1, 0}, {1, 0}}, {{0, 0, 0}, {5, 5}}};
    // The requests are taken even without a local player, so the call must deal with them before
    // it gives up for want of an object to turn.
    player_LocalObject = nullptr;
    for (const auto& c : cases) {
        std::memcpy(view_Requests, c.requests, sizeof view_Requests);
        view_Flags[0] = view_Flags[1] = 5;
        obj_PlayerTurnKeys();
        EXPECT_EQ(view_Flags[0], c.flags[0]);
        EXPECT_EQ(view_Flags[1], c.flags[1]);
        EXPECT_EQ(view_Requests[0] | view_Requests[1] | view_Requests[2], 0);
    }
}

TEST_F(Pass, ASeatOrGunPlacesItsUser) {
    ItemDef* seat = Define(21, 4700, ITEMDEF_PLAYER_CONTROL, ITEMDEF_KIND_VEHICLE);
    const struct {
        ItemDef* def;
        int32_t gunPlacements;
    } cases[] = {{&itemdef_Table[kDefGun], 1}, {seat, 0}, {&itemdef_Table[kDefCrate], 0}};
    for (const auto& c : cases) {
        player->vehicle = Object(kItem0, c.def);
        fake_ResetLog();
        obj_PlayerTurnKeys();
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "ewep_PlaceUserAtGun"), c.gunPlacements);
    }
}

TEST_F(Pass, TheGaugesAreSmoothedAndGiveTheirRegisters) {
    ItemDef* def = &itemdef_Table[kDefPlayer];
    def->secondMax = 200;
    // A register is the gauge over its maximum, held to 0..1 in 16.16: 50 of 100 gives 0x8000, and
    // 50 of 200 gives 0x4000. A gauge of 150 is held to 0x10000 and one of -1 to 0. A maximum of
    // zero gives 0 whatever the gauge holds.
    const struct {
        int16_t hitPoints;
        float health, second;
        int32_t healthRegister, secondRegister;
    } cases[] = {
        {100, 50.0f, 50.0f, 0x8000, 0x4000},
        {100, 150.0f, 200.0f, 0x10000, 0x10000},
        {100, -1.0f, 0.0f, 0, 0},
        {0, 50.0f, 50.0f, 0, 0x4000},
    };
    const int32_t health = ctrlreg_FindIndex("HUD_HEALTH"), mana = ctrlreg_FindIndex("HUD_MANA");
    for (const auto& c : cases) {
        def->hitPoints = c.hitPoints;
        objpass_Gauges[0] = c.health;
        objpass_Gauges[1] = c.second;
        obj_SetGaugeRegisters();
        EXPECT_EQ(ctrlreg_Values[health], c.healthRegister) << c.health;
        EXPECT_EQ(ctrlreg_Values[mana], c.secondRegister) << c.second;
    }
    // Each step closes an eighth of the gap to the session's value: from 0 towards 80 it adds 10,
    // and from 16 towards 0 it takes off 2, giving 14.
    objpass_Gauges[0] = 0.0f;
    objpass_Gauges[1] = 16.0f;
    session_Fake.localHitPoints = 80;
    session_Fake.localSecondGauge = 0;
    obj_StepGauges();
    EXPECT_FLOAT_EQ(objpass_Gauges[0], 10.0f);
    EXPECT_FLOAT_EQ(objpass_Gauges[1], 14.0f);
}

}  // namespace
