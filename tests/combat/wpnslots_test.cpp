// Weapon slots and ammunition pools: clips loaded from the pools, shared
// clip stores, the counts of the mana field, of emplaced weapons and their
// riders, the caps and the infinite mode, and the faults of clipslots of 10
// and above, of the starting rounds and of reload indices from peers.
#include <cstdio>
#include <cstring>
#include <string>

#include "combat/combat.h"
#include "combat/weapon_types.h"
#include "combat/wpnslots.h"
#include "combat_fixture.h"
#include "runtime/game_flags.h"
#include "session/session.h"
#include "world/dcb.h"

namespace {

// The pool index that weapons built by Type() draw from. SetUp caps it at 150 rounds, and the
// tests compare it with the mana class, whose count lives in the holder's mana field instead of a
// pool.
constexpr int32_t kClass9mm = 9;

class WpnSlotsTest : public CombatTest {
protected:
    // The order matters: the object arrays must exist before Live() writes to dcb_People[0] and
    // dcb_Items[0], and the definitions before objects can point to them. The caps are set after
    // wpn_InitTypes.
    void SetUp() override {
        CombatTest::SetUp();
        dcb_AllocArrays();
        wpn_InitTypes();
        wpn_MaxCarry[kAmmoClassMana] = 100;
        wpn_MaxCarry[kClass9mm] = 150;
        item_NewDef();  // index 0 means none
        soldierDef = item_NewDef();
        gunDef = item_NewDef();
        // This attribute marks the definition as an emplaced weapon, so ewep_GetWeapon(gun) gives
        // a block with its own slot and round counter.
        gunDef->attributes = ITEMDEF_EWEAP;
        player = Live(&dcb_People[0], soldierDef);
        gun = Live(&dcb_Items[0], gunDef);
        // The player's counts come from player_WeaponSet because this object is the local player.
        // Another person with no vehicle has no claim on those pools.
        player_LocalObject = player;
        owner = dcb_MakeRef(player);
    }
    void TearDown() override {
        dcb_FreeArrays();
        CombatTest::TearDown();
    }
    // Sets the definition and its index together, since the two must name the same entry. It
    // returns the object so that a caller can go on setting fields.
    static DCB* Live(DCB* object, ItemDef* def) {
        object->def = def;
        object->defIndex = static_cast<uint32_t>(item_IndexOfDef(def));
        return object;
    }
    // Type i: a 9mm weapon of category 1, rank i, units per round 1.
    static WeaponType* Type(int32_t i, int32_t clipsize, int32_t clipslot, const char* name = nullptr) {
        WeaponType* t = &wpn_Types[i];
        std::snprintf(t->name, sizeof t->name, "%s", name != nullptr ? name : ("W" + std::to_string(i)).c_str());
        wpn_IndexTypeName(i);
        t->category = 1;
        // A slot is found by category and rank, so giving each type its own rank keeps the weapons
        // of one test apart. A test that wants a collision changes the rank afterwards.
        t->rank = i;
        t->clipsize = clipsize;
        t->clipslot = clipslot;
        t->ammoclass = kClass9mm;
        t->unitsPerRound = 1;
        return t;
    }
    // Gives nullptr when the slot of the type's category and rank is already held, so a loop that
    // adds the same type again has to reset the slots first.
    WeaponSlot* Add(WeaponType* type) { return wpnslots_AddType(player_WeaponSet.slots, type, owner); }
    int32_t& Pool() { return player_WeaponSet.pools[kClass9mm]; }
    static int32_t SlotIndex(const WeaponSlot* slot) { return static_cast<int32_t>(slot - player_WeaponSet.slots); }

