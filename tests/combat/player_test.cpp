// The local player on the real combat and world code: its set-up at mission
// start (the object search, slot 54, the log lines, a re-entry that keeps
// the weapons), its weapon selection (a slot's fallbacks, the category keys'
// cycle), the weapon model's moves and the zoom view, hit flashes, the
// sight overlays' sizes, drops and the team goal search; picking up a
// weapon, whether a weapon is drawn, the mouse handler, the weapon lying on
// the ground, the host's loads of its clients' character models, and the
// game loop's step running the player's upkeep.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "combat/charattr.h"
#include "combat/combat.h"
#include "combat/player.h"
#include "combat/weapon_types.h"
#include "combat/wpn_state.h"
#include "combat/wpnslots.h"
#include "combat_fixture.h"
#include "fakes/player_sends_fake.h"
#include "frontend/frontend.h"
#include "gfx/model_file.h"
#include "hud/hud.h"
#include "mission/mission.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/input_cmd.h"
#include "runtime/sys_mouse.h"
#include "session/session.h"
#include "world/camera.h"
#include "world/dcb.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Ammunition classes, used as indexes into player_WeaponSet.pools. Having two lets a test give
// rounds to one class and leave the other alone.
constexpr int32_t kClass9mm = 9;
constexpr int32_t kClassGrenade = 12;
constexpr uint32_t kPlayerId = 77;

// The block holds kWeaponRanks slots per category, one after another, so category 2 with rank 7 is
// 2 * kWeaponRanks + 7. The rank must stay below kWeaponRanks, or the result falls into the next
// category.
int32_t SlotOf(int32_t category, int32_t rank) { return category * kWeaponRanks + rank; }

// Sets up the world arrays, the weapon types and one soldier definition, with no player chosen. A
// test either places a Person and runs player_initPlayer, or skips the start of the mission and
// uses Fill to point player_State at an object and its weapons.
class PlayerTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        dcb_AllocArrays();
        wpn_InitTypes();
        item_NewDef();  // index 0 means none
        soldierDef = item_NewDef();
        // The placeholder profile's loadout: M9, M16, Frag.
        Type(1, "M9", 1, 0, kClass9mm, 1);
        // Shares its ammunition class with the M9, so the two weapons' starting rounds add up in
        // one pool.
        Type(2, "M16", 2, 0, kClass9mm, 1);
        Type(3, "Frag", 3, 0, kClassGrenade, 3);
    }
    void TearDown() override {
        dcb_FreeArrays();
        CombatTest::TearDown();
    }
    // Record i of the weapon types: its category, rank, class and weapon class.
    static WeaponType* Type(int32_t i, const char* name, int32_t category, int32_t rank, int32_t ammoClass,
                            int32_t weaponClass, uint32_t flags = 0) {
        // Overwrites the record in place and does not put the weapon in the player's block; Fill
        // or wpnslots_AddType does that.
        WeaponType* t = &wpn_Types[i];
        std::snprintf(t->name, sizeof t->name, "%s", name);
        // Done after the name is written, since it indexes the type by that name. The loadout
        // names its weapons, so it depends on this.
        wpn_IndexTypeName(i);
        t->category = category;
        t->rank = rank;
        t->ammoclass = ammoClass;
        t->weapon_class = weaponClass;
        t->flags = flags;
        t->clipsize = -1;
        t->clipslot = kClipStores;
        // With one unit per round, two types of one class bring 20 to its pool, the figure the
        // loadout test expects.
        t->startrounds = 10;
        t->unitsPerRound = 1;
        return t;
    }
    // A person in slot i of the people, a player with the object id when asked.
    DCB* Person(int32_t i, uint32_t objectId, bool player) {
        // Sets just these fields and leaves the rest of the record as it was, so a weapon or
        // vehicle from earlier use stays unless the caller clears it.
        DCB* d = &dcb_People[i];
        d->def = soldierDef;
        d->defIndex = static_cast<uint32_t>(item_IndexOfDef(soldierDef));
        d->objectId = objectId;
        // A player starts out marked as carried; player_initPlayer is expected to take that flag
        // off again.
        d->flags = player ? DCB_PLAYER | DCB_CARRIED : 0;
        return d;
    }
    // Gives the weapon's index by pointer difference, so the object's weapon must be null or point
    // into player_WeaponSet.slots. Null comes back as -1.
    static int32_t CurrentSlot(const DCB* object) {
        if (object->weapon == nullptr) return -1;
        return static_cast<int32_t>(object->weapon - player_WeaponSet.slots);
    }
    // Empties the block and gives it the types, owned by the object in play.
    static void Fill(DCB* object, std::initializer_list<WeaponType*> types) {
        // Leaves the object without a current weapon, so a test selects one itself. Rounds that a
        // test depends on are written to the pools after this call, not before.
        object->flags &= ~DCB_CARRIED;
        wpnslots_ClearAll(player_WeaponSet.slots, dcb_MakeRef(object));
        for (WeaponType* t : types) wpnslots_AddType(player_WeaponSet.slots, t, dcb_MakeRef(object));
        player_State.object = dcb_MakeRef(object);
        player_State.weapons = &player_WeaponSet;
        object->weapon = nullptr;
    }
    ItemDef* soldierDef = nullptr;
};