    ItemDef* soldierDef = nullptr;
    ItemDef* gunDef = nullptr;
    DCB* player = nullptr;
    DCB* gun = nullptr;
    DcbRef owner{};
};

// Runs the same cases through a refill of all slots and a reload of one slot, which must agree.
// The clip is held in the slot for clipslot 0 and in the shared store for clipslot 3.
TEST_F(WpnSlotsTest, ARefillAndAReloadReturnTheClipThenTakeAFullOneFromThePool) {
    struct Case {
        int32_t clipslot, pool, clip, wantPool, wantClip;
    };
    // With 45 in the pool and 10 in the clip, the 10 go back first (55), then 30 are taken,
    // leaving 25. A pool of 12 gives a part-filled clip of 12 and ends at 0.
    const Case cases[] = {{0, 45, 10, 25, 30}, {0, 12, 0, 0, 12}, {3, 45, 10, 25, 30}, {3, 12, 0, 0, 12},
                          {0, 0, 0, 0, 0}};
    for (bool reload : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.clipslot) + (reload ? " reload " : " refill ") + std::to_string(c.pool));
            wpnslots_Reset();
            WeaponSlot* slot = Add(Type(1, 30, c.clipslot));
            ASSERT_NE(slot, nullptr);
            Pool() = c.pool;
            // Sets the notice bit beside an unrelated bit: a reload must clear the first and leave
            // 0x1 standing.
            slot->phase = kWeaponPhaseReloadNotice | 0x1;
            if (c.clipslot == 0) slot->roundsInClip = c.clip;
            else player_WeaponSet.clips[c.clipslot] = c.clip;
            if (reload) {
                wpn_ReloadSlot(player, SlotIndex(slot));
                EXPECT_EQ(slot->phase, 0x1);
            } else {
                // The refill clears the stores first: a clip in a store is no longer there to return.
                if (c.clipslot != 0) Pool() += c.clip;
                // The rounds added to the pool above stand in for the clip the refill cannot
                // return, so the shared cases reach the same totals as a reload: 45 + 10 - 30 =
                // 25.
                wpnslots_UpdateClipStates(player_WeaponSet.clips, player_WeaponSet.slots, owner);
            }
            EXPECT_EQ(Pool(), c.wantPool);
            EXPECT_EQ(c.clipslot == 0 ? slot->roundsInClip : player_WeaponSet.clips[c.clipslot], c.wantClip);
        }
}

TEST_F(WpnSlotsTest, TheLocalPlayersCurrentWeaponAsksForAReloadWhenItsClipIsNotFull) {
    WeaponSlot* current = Add(Type(1, 30, 0));
    WeaponSlot* other = Add(Type(2, 30, 0));
    WeaponSlot* full = Add(Type(3, 30, 0));
    Pool() = 120;
    current->roundsInClip = 10;
    other->roundsInClip = 10;
    // A leftover request on a weapon that is not in hand; the refill must clear it even though
    // this clip was also short.
    other->requestedState = 7;
    player->weapon = current;
    wpnslots_UpdateClipStates(player_WeaponSet.clips, player_WeaponSet.slots, owner);
    // The request depends on the clip as it stood before the refill. The clip held 10 of 30 then,
    // and it is asked for although the same call has filled it.
    EXPECT_EQ(current->requestedState, kWeaponStateReload);
    EXPECT_EQ(other->requestedState, 0);
    full->roundsInClip = 30;
    player->weapon = full;
    wpnslots_UpdateClipStates(player_WeaponSet.clips, player_WeaponSet.slots, owner);
    EXPECT_EQ(full->requestedState, 0);
    EXPECT_EQ(Pool(), 120 + 20 - 90);  // every clip back, three full ones taken again
}

// The three types read and write clips[2], so the refill must load it once: 100 - 30 = 70, not 10
// as with three separate clips.
TEST_F(WpnSlotsTest, ThreeWeaponsOfOneClipslotShareOneLoadedClip) {
    WeaponSlot* slots[3] = {Add(Type(1, 30, 2)), Add(Type(2, 30, 2)), Add(Type(3, 30, 2))};
    Pool() = 100;
    wpnslots_UpdateClipStates(player_WeaponSet.clips, player_WeaponSet.slots, owner);
    EXPECT_EQ(player_WeaponSet.clips[2], 30);
    EXPECT_EQ(Pool(), 70);
    // Ten shots from each weapon in turn empty the common clip, whichever slot fires.
    for (int i = 0; i < 30; ++i) wpn_ConsumeRound(slots[i % 3], player);
    EXPECT_EQ(ammo_GetClipCount(2, player), 0);
    // A shot on an empty clip neither takes the count below zero nor draws from the pool; only a
    // reload moves rounds from there.
    wpn_ConsumeRound(slots[0], player);
    EXPECT_EQ(ammo_GetClipCount(2, player), 0);
    EXPECT_EQ(Pool(), 70);
    // Rounds left in the pool would still count as ammunition, so both sources must be empty
    // before the answer can be 0.
    Pool() = 0;
    for (WeaponSlot* s : slots) EXPECT_EQ(wpn_HasAmmo(s, player), 0);
}

TEST_F(WpnSlotsTest, HasAmmoReadsTheClipOfItsClipslotThenThePool) {
    struct Case {
        int32_t clipsize, clipslot, inClip, store, pool, want;
    };
    // Each row leaves rounds where they must be found or where they must be ignored. In {30, 0, 0,
    // 4, 0, 0} the four are in the stores, which clipslot 0 does not use; in {30, 10, 7, 7, 0, 0}
    // neither clip counts, as only the pool serves clipslot 10.
    const Case cases[] = {
        {-1, 0, 5, 0, 0, 0}, {-1, 0, 0, 0, 3, 1},                                            // no clip: the pool
        {30, 0, 0, 0, 0, 0}, {30, 0, 2, 0, 0, 1}, {30, 0, 0, 4, 0, 0}, {30, 0, 0, 0, 5, 1},  // own clip
        {30, 1, 0, 2, 0, 1}, {30, 9, 0, 2, 0, 1}, {30, 9, 3, 0, 0, 0}, {30, 9, 0, 0, 1, 1},  // shared stores
        {30, 10, 7, 7, 0, 0}, {30, 10, 0, 0, 1, 1}, {30, 12, 0, 0, 2, 1},                   // no clip kept
    };
    WeaponSlot* slot = Add(Type(1, 30, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.clipsize) + " clipslot " + std::to_string(c.clipslot));
        // The slot points to its type, so changing the type here changes the weapon already in the
        // slot, with no need to add it again.
        slot->type->clipsize = c.clipsize;
        slot->type->clipslot = c.clipslot;
        slot->roundsInClip = c.inClip;
        for (int32_t& s : player_WeaponSet.clips) s = c.store;
        Pool() = c.pool;
        EXPECT_EQ(wpn_HasAmmo(slot, player), c.want);
    }
    // A slot without a type has no ammunition class to ask for. The last row left 2 rounds in the
    // 9mm pool, and the answer must still be 0.
    WeaponSlot empty{};
    EXPECT_EQ(wpn_HasAmmo(&empty, player), 0);
}

TEST_F(WpnSlotsTest, AClipslotOfTenAndAboveKeepsNoClipAndFiresFromThePool) {
    // The stores end at clipslot 9, so 10 is the first value past them and 255 lies far beyond.
    // None may be used as an index into the stores.
    for (int32_t clipslot : {10, 11, 255}) {
        SCOPED_TRACE(clipslot);
        // Empties the slot of the previous round; otherwise Add would find category 1, rank 1
        // taken and return nullptr.
        wpnslots_Reset();
        WeaponSlot* slot = Add(Type(1, 30, clipslot));
        // Only the weapon in hand can ask for a reload, so the check of requestedState below would
        // prove nothing without this.
        player->weapon = slot;
        Pool() = 45;
        wpnslots_UpdateClipStates(player_WeaponSet.clips, player_WeaponSet.slots, owner);
        wpn_ReloadSlot(player, SlotIndex(slot));
        EXPECT_EQ(Pool(), 45);
        EXPECT_EQ(slot->roundsInClip, 0);
        EXPECT_EQ(slot->requestedState, 0);  // no reload asked for a clip that does not exist
        for (int32_t s : player_WeaponSet.clips) EXPECT_EQ(s, 0);
        EXPECT_EQ(wpn_HasAmmo(slot, player), 1);
        // With no clip between them, the shot comes straight from the pool, 45 to 44, where a
        // weapon with a clip would leave the pool alone until its reload.
        wpn_ConsumeRound(slot, player);
        EXPECT_EQ(Pool(), 44);
        Pool() = 1;
        wpn_ConsumeRound(slot, player);
        EXPECT_EQ(wpn_HasAmmo(slot, player), 0);
    }
}