// Both the player flag and the object id must match. The two people here each satisfy one
// condition and fail the other, so a search that checked just one of them would pick somebody.
TEST_F(PlayerTest, SetUpFindsOnlyAPlayerOfTheStartRecordsObjectId) {
    Person(0, kPlayerId, false);  // the id, but no player
    Person(1, kPlayerId + 1, true);
    mission_StartRecord.playerObjectId = kPlayerId;
    EXPECT_EQ(player_initPlayer(), 0);
    EXPECT_EQ(dcb_Resolve(player_State.object), nullptr);
    // The sight size gets its default even though the search failed, while the log lines belong to
    // a successful set-up.
    EXPECT_EQ(player_State.dotSize, 1);
    EXPECT_THAT(ErrorLog(), Not(HasSubstr("player_init")));
}

TEST_F(PlayerTest, SetUpLoadsTheLoadoutSelectsSlot54AndSaysSo) {
    DCB* player = Person(2, kPlayerId, true);
    mission_StartRecord.playerObjectId = kPlayerId;
    mission_StartRecord.characterSlot = 3;
    // The name fills its field with no terminator, so the copy into the object has to end it: 16
    // letters go in, and 15 with a terminator come out.
    std::memcpy(mission_StartRecord.playerName, "ABCDEFGHIJKLMNOP", kStartPlayerNameSize);  // unterminated
    ASSERT_EQ(player_initPlayer(), 1);
    EXPECT_EQ(dcb_Resolve(player_State.object), player);
    EXPECT_EQ(player_LocalObject, player);
    EXPECT_EQ(player_State.selectedSlot, kPlayerStartSlot);
    EXPECT_EQ(CurrentSlot(player), kPlayerStartSlot);
    // The start slot holds the Frag, which is record 3 of the weapon types.
    EXPECT_EQ(player->weaponIndex, 3);
    EXPECT_EQ(player_WeaponSet.slots[SlotOf(1, 0)].type, &wpn_Types[1]);
    EXPECT_EQ(player_WeaponSet.slots[SlotOf(2, 0)].type, &wpn_Types[2]);
    // 10 rounds from the M9 and 10 from the M16, both in the 9mm class. The starting count kept in
    // player_State has to agree with the pool.
    EXPECT_EQ(player_WeaponSet.pools[kClass9mm], 20);
    EXPECT_EQ(player_State.startRounds[kClass9mm], 20);
    EXPECT_STREQ(player->name, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(player->playerSlot, 3);
    // In 16.16 fixed point this is 0.7 of a unit.
    EXPECT_EQ(player->eyeOffset.z, 0xB333);
    EXPECT_EQ(player->flags & DCB_CARRIED, 0u);
    const std::string log = ErrorLog();
    EXPECT_THAT(log, HasSubstr("player_initPlayer: not using net weapon slots - "));
    EXPECT_THAT(log, HasSubstr("player_initplayer: loading all weapons for dev - "));
    // The order matters as well as the presence: the choice against the net slots is logged before
    // the loadout is.
    EXPECT_LT(log.find("not using net"), log.find("loading all weapons"));
}

TEST_F(PlayerTest, AReEntryThatKeepsTheWeaponsRestoresTheBlockInsteadOfTheLoadout) {
    DCB* player = Person(0, kPlayerId, true);
    mission_StartRecord.playerObjectId = kPlayerId;
    ASSERT_EQ(player_initPlayer(), 1);
    // During the mission: a weapon outside the loadout, the M16 current and half empty.
    wpnslots_AddType(player_WeaponSet.slots, Type(4, "M24", 2, 3, kClass9mm, 1, kWeaponScoped), player_State.object);
    // The current weapon differs from the start slot, so the second entry can be seen to restore
    // the selection instead of choosing slot 54 again.
    player_SelectWeaponSlot(SlotOf(2, 0));
    player_WeaponSet.slots[SlotOf(2, 0)].roundsInClip = 7;
    player_KeepWeapons = 1;
    // The block is saved while its owner still exists; the object's record is wiped just below.
    player_KeepWeaponBlock();

    // The next entry: a new object in another record.
    std::memset(static_cast<void*>(player), 0, sizeof *player);
    // A different record from the first, so owner references saved with the block point at the
    // wrong object until the entry rewrites them.
    DCB* again = Person(5, kPlayerId, true);
    ASSERT_EQ(player_initPlayer(), 1);
    EXPECT_EQ(CurrentSlot(again), SlotOf(2, 0));
    EXPECT_EQ(player_WeaponSet.slots[SlotOf(2, 3)].type, &wpn_Types[4]);
    EXPECT_EQ(player_WeaponSet.slots[SlotOf(2, 0)].roundsInClip, 7);
    // Covers the empty slots too: the owner must be rewritten in the whole block, not just where
    // there is a weapon.
    for (const WeaponSlot& slot : player_WeaponSet.slots) ASSERT_EQ(dcb_Resolve(slot.owner), again);
    EXPECT_THAT(ErrorLog(), HasSubstr("not using net weapon slots"));
    const std::string log = ErrorLog();
    // The log collects the lines of both entries. Finding the text at the same place from the
    // front and from the back means it was written once.
    EXPECT_EQ(log.find("loading all weapons"), log.rfind("loading all weapons"));  // the first entry's only
}

TEST_F(PlayerTest, ASlotFallsBackToItsCategoryThenToAllSlots) {
    DCB* player = Person(0, kPlayerId, true);
    WeaponType* pistol = Type(5, "P", 1, 4, kClass9mm, 2);
    WeaponType* rifle = Type(6, "R", 2, 7, kClass9mm, 1);
    struct Case {
        const char* what;
        bool withPistol, withRifle;
        int32_t n, result, slot;
    };
    // The pistol is in category 1 at rank 4, the rifle in category 2 at rank 7. Asking for slot
    // (1, 0) finds it empty and takes the category's first weapon, at (1, 4). Asking for (5, 0)
    // finds no weapon in category 5 and takes the lowest filled slot of the block. An index
    // outside the block goes straight to that last search.
    const Case cases[] = {
        {"its own slot", true, true, SlotOf(2, 7), 1, SlotOf(2, 7)},
        {"the category's first", true, true, SlotOf(1, 0), 1, SlotOf(1, 4)},
        {"the first of all", true, true, SlotOf(5, 0), 1, SlotOf(1, 4)},
        {"-1, the first of all", false, true, -1, 1, SlotOf(2, 7)},
        {"beyond the block", false, true, 500, 1, SlotOf(2, 7)},
        {"nothing anywhere", false, false, SlotOf(1, 0), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting with no current weapon makes the last case meaningful: a failed selection must
        // leave the weapon null, which reads as -1.
        Fill(player, {});
        if (c.withPistol) wpnslots_AddType(player_WeaponSet.slots, pistol, player_State.object);
        if (c.withRifle) wpnslots_AddType(player_WeaponSet.slots, rifle, player_State.object);
        EXPECT_EQ(player_SelectWeaponSlot(c.n), c.result);
        EXPECT_EQ(CurrentSlot(player), c.slot);
    }
}

TEST_F(PlayerTest, TheCategoryKeyCyclesToTheNextWeaponWithAmmunitionOrNeedingNone) {
    DCB* player = Person(0, kPlayerId, true);
    WeaponType* a = Type(5, "A", 4, 0, kClass9mm, 3);
    WeaponType* dry = Type(6, "Dry", 4, 2, kClassGrenade, 3);  // no rounds: passed over
    // It shares the dry weapon's ammunition class, so what lets it through is its weapon class of
    // 1 and not any rounds.
    WeaponType* knife = Type(7, "Knife", 4, 5, kClassGrenade, 1);  // primary: needs none
    WeaponType* b = Type(8, "B", 4, 9, kClass9mm, 3);
    Fill(player, {&wpn_Types[2], a, dry, knife, b});
    // Rounds are given here to the class of A and B, the two that need them to be chosen.
    player_WeaponSet.pools[kClass9mm] = 30;
    ASSERT_EQ(player_SelectWeaponSlot(SlotOf(2, 0)), 1);
    // The key is given as the first slot of its category, whatever rank is current.
    const int32_t key = SlotOf(4, 0);
    // The first press comes from category 2 and lands on rank 0. The next passes over rank 2,
    // which is dry, to the knife at 5, then 9, and the last wraps round to rank 0.
    const int32_t expected[] = {SlotOf(4, 0), SlotOf(4, 5), SlotOf(4, 9), SlotOf(4, 0)};
    for (int32_t want : expected) {
        player_SelectWeaponCategory(key);
        EXPECT_EQ(CurrentSlot(player), want);
        EXPECT_EQ(player_State.selectedSlot, want);
    }
    // A reloading weapon of the category stays; a rider's key does nothing.
    player->weapon->currentState = kWeaponStateReload;
    // Other usable weapons are in the category, so it is the reload alone that holds the
    // selection.
    player_SelectWeaponCategory(key);
    EXPECT_EQ(CurrentSlot(player), SlotOf(4, 0));
    EXPECT_EQ(player_IsReloading(), 1);
    // The reload is ended first, so that riding is the one thing left to stop the key.
    player->weapon->currentState = 0;
    DCB vehicle{};
    player->vehicle = &vehicle;
    player_SelectWeaponCategory(key);
    EXPECT_EQ(CurrentSlot(player), SlotOf(4, 0));
    (void)a;
    (void)b;
}

// The weapon model's moves and the zoom view, stepped as the player's
// per-step update steps them.
class PlayerViewTest : public PlayerTest {
protected:
    // Places a living local player but gives it no weapons; tests do that with Fill. Local output
    // is switched on because the player's upkeep is not run for a dedicated host, and the sine
    // table is built before tests that work from the player's yaw.
    void SetUp() override {
        PlayerTest::SetUp();
        player = Person(0, kPlayerId, true);
        player_State.object = dcb_MakeRef(player);
        mp_LocalOutput = 1;
        math_InitSineTable();
    }
    // The type's rank equals its record number, so record 10 is found at SlotOf(6, 10). The
    // resting pose goes into both pos and poseCopy and the zoomed one into tpos. They differ by
    // 30, 6 and 30 in the first three values, so an arrival on one cannot be mistaken for the
    // other.
    WeaponType* Optic(int32_t i, uint32_t flags) {
        WeaponType* t = Type(i, "Optic", 6, i, kClass9mm, 1, flags);
        const int32_t pos[6] = {30, 10, -15, 0, 0, 0};
        const int32_t zoom[6] = {0, 4, -45, 0, 0, 0};
        for (int32_t k = 0; k < 6; ++k) {
            t->pos[k] = t->poseCopy[k] = pos[k];
            t->tpos[k] = zoom[k];
        }
        return t;
    }
    // Compares the first three values of the current pose exactly; the other three are zero in
    // both of Optic's poses.
    static bool At(const int32_t* pose) {
        for (int32_t k = 0; k < 3; ++k) {
            if (player_Beside.transitionOutput[k] != pose[k]) return false;
        }
        return true;
    }
    DCB* player = nullptr;
};

TEST_F(PlayerViewTest, ZoomingMovesInFifteenStepsAndOnlyForScopedOrSightedWeapons) {
    struct Case {
        uint32_t flags;
        bool zooms;
    };
    const Case cases[] = {{kWeaponScoped, true}, {kWeaponSighted, true}, {kWeaponAuto | kWeaponBurst, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The cases share one player, so the zoom and the moves of the previous case are cleared
        // first.
        player_Reset();
        WeaponType* t = Optic(10, c.flags);
        Fill(player, {t});
        player_SelectWeaponSlot(SlotOf(6, 10));
        player_ToggleZoom();
        int32_t steps = 0;
        // The limit of 40 ends the loop for a weapon that does not zoom, whose pose does not reach
        // tpos. That case then expects steps to be exactly 40.
        while (steps < 40 && !At(t->tpos)) {
            player_StepHousekeeping();
            ++steps;
            if (!At(t->tpos)) {
                // While the weapon is still moving the view must stay unzoomed; it changes after
                // the arrival, not at the key press.
                EXPECT_EQ(player_State.zoomView, 0);
            }
        }
        if (!c.zooms) {
            EXPECT_EQ(steps, 40);
            EXPECT_EQ(player_State.zoomView, 0);
            EXPECT_EQ(player_Beside.zoomTransition.active, 0);
            continue;
        }
        EXPECT_EQ(steps, 15);
        // Reaching the pose and ending the move are separate steps: the pose matches after step
        // 15, and the 16th turns zoomView on.
        player_StepHousekeeping();  // the move ends: the view goes on
        EXPECT_EQ(player_State.zoomView, 1);
        // The two flags answer to different queries, so the one that belongs to the case's flag is
        // asked.
        EXPECT_EQ(c.flags == kWeaponScoped ? player_IsScoped() : player_IsSighted(), 1);
        // Out again in 15 steps, the view off at once.
        player_ToggleZoom();
        // Checked before any step is taken. Leaving the zoom drops the view first and moves the
        // weapon afterwards, the reverse of going in.
        EXPECT_EQ(player_State.zoomView, 0);
        for (steps = 0; steps < 40 && !At(t->poseCopy); ++steps) player_StepHousekeeping();
        EXPECT_EQ(steps, 15);
    }
}

TEST_F(PlayerViewTest, LoweringTheWeaponTakes31StepsAndAnEmplacedOneRisesInOne) {
    WeaponType* t = Optic(10, 0);
    Fill(player, {t});
    player_SelectWeaponSlot(SlotOf(6, 10));
    // The pose of a fully lowered weapon. It does not depend on the type's own poses.
    const int32_t lowered[3] = {-100, -20, -300};
    // 0 lowers the weapon and 1 raises it. Lowering also notes the current slot as the one being
    // switched from, which player_DropWeapon looks at.
    player_MoveWeaponModel(0);
    EXPECT_EQ(player_State.switchFromSlot, SlotOf(6, 10));
    int32_t steps = 0;
    for (; steps < 60 && !At(lowered); ++steps) player_StepHousekeeping();
    EXPECT_EQ(steps, 31);
    player_MoveWeaponModel(1);
    for (steps = 0; steps < 60 && !At(t->poseCopy); ++steps) player_StepHousekeeping();
    EXPECT_EQ(steps, 31);
    // Changes the same type while the weapon is up, so the lowering and raising that follow run
    // under the emplaced rule.
    t->flags = kWeaponEmplaced;
    player_MoveWeaponModel(0);
    // The number of steps down is not checked here; the loop just brings the weapon to the lowered
    // pose so that the rise starts from there.
    for (steps = 0; steps < 60 && !At(lowered); ++steps) player_StepHousekeeping();
    player_MoveWeaponModel(1);
    player_StepHousekeeping();
    EXPECT_TRUE(At(t->poseCopy));
}

TEST_F(PlayerViewTest, ThreeHitsBringTheRedFlashTo255AndLightTheHitIndicator) {
    DCB* shooter = Person(1, 900, false);
    // Each hit adds 120 up to a ceiling of 255: 120, 240, then 360 held at 255. The HUD's level
    // has to follow the same figures.
    const int32_t red[] = {120, 240, 255};
    const int32_t shake[] = {10, 20, 30};
    for (int32_t i = 0; i < 3; ++i) {
        player_HitFlash(player, shooter);
        EXPECT_EQ(player_State.flashRed, red[i]);
        EXPECT_EQ(hud_FlashLevel, red[i]);
        EXPECT_EQ(player_State.shake, shake[i]);
    }
    player_State.shake = 250;
    // The objects are swapped this time and the shake still rises: 250 plus 10 is 260, held at
    // 255.
    player_HitFlash(shooter, player);
    EXPECT_EQ(player_State.shake, 255);
}

TEST_F(PlayerViewTest, AScaledSightCoversHalfToAllOfItsRectangleByTheDotSize) {
    // The rectangle is given by its edges, 100 to 300 across and 200 to 600 down, so its centre is
    // (200, 400). The last field decides whether the dot size scales it.
    const WeaponSight scaled{nullptr, nullptr, 100, 200, 300, 600, 1};
    const WeaponSight fixed{nullptr, nullptr, 100, 200, 300, 600, 0};
    struct Case {
        const WeaponSight* sight;
        int32_t dotSize;
        int32_t rect[4];
    };
    // The covered part is (2 + dot size) / 4 of each side, kept about the centre. For size 1 that
    // is 150 by 300: 75 either side of 200 gives 125 to 275, and 150 either side of 400 gives 250
    // to 550. The fixed sight keeps its full rectangle even at size 0.
    const Case cases[] = {
        {&scaled, 0, {150, 300, 250, 500}},  // half of 200 x 400
        {&scaled, 1, {125, 250, 275, 550}},
        {&scaled, 2, {100, 200, 300, 600}},
        {&fixed, 0, {100, 200, 300, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dotSize);
        int32_t r[4];
        player_SightRect(c.sight, c.dotSize, r);
        EXPECT_THAT(r, ::testing::ElementsAreArray(c.rect));
    }
}

TEST_F(PlayerViewTest, ANotDropableWeaponStaysAndNothingIsSent) {
    WeaponType* knife = Type(10, "Knife", 0, 1, 0, 1, kWeaponNotDropable);
    WeaponType* rifle = Type(11, "Rifle", 2, 1, kClass9mm, 1);
    Fill(player, {knife, rifle});
    player->pos = FixVec{0x50000, 0x60000, 0x70000};
    // 0x40000000 is a quarter of the 32-bit circle, so the drop point should differ from the
    // player's position in y and not in x.
    player->yaw = 0x40000000;  // a quarter turn: +y ahead
    player_SendsFake = PlayerSendsFake{};
    player_SelectWeaponSlot(SlotOf(0, 1));
    EXPECT_EQ(player_DropWeapon(player), 0);
    EXPECT_TRUE(player_SendsFake.drops.empty());
    player_SelectWeaponSlot(SlotOf(2, 1));
    EXPECT_EQ(player_DropWeapon(player), 1);
    ASSERT_EQ(player_SendsFake.drops.size(), 1u);
    const PlayerDropSent& sent = player_SendsFake.drops[0];
    // The message names the weapon by its record number in the types, not by its slot.
    EXPECT_EQ(sent.weaponType, 11);
    // The weapon lands one unit (0x10000) ahead: y goes from 0x60000 to 0x70000. The tolerance of
    // 2 allows for rounding in the sine and cosine, while the height is copied unchanged and
    // compared exactly.
    EXPECT_NEAR(sent.at.pos.x, 0x50000, 2);
    EXPECT_NEAR(sent.at.pos.y, 0x70000, 2);
    EXPECT_EQ(sent.at.pos.z, 0x70000);
    // The slot being switched from goes first; nothing without a connection.
    player_State.switchFromSlot = SlotOf(0, 1);
    EXPECT_EQ(player_DropWeapon(player), 0);
    player_State.switchFromSlot = 0;
    // With the connection off the count below must stay at the one drop sent earlier.
    player_SendsFake.connected = 0;
    player_DropCurrentWeapon(player);
    EXPECT_EQ(player_SendsFake.drops.size(), 1u);
}

TEST_F(PlayerViewTest, TheNearestGoalOfThePlayersTeamIsTheTarget) {
    ItemDef* own = item_NewDef();
    own->itemId = 4098;  // team 1's goal
    ItemDef* other = item_NewDef();
    other->itemId = 4100;
    player->team = 1;
    // At the far negative edge of the world, so that differences in x can exceed what a signed
    // 32-bit value holds.
    player->pos = FixVec{-0x7FFF0000, 0, 0};
    struct Goal {
        ItemDef* def;
        int32_t x;
    };
    // The far edge would wrap to a near one in 32 bits.
    const Goal goals[] = {{own, 0x7FFF0000}, {other, -0x7FF00000}, {own, -0x7F000000}, {own, -0x70000000}};
    for (int32_t i = 0; i < 4; ++i) {
        DCB* g = &dcb_Items[i];
        g->def = goals[i].def;
        g->defIndex = static_cast<uint32_t>(item_IndexOfDef(goals[i].def));
        g->pos = FixVec{goals[i].x, 0, 0};
        player_State.goals[i] = dcb_MakeRef(g);
    }
    struct Case {
        int32_t gameType, count;
        DCB* want;
    };
    // Game types 7 and 8 search for a goal and type 2 does not. A count of 1 yields none even
    // though goal 0 is the team's own, while a count of 2 finds that same goal, far as it is.
    const Case cases[] = {{7, 4, &dcb_Items[2]}, {8, 4, &dcb_Items[2]}, {7, 1, nullptr}, {2, 4, nullptr},
                          {7, 2, &dcb_Items[0]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gameType) + " " + std::to_string(c.count));
        mp_GameType = c.gameType;
        player_State.goalCount = c.count;
        // Cleared so that a target left by the previous case cannot satisfy the check.
        player_State.goalTarget = DcbRef{};
        EXPECT_EQ(player_FindNearestTeamGoal(), c.want);
        EXPECT_EQ(dcb_Resolve(player_State.goalTarget), c.want);
    }
    // A person of another team is never the target.
    DCB* enemy = Person(9, 901, false);
    enemy->team = 2;
    ItemDef* soldier = item_NewDef();
    soldier->kind = ITEMDEF_KIND_PERSON;
    // The definition's kind makes this object a person, and for a person the team decides: team 2
    // leaves the target empty, team 1 is accepted.
    enemy->def = soldier;
    player_State.goalTarget = DcbRef{};
    player_SetGoalTarget(enemy);
    EXPECT_EQ(dcb_Resolve(player_State.goalTarget), nullptr);
    enemy->team = 1;
    player_SetGoalTarget(enemy);
    EXPECT_EQ(dcb_Resolve(player_State.goalTarget), enemy);
}

TEST_F(PlayerViewTest, OnlyThePlayersLivingObjectClaimsAnUntakenWeaponAndTellsTheHost) {
    WeaponType* rifle = Type(11, "Rifle", 2, 1, kClass9mm, 1);
    DCB* other = Person(1, 900, false);
    DCB* item = &dcb_Items[3];
    struct Case {
        const char* what;
        DCB* by;
        uint32_t byFlags, itemFlags;
        int32_t weaponIndex;
        int32_t result;
    };
    // The first row meets all the conditions, and the others each break one. The index checks
    // cover both ends of the table, -1 and kWeaponTypes, and record 20, which is within it but has
    // no name.
    const Case cases[] = {
        {"the player claims it", player, DCB_PLAYER, 0, 11, 1},
        {"another object", other, 0, 0, 11, 0},
        {"a dead player", player, DCB_PLAYER | DCB_DEAD, 0, 11, 0},
        {"already taken", player, DCB_PLAYER, DCB_CARRIED, 11, 0},
        {"no weapon type", player, DCB_PLAYER, 0, -1, 0},
        {"a type past the table", player, DCB_PLAYER, 0, kWeaponTypes, 0},
        {"an unnamed type", player, DCB_PLAYER, 0, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player starts with an empty block and no current weapon, so after a refusal the null
        // weapon shows that nothing was added or selected.
        Fill(player, {});
        player_SendsFake = PlayerSendsFake{};
        c.by->flags = c.byFlags;
        item->flags = c.itemFlags;
        item->weaponIndex = c.weaponIndex;
        EXPECT_EQ(player_PickUpWeapon(c.by, item), c.result);
        if (c.result == 0) {
            EXPECT_TRUE(player_SendsFake.messages.empty());
            EXPECT_EQ(player->weapon, nullptr);
            continue;
        }
        // A weapon that is claimed goes into the slot of its own category and rank and becomes
        // current at once.
        EXPECT_EQ(CurrentSlot(player), SlotOf(2, 1));
        EXPECT_EQ(player_WeaponSet.slots[SlotOf(2, 1)].type, rifle);
        ASSERT_EQ(player_SendsFake.messages.size(), 1u);
        EXPECT_EQ(player_SendsFake.messages[0].code, 25u);
        const uint32_t global = static_cast<uint32_t>(dcb_GetIndex(item));
        // The item's index goes out low byte first in four bytes, followed by four bytes of 0xFF.
        // An index of 0x1234 would give 34 12 00 00 FF FF FF FF.
        const std::vector<uint8_t> payload = {static_cast<uint8_t>(global), static_cast<uint8_t>(global >> 8),
                                              static_cast<uint8_t>(global >> 16), static_cast<uint8_t>(global >> 24),
                                              0xFF, 0xFF, 0xFF, 0xFF};
        EXPECT_EQ(player_SendsFake.messages[0].payload, payload);
    }
}

TEST_F(PlayerViewTest, WhetherAWeaponIsDrawnForThePlayerAndForOthers) {
    // Only its address is used: the question is whether the type has a view model, not what is in
    // it. It is static, and the types' pointers to it are cleared at the end.
    static ModelRecord viewModel{};
    WeaponType* rifle = Type(11, "Rifle", 2, 1, kClass9mm, 1);
    WeaponType* grenade = Type(12, "Grenade", 3, 1, kClassGrenade, 3, kWeaponNoClipsNoDraw);
    ItemDef* gunDef = item_NewDef();
    // This attribute is what sets the gun apart from the truck: riding the gun hides the player's
    // weapon in the chase view, riding the truck does not.
    gunDef->attributes = ITEMDEF_EWEAP;
    ItemDef* truckDef = item_NewDef();
    DCB gun{};
    gun.def = gunDef;
    DCB truck{};
    truck.def = truckDef;
    DCB* other = Person(1, 900, false);
    enum Who { kNone, kPlayer, kOther };
    struct Case {
        const char* what;
        Who who;
        WeaponType* type;
        bool hasViewModel;
        int32_t rounds;
        uint32_t flags;
        DCB* vehicle;
        uint32_t camera;
        int32_t drawn;
    };
    // The player needs to be alive, to have a weapon and to have a view model for it. For another
    // object the model and even the weapon may be absent, but riding in a vehicle hides the
    // weapon. The grenade's flag hides it from both once its pool is at zero.
    const Case cases[] = {
        {"no object", kNone, nullptr, true, 0, 0, nullptr, kCameraEye, 1},
        {"the player's rifle", kPlayer, rifle, true, 0, 0, nullptr, kCameraEye, 1},
        {"the player dead", kPlayer, rifle, true, 0, DCB_DEAD, nullptr, kCameraEye, 0},
        {"the player unarmed", kPlayer, nullptr, true, 0, 0, nullptr, kCameraEye, 0},
        {"the player without a view model", kPlayer, rifle, false, 0, 0, nullptr, kCameraEye, 0},
        {"the player's last grenade gone", kPlayer, grenade, true, 0, 0, nullptr, kCameraEye, 0},
        {"the player with grenades", kPlayer, grenade, true, 2, 0, nullptr, kCameraEye, 1},
        {"the player on a gun, first person", kPlayer, rifle, true, 0, 0, &gun, kCameraEye, 1},
        {"the player on a gun, chase view", kPlayer, rifle, true, 0, 0, &gun, kCameraChase, 0},
        {"the player in a truck, chase view", kPlayer, rifle, true, 0, 0, &truck, kCameraChase, 1},
        {"another's rifle without a model", kOther, rifle, false, 0, 0, nullptr, kCameraEye, 1},
        {"another unarmed", kOther, nullptr, true, 0, 0, nullptr, kCameraEye, 1},
        {"another dead", kOther, rifle, true, 0, DCB_DEAD, nullptr, kCameraEye, 0},
        {"another riding", kOther, rifle, true, 0, 0, &truck, kCameraEye, 0},
        {"another out of grenades", kOther, grenade, true, 0, 0, nullptr, kCameraEye, 0},
        {"another with grenades", kOther, grenade, true, 2, 0, nullptr, kCameraEye, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(player, {rifle, grenade});
        DCB* object = c.who == kPlayer ? player : c.who == kOther ? other : nullptr;
        rifle->gfx1 = grenade->gfx1 = c.hasViewModel ? &viewModel : nullptr;
        // Set after Fill, so that the case's own count is the one in the pool when the question is
        // asked.
        player_WeaponSet.pools[kClassGrenade] = c.rounds;
        camera_Mode = c.camera;
        if (object != nullptr) {
            object->flags = (c.who == kPlayer ? DCB_PLAYER : 0) | c.flags;
            object->vehicle = c.vehicle;
            // Assigned directly instead of through player_SelectWeaponSlot, so a case can arm
            // someone other than the player or leave the object unarmed. Both kinds of object
            // point into the player's block.
            object->weapon = c.type != nullptr ? &player_WeaponSet.slots[SlotOf(c.type->category, c.type->rank)]
                                               : nullptr;
        }
        EXPECT_EQ(player_CanDrawWeapon(object), c.drawn);
        // The gun and the truck are locals of this test, so no object in the world arrays keeps a
        // pointer to them.
        if (object != nullptr) object->vehicle = nullptr;
    }
    rifle->gfx1 = grenade->gfx1 = nullptr;
}

TEST_F(PlayerViewTest, TheFireButtonFrameTheCommandMapAndTheMenuDecideWhereAMouseEventGoes) {
    key_ResetBindings();
    input_InitForMission();
    WeaponType* rifle = Type(11, "Rifle", 2, 1, kClass9mm, 1);
    Fill(player, {rifle});
    player_SelectWeaponSlot(SlotOf(2, 1));
    // A number unlike the 99 stored before each event and unlike 0, so the three outcomes can be
    // told apart.
    gameloop_FrameCount = 321;
    struct Case {
        const char* what;
        int32_t mapOpen, menuOpen;
        uint32_t event;
        int32_t weaponState;
        uint32_t fireFrame;  // the frame kept, 99 when untouched
        int32_t queued;      // commands the bindings queued
    };
    // The right button fires. Pressed when the weapon is ready it stores the frame; during a
    // reload it stores 0, and the binding still queues its command. With the map open, none of the
    // three buttons reaches the bindings or the fire frame, and an open menu stops the event in
    // the same way.
    const Case cases[] = {
        {"fire down, ready", 0, 0, MOUSE_RIGHT_DOWN, kWeaponStateIdle, 321, 1},
        {"fire down, reloading", 0, 0, MOUSE_RIGHT_DOWN, kWeaponStateReload, 0, 1},
        {"a move goes nowhere", 0, 0, MOUSE_MOVE, kWeaponStateIdle, 99, 0},
        {"the left button to the bindings", 0, 0, MOUSE_LEFT_DOWN, kWeaponStateIdle, 99, 1},
        {"the map takes the left button", 1, 0, MOUSE_LEFT_DOWN, kWeaponStateIdle, 99, 0},
        {"the map swallows fire", 1, 0, MOUSE_RIGHT_DOWN, kWeaponStateIdle, 99, 0},
        {"the map swallows the middle button", 1, 0, MOUSE_MIDDLE_DOWN, kWeaponStateIdle, 99, 0},
        {"a menu takes everything", 0, 1, MOUSE_RIGHT_DOWN, kWeaponStateIdle, 99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cmap_Open = c.mapOpen;
        if (c.menuOpen != 0)
            fe_OpenInGameMenu("menu", nullptr);
        else
            fe_CloseInGameMenu();
        player->weapon->currentState = c.weaponState;
        player_State.fireButtonFrame = 99;
        // Emptied so that the count after the event covers this one event.
        input_Queue = InputQueue{};
        player_OnMouse(c.event, 0);
        EXPECT_EQ(player_State.fireButtonFrame, c.fireFrame);
        EXPECT_EQ(input_Queue.count, c.queued);
    }
    // The map and menu states are global, so they are put back for whatever runs next.
    cmap_Open = 0;
    fe_CloseInGameMenu();
}

TEST_F(PlayerViewTest, AWeaponOnTheGroundIsAPowerUpItemThatNeverThinks) {
    ItemDef* def = item_NewDef();
    // A bit that must survive: the preparation adds 0x30 to the attributes, giving 0x130, and does
    // not replace them.
    def->attributes = 0x100;
    def->hitPoints = 5;
    def->secondMax = 5;
    def->kind = ITEMDEF_KIND_PERSON;
    static ModelRecord model{};
    def->model = &model;
    def->powerupBaseTime = 7;
    def->powerupAddTime = 8;
    player_InitDroppedWeaponDef(def);
    EXPECT_EQ(def->attributes, 0x130u);
    // Read as unsigned 16-bit values, so the check holds whether the fields themselves are signed
    // or not. Both must be at the largest value they can hold.
    EXPECT_EQ(static_cast<uint16_t>(def->hitPoints), 65535);
    EXPECT_EQ(static_cast<uint16_t>(def->secondMax), 65535);
    EXPECT_EQ(def->kind, ITEMDEF_KIND_OBJECT);
    EXPECT_EQ(def->model, nullptr);
    // The two functions bound here are what later turn an item of this definition into a power-up:
    // spawn prepares the item, and update is the think function it receives.
    EXPECT_EQ(def->update, &powerup_Think);
    EXPECT_EQ(def->spawn, &powerup_InitObject);
    EXPECT_EQ(def->powerupBaseTime, 0);
    EXPECT_EQ(def->powerupAddTime, 0);
    player_InitDroppedWeaponDef(nullptr);  // nothing to prepare

    DCB* item = &dcb_Items[4];
    item->def = def;
    // The index and the door start out wrong on purpose, so the checks after the spawn show that
    // both were written.
    item->defIndex = 0;
    item->kind.building.firstDoor = 3;
    // Called through the definition, which exercises the binding made above as well as the
    // function.
    def->spawn(item);
    EXPECT_EQ(item->defIndex, static_cast<uint32_t>(item_IndexOfDef(def)));
    EXPECT_EQ(item->controlUpdate, &powerup_Think);
    EXPECT_EQ(item->kind.building.firstDoor, -1);
    ASSERT_NE(item->classThink, nullptr);
    // A countdown of 0 means the think is due. Running it once must push the countdown past
    // 1048576.
    item->thinkCountdown = 0;
    item->classThink(item, 0, 0);
    EXPECT_GT(item->thinkCountdown, 1 << 20);  // put off for good
    // Without a definition nothing is bound.
    DCB* bare = &dcb_Items[5];
    // The item has no definition, so its index stays 0 and no think function is attached. A null
    // item, below, must be accepted too.
    powerup_InitObject(bare);
    EXPECT_EQ(bare->defIndex, 0u);
    EXPECT_EQ(bare->controlUpdate, nullptr);
    powerup_InitObject(nullptr);
}

TEST_F(PlayerViewTest, TheHostLoadsEachClientsCharacterModelsByTheGameKind) {
    const struct {
        uint32_t id;
        const char* graphic;
    } kinds[] = {{5304, "MPSOLDIER"}, {5307, "MPALTSOLD"}, {6001, "JUNGLECQB"}};
    // The definitions give each model's item number a graphic name, and it is that name the test
    // looks for in the log.
    for (const auto& k : kinds) {
        ItemDef* d = item_NewDef();
        d->itemId = k.id;
        d->kind = ITEMDEF_KIND_OBJECT;
        std::snprintf(d->graphic, sizeof d->graphic, "%s", k.graphic);
    }
    const int32_t character = 2;
    // Characters are numbered from 1 and the table from 0, so character 2 uses record 1.
    CharAttr& attributes = charattr_Table[character - 1];  // CHARACTER2's record
    attributes.inUse = 1;
    attributes.character = character;
    // Refers to the JUNGLECQB definition above by its item number.
    attributes.jungleCammo = 6001;
    ClientRecord* own = server_GetClientSlot(0);
    ASSERT_NE(own, nullptr);
    struct Case {
        const char* what;
        int32_t host, multiplayer;
        uint32_t flagWord;
        int32_t character;
        const char* loaded;  // the model whose load is noted, none
    };
    // In multiplayer bit 0 of the client's flag word picks between the two common soldiers, and
    // the character does not matter. In single player the character's own record supplies the
    // model, and character 5, whose record is not in use, gives none.
    const Case cases[] = {
        {"not the host", 0, 1, 0, character, nullptr},
        {"multiplayer", 1, 1, 0, character, "MPSOLDIER"},
        {"multiplayer, the alternative", 1, 1, 1, character, "MPALTSOLD"},
        {"single player, the jungle look", 1, 0, 0, character, "JUNGLECQB"},
        {"single player, a character not in use", 1, 0, 0, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is started afresh, or a name noted in an earlier case would count for this one.
        std::remove("_errlog.txt");
        for (int32_t i = 0; i < itemdef_Count; ++i)
            if (ItemDef* d = item_GetDef(i); d != nullptr) d->model = nullptr;
        mp_IsHost = c.host;
        mp_IsMultiplayer = c.multiplayer;
        own->flagWord = c.flagWord;
        own->character = c.character;
        player_LoadClientCharacterModels();
        const std::string log = ErrorLog();
        // All three names are looked up, so a case fails if the wrong model is loaded alongside
        // the right one.
        for (const auto& k : kinds) {
            const bool want = c.loaded != nullptr && std::strcmp(c.loaded, k.graphic) == 0;
            EXPECT_EQ(log.find(k.graphic) != std::string::npos, want) << k.graphic;
        }
    }
    // These globals would otherwise carry the last case's game kind into other tests.
    mp_IsHost = mp_IsMultiplayer = 0;
}

TEST_F(PlayerViewTest, TheGameLoopsStepRunsThePlayersUpkeepOnceAndNotWhilePaused) {
    WeaponType* rifle = Type(11, "Rifle", 2, 1, kClass9mm, 1);
    Fill(player, {rifle});
    player_SelectWeaponSlot(SlotOf(2, 1));
    struct Case {
        const char* what;
        int32_t paused, localOutput;
        int32_t red, shake;  // after one step from 100 and 5
    };
    // One step takes 8 from the red flash and 1 from the shake: 100 to 92 and 5 to 4. Larger drops
    // would mean that the upkeep ran twice in a step, and unchanged values that it did not run.
    const Case cases[] = {
        {"a step", 0, 1, 92, 4},
        {"paused", 1, 1, 100, 5},
        {"a dedicated host", 0, 0, 100, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each case, since the first one lowers them.
        player_State.flashRed = 100;
        player_State.shake = 5;
        game_Paused = c.paused;
        mp_LocalOutput = c.localOutput;
        gameloop_OnFrame();
        EXPECT_EQ(player_State.flashRed, c.red);
        EXPECT_EQ(player_State.shake, c.shake);
    }
    game_Paused = 0;
}

}  // namespace