TEST_F(WpnSlotsTest, TheListFillsOneSlotPerCategoryAndRankAndLogsWhatItSkips) {
    WeaponType* m9 = Type(1, 15, 0, "M9");
    WeaponType* other = Type(2, 15, 0, "Beretta");
    // Puts both types at category 1, rank 1. The list names M9 first, so M9 keeps the slot and the
    // second is logged as overloading it.
    other->rank = m9->rank;
    WeaponType* corner = Type(3, 15, 0, "Knife");
    // Category 0, rank 0 is slot 0, the lowest corner of the block, which must be usable and not
    // be taken for an empty value.
    corner->category = 0;
    corner->rank = 0;
    WeaponType* broken = Type(4, 15, 0, "Broken");
    // A rank the slots do not have: the name is found in the type table, yet the weapon must be
    // skipped and logged, not written outside its category.
    broken->rank = 18;
    WeaponNameList list{};
    // The first name differs from the type's in case only and must still match. The others cover a
    // collision, an unknown name, the word null, the corner slot and the bad rank.
    const char* names[] = {"m9", "Beretta", "Unknown", "null", "Knife", "Broken"};
    for (int i = 0; i < 6; ++i) {
        list.entries[i].present = 1;
        std::snprintf(list.entries[i].name, kWeaponNameSize, "%s", names[i]);
    }
    list.entries[7].present = 0;
    std::snprintf(list.entries[7].name, kWeaponNameSize, "Beretta");
    // A peer's name filling all 32 bytes is read within them.
    list.entries[8].present = 1;
    std::memset(list.entries[8].name, 'A', kWeaponNameSize);
    wpnslots_loadall(player_WeaponSet.slots, owner, &list);
    // The slot index is category times kWeaponRanks plus rank, here for category 1, rank 1.
    EXPECT_EQ(player_WeaponSet.slots[1 * kWeaponRanks + 1].type, m9);
    EXPECT_EQ(player_WeaponSet.slots[0].type, corner);
    EXPECT_EQ(dcb_Resolve(player_WeaponSet.slots[0].owner), player);
    EXPECT_EQ(wpnslots_FindByType(other, player_WeaponSet.slots), nullptr);
    EXPECT_EQ(wpnslots_FindByType(corner, player_WeaponSet.slots), &player_WeaponSet.slots[0]);
    int filled = 0;
    for (const WeaponSlot& s : player_WeaponSet.slots) filled += s.type != nullptr;
    EXPECT_EQ(filled, 2);
    const std::string log = ErrorLog();
    for (const char* line : {"wpnslots_loadall: overloading wpn M9 in category 1 rank 1, with wpn Beretta",
                             "wpnslots_loadall: couldn't find wpn index Unknown", "wpnslots_loadall: couldn't find wpn null",
                             "wpnslots_loadall: couldn't find wpn Broken",
                             "wpnslots_loadall: couldn't find wpn index AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA -"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // The first and last positions agree only if the text occurs no more than once. Entry 1
    // accounts for one; reading entry 7 would log the same name again.
    EXPECT_EQ(log.find("Beretta -"), log.rfind("Beretta -"));  // the unused entry is not read
}

TEST_F(WpnSlotsTest, SlotsAreClaimedByTypeIndexAndTakenOnce) {
    WeaponType* m9 = Type(1, 15, 0);
    WeaponSlot* slot = Add(m9);
    ASSERT_NE(slot, nullptr);
    // A second add of a held type is refused and does not clear the slot.
    EXPECT_EQ(Add(m9), nullptr);
    slot->roundsInClip = 9;
    DCB* holder = &dcb_People[1];
    // These indices give no weapon: -1 is below the table, and 5 is a type this test never set up.
    for (int32_t index : {-1, 60, 5}) {
        holder->weaponIndex = index;
        EXPECT_EQ(wpnslots_ClaimForObject(player_WeaponSet.slots, owner, holder), nullptr) << index;
    }
    holder->weaponIndex = 1;
    EXPECT_EQ(wpnslots_ClaimForObject(player_WeaponSet.slots, owner, holder), slot);
    EXPECT_EQ(slot->roundsInClip, 9);  // a held slot is kept as it is
    // With the slot emptied, the next claim has to set it up again from the type index, so its
    // clip starts at 0 and not at the 9 it held before.
    wpnslots_ClearAll(player_WeaponSet.slots, DcbRef{});
    WeaponSlot* claimed = wpnslots_ClaimForObject(player_WeaponSet.slots, owner, holder);
    ASSERT_EQ(claimed, slot);
    EXPECT_EQ(claimed->type, m9);
    EXPECT_EQ(claimed->roundsInClip, 0);
}

TEST_F(WpnSlotsTest, StartingRoundsAddOnlyCountsAboveZeroByClassAndCharacter) {
    WeaponType* a = Type(1, 15, 0);
    a->startrounds = 45;
    WeaponType* b = Type(2, 30, 0);
    b->startrounds = 90;
    // A class count takes the place of the general one: character 6 gets 20 of this weapon, while
    // other characters get its 90.
    b->classrounds[1] = 20;  // medic, character 6
    WeaponType* none = Type(3, 30, 0);
    // A count of -1 must add nothing; summed blindly, it would turn the 135 below into 134.
    none->startrounds = -1;
    WeaponType* other = Type(4, 30, 0);
    other->startrounds = 7;
    other->ammoclass = 6;
    for (WeaponType* t : {a, b, none, other}) Add(t);
    int32_t pools[kAmmoClasses];
    // Filled beforehand to show that the call clears the pools before it adds. Class 0 has no
    // weapon here and must end at 0, not 99.
    for (int32_t& p : pools) p = 99;
    wpnslots_StartAmmoByClass(player_WeaponSet.slots, pools, 1);
    // The two weapons of the class add up, 45 + 90 = 135.
    EXPECT_EQ(pools[kClass9mm], 135);
    EXPECT_EQ(pools[6], 7);
    EXPECT_EQ(pools[0], 0);
    wpnslots_StartAmmoByClass(player_WeaponSet.slots, pools, 6);
    // 45 + 20 = 65: the second weapon uses its class count. The total of the call before is gone,
    // or this would be 200.
    EXPECT_EQ(pools[kClass9mm], 65);
    EXPECT_EQ(wpn_GetStartRounds(b, 5), 90);
    EXPECT_EQ(wpn_GetStartRounds(nullptr, 6), 0);
}

TEST_F(WpnSlotsTest, SetAndAddCapAtTheMaximumCarryForManaAsForRounds) {
    struct Case {
        int32_t ammoClass, n, wantSet, wantAdd;  // add n after the set
    };
    // Each count is set, then added again: 20 gives 20 and 40, while 500 stops at 150 both times.
    // INT32_MAX checks that the sum is capped without overflowing, -5 that it stops at 0, and
    // classes 30 and -1 that no pool outside the array is touched.
    const Case cases[] = {{kClass9mm, 500, 150, 150}, {kClass9mm, 20, 20, 40}, {kClass9mm, -5, 0, 0},
                          {kAmmoClassMana, 500, 100, 100}, {kAmmoClassMana, 30, 30, 60}, {kAmmoClassMana, INT32_MAX, 100, 100},
                          {30, 5, 0, 0}, {-1, 5, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ammoClass) + " " + std::to_string(c.n));
        EXPECT_EQ(ammo_SetCount(c.n, c.ammoClass, player), c.wantSet);
        EXPECT_EQ(ammo_GetCount(c.ammoClass, player), c.wantSet);
        EXPECT_EQ(ammo_AddCount(c.n, c.ammoClass, player), c.wantAdd);
    }
    // The last mana row left the field at its cap, and the two classes without a pool after it did
    // not change it.
    EXPECT_EQ(player->mana, 100);
    ammo_SubCount(1000, kAmmoClassMana, player);
    EXPECT_EQ(player->mana, 0);
    Pool() = 10;
    // Taking more than the 10 rounds held stops at 0, and the raw subtraction from the empty pool
    // must stay there too.
    ammo_SubCount(INT32_MAX, kClass9mm, player);
    ammo_SubPoolRaw(3, kClass9mm, player);
    EXPECT_EQ(ammo_GetPoolRaw(kClass9mm, player), 0);
}

// The player and the gun hold 3 and 4 rounds, so an answer of 150 can only come from the maximum
// carry.
TEST_F(WpnSlotsTest, TheInfiniteModeAnswersTheMaximumCarryEverywhere) {
    Pool() = 3;
    gun->vehicle = nullptr;
    ewep_GetWeapon(gun)->rounds = 4;
    game_Flags |= kGameFlagInfiniteAmmo;
    EXPECT_EQ(ammo_GetCount(kClass9mm, player), 150);
    EXPECT_EQ(ammo_GetCount(kAmmoClassMana, player), 100);
    EXPECT_EQ(ammo_GetCount(kClass9mm, gun), 150);
    EXPECT_EQ(ammo_GetPoolRaw(kClass9mm, player), 3);  // the raw pool is the pool
    // The mode changes the answers and not the stored counts: the 3 rounds are there again once
    // the flag is gone.
    game_Flags &= ~kGameFlagInfiniteAmmo;
    EXPECT_EQ(ammo_GetCount(kClass9mm, player), 3);
}

// The inline counts answer the local player's pools directly; every holder,
// class, clip form and mode must give what the full lookups give. Each fill
// leaves a different source empty, so that a wrong source shows.
TEST_F(WpnSlotsTest, TheDirectCountsAgreeWithTheFullLookups) {
    DCB* outsider = Live(&dcb_People[1], gunDef);  // emplaced kind, no item record
    DCB* bare = &dcb_People[2];                     // no definition
    DCB* rider = &dcb_People[3];
    // The rider is not the local player but sits on the gun, so its counts must come from the
    // gun's block.
    Live(rider, soldierDef)->vehicle = gun;
    const DCB* holders[] = {player, rider, gun, outsider, bare, nullptr};
    // Takes in the class just below the pools and the one just above them, and both ends of the
    // valid range.
    const int32_t classes[] = {-1, 0, kAmmoClassMana, 2, kClass9mm, kAmmoClasses - 1, kAmmoClasses};
    struct Clip {
        int32_t clipsize, clipslot;
    };
    // One form without a clip, one with its own, the first and last shared stores, and one
    // clipslot on each side of the valid range.
    const Clip clipForms[] = {{-1, 0}, {30, 0}, {30, 1}, {30, 9}, {30, 10}, {30, -2}};
    WeaponSlot* slot = Add(Type(1, 30, 0));
    for (uint32_t flags : {0u, kGameFlagInfiniteAmmo}) {
        for (int32_t clients : {0, 1}) {
            // The two low bits of fill choose which sources are empty. Bit 0 empties the gun's
            // counter and the slot's clip while the pools hold rounds; bit 1 empties the persons'
            // mana while the stores and the gun's mana hold some. The four values give every
            // pairing.
            for (int32_t fill = 0; fill < 4; ++fill) {
                game_Flags = flags;
                server_ClientObjectCount = clients;
                for (int32_t& store : player_WeaponSet.clips) store = (fill & 2) != 0 ? 5 : 0;
                ewep_GetWeapon(gun)->rounds = (fill & 1) != 0 ? 0 : 4;
                player->mana = rider->mana = static_cast<int16_t>((fill & 2) != 0 ? 0 : 3);
                gun->mana = static_cast<int16_t>((fill & 2) != 0 ? 6 : 0);
                slot->roundsInClip = (fill & 1) != 0 ? 0 : 2;
                for (int32_t h = 0; h < 6; ++h) {
                    const DCB* holder = holders[h];
                    for (int32_t c : classes) {
                        // Empty: only the asked class's pool, so that a read of another shows.
                        for (int32_t k = 0; k < kAmmoClasses; ++k) player_WeaponSet.pools[k] = (fill & 1) != 0 ? 7 + k : 3;
                        if ((fill & 1) == 0 && c >= 0 && c < kAmmoClasses) player_WeaponSet.pools[c] = 0;
                        SCOPED_TRACE("flags " + std::to_string(flags) + " clients " + std::to_string(clients) +
                                     " fill " + std::to_string(fill) + " holder " + std::to_string(h) +
                                     " class " + std::to_string(c));
                        EXPECT_EQ(ammo_GetCount(c, holder), ammo_GetCountSlow(c, holder));
                        // The weapon must ask for the same class as the count above, so that its
                        // pool is the one left empty when bit 0 is clear.
                        slot->type->ammoclass = c;
                        for (const Clip& form : clipForms) {
                            slot->type->clipsize = form.clipsize;
                            slot->type->clipslot = form.clipslot;
                            EXPECT_EQ(wpn_HasAmmo(slot, holder), wpn_HasAmmoSlow(slot, holder)) << form.clipslot;
                        }
                    }
                }
            }
        }
    }
    // Both are globals, and the loops end with the infinite mode on and one client counted, so
    // they are put back by hand.
    game_Flags = 0;
    server_ClientObjectCount = 0;
}

TEST_F(WpnSlotsTest, AnEmplacedWeaponCountsItsOwnRoundsAndKeepsUnlimitedOnes) {
    EwepWeapon* block = ewep_GetWeapon(gun);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ewep_GetWeapon(player), nullptr);
    block->slot.type = Type(1, 30, 0);
    // -1 means unlimited: no add, set, subtraction or shot may change it, or the gun would turn
    // into one with a finite count.
    block->rounds = -1;
    // From here on the player's counts are answered by the gun, which is why the player's pool
    // must stay at 40 throughout.
    player->vehicle = gun;  // the user rides the gun
    Pool() = 40;
    ammo_SubCount(5, kClass9mm, gun);
    ammo_SubCount(5, kClass9mm, player);
    ammo_AddCount(5, kClass9mm, gun);
    ammo_SetCount(5, kClass9mm, gun);
    wpn_ConsumeRound(&block->slot, player);
    EXPECT_EQ(block->rounds, -1);
    EXPECT_EQ(ammo_GetCount(kClass9mm, player), -1);
    EXPECT_EQ(wpn_HasAmmo(&block->slot, player), 1);
    EXPECT_EQ(Pool(), 40);
    block->rounds = 3;
    block->maxRounds = 10;
    // 3 + 50 is capped at the block's own maxRounds of 10, not at the 150 the class may carry.
    EXPECT_EQ(ammo_AddCount(50, kClass9mm, gun), 10);
    block->slot.type->clipslot = 4;  // a rider's shot comes from the gun's counter
    wpn_ConsumeRound(&block->slot, player);
    EXPECT_EQ(block->rounds, 9);
    // For a rider even the count of a shared store is the gun's counter, 9 after one shot.
    EXPECT_EQ(ammo_GetClipCount(4, player), 9);
    // Setting a clip while riding must not reach the player's own store, which would keep the
    // round after dismounting.
    ammo_SetClipCount(4, player, 1);
    EXPECT_EQ(player_WeaponSet.clips[4], 0);
    EXPECT_EQ(Pool(), 40);
}

TEST_F(WpnSlotsTest, AReloadIndexOutsideTheBlockReloadsNothingButTheRiddenGunsOwnSlot) {
    WeaponSlot* last = &player_WeaponSet.slots[kWeaponSlots - 1];
    // Written straight into the last slot, whatever the type's category and rank, so that the
    // highest valid index has a weapon to reload.
    wpnslots_InitSlot(last, Type(1, 30, 0), owner);
    Pool() = 100;
    // kWeaponSlots is the first index past the block. The player is on foot here, so no ridden gun
    // can take the reload instead.
    for (int32_t index : {kWeaponSlots, 255, -1, INT32_MAX}) wpn_ReloadSlot(player, index);
    EXPECT_EQ(Pool(), 100);
    wpn_ReloadSlot(player, kWeaponSlots - 1);
    EXPECT_EQ(last->roundsInClip, 30);
    // Only the local player's block reloads here.
    wpn_ReloadSlot(&dcb_People[1], kWeaponSlots - 1);
    EXPECT_EQ(Pool(), 70);
    EwepWeapon* block = ewep_GetWeapon(gun);
    block->slot.type = Type(2, 20, 0);
    block->slot.roundsInClip = 5;
    block->rounds = 50;
    player->vehicle = gun;
    // A rider's reload goes to the gun's slot whatever the index. The clip's 5 go back to the 50
    // rounds and 20 are taken: 55 - 20 = 35, with the player's pool untouched.
    wpn_ReloadSlot(player, 255);
    EXPECT_EQ(block->slot.roundsInClip, 20);
    EXPECT_EQ(block->rounds, 35);
    EXPECT_EQ(Pool(), 70);
}

TEST_F(WpnSlotsTest, ClampValueReportsAClampedValue) {
    struct Case {
        int32_t value, want, clamped;
    };
    // The limits themselves are in range: 10 stays 10 and reports 0, while 11 and -3 are moved to
    // the nearer limit and report 1.
    for (const Case& c : {Case{5, 5, 0}, Case{11, 10, 1}, Case{-3, 0, 1}, Case{10, 10, 0}}) {
        int32_t v = c.value;
        // The upper limit comes before the lower one in the call.
        EXPECT_EQ(wpn_ClampValue(&v, 10, 0), c.clamped) << c.value;
        EXPECT_EQ(v, c.want);
    }
}

}  // namespace
