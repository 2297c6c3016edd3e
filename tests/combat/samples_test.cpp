// The sample definitions of data/defs/, scrambled as the pack holds them,
// load through the start-up and mission readers.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/charattr.h"
#include "combat/item.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "combat_fixture.h"
#include "frontend/frontend.h"
#include "runtime/keys.h"

namespace {

// Scrambles the sample definition files into the working directory, loads them with the same key
// and checks records, links between tables and the error log. SetUp prepares the four scrambled
// files and a test then loads what it needs: ammunition goes before weapons, since a weapon's
// round is an index into the ammunition table, and wpn_LoadMission does both in that order. The
// tables are globals, so TearDown frees the ammunition before the base fixture finishes. The
// ProfileLoadout test needs none of this and feeds texts straight to plrsave_BuildNameList.
class SamplesTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        for (const char* name : {"items.def", "ammo.def", "weapon.def", "hparmdta.csv"}) Scramble(name);
    }
    void TearDown() override {
        ammo_FreeDefs();
        CombatTest::TearDown();
    }
    // Returns void because a fatal ASSERT needs it. A failed one leaves only this function, so
    // SetUp goes on to the next name, but the test body is then not run.
    static void Scramble(const char* name) {
        std::ifstream in(std::string(KESTREL_SAMPLE_DEFS) + "/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::vector<char> body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Both streams are binary so that the line ends reach the reader unchanged; a sample
        // checked out with bare LF fails here.
        ASSERT_NE(std::string(body.begin(), body.end()).find("\r\n"), std::string::npos) << name << " keeps CR LF";
        // Works in place and keeps the length, so the same buffer is written out below.
        data_Scramble(body.data(), static_cast<int32_t>(body.size()), kDefReadKey);
        std::ofstream out(name, std::ios::binary);
        // The prefix goes out as it is, ahead of the body and outside the scrambled bytes.
        out.write(reinterpret_cast<const char*>(kDefScramblePrefix), sizeof kDefScramblePrefix);
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
    }
};

TEST_F(SamplesTest, TheItemsLoadWithTheirHitPointsAndMountedWeapons) {
    ASSERT_EQ(item_LoadDefs("items.def", kDefReadKey), 1);
    item_LoadHitPointTable("hparmdta.csv", kDefReadKey);
    ASSERT_GE(itemdef_Count, 8);
    EXPECT_STREQ(item_GetDef(0)->name, "none");
    EXPECT_EQ(item_GetDef(0)->itemId, 0u);
    const ItemDef* jeep = item_GetDef(item_IndexOfName("jeep"));
    ASSERT_NE(jeep, nullptr);
    EXPECT_EQ(jeep->kind, ITEMDEF_KIND_VEHICLE);
    // The mounted weapon is held as an index into the item table, not as a name or id.
    EXPECT_EQ(jeep->weapons[0].defIndex, item_IndexOfName("mounted_gun"));
    EXPECT_EQ(jeep->hitPoints, 400);
    EXPECT_EQ(jeep->armour2, 60);
    const ItemDef* house = item_GetDef(item_IndexOfId(4300));
    // Only the low byte of the word is compared; the higher bits may hold anything.
    EXPECT_EQ(house->kindWord & 0xFF, 2u);
    EXPECT_EQ(house->maxAngle, 1073741823u);
    EXPECT_EQ(item_GetDef(item_IndexOfId(4999))->deathTime, 558);
}

TEST_F(SamplesTest, TheAmmunitionLoadsAndInheritsFromItsFirstRecord) {
    ammo_LoadDefs("ammo.def", kDefReadKey);
    ASSERT_EQ(ammo_Count, 5);
    EXPECT_EQ(ammo_FindByName("9mm"), 1);
    const AMMODEFS* rifle = ammo_GetDef(ammo_FindByName("556mm"));
    // Compared with record 0 instead of with literals, so the check still holds when the sample's
    // default values change.
    EXPECT_EQ(rifle->max_age, ammo_GetDef(0)->max_age);
    EXPECT_EQ(rifle->bullet_mass, ammo_GetDef(0)->bullet_mass);
    const AMMODEFS* frag = ammo_GetDef(ammo_FindByName("frag"));
    // 11930464 is 2^32 / 360 rounded down; 180 of them make 2147483520, which still fits a signed
    // 32-bit value.
    EXPECT_EQ(frag->kz_pieslice, 180 * 11930464);
    EXPECT_EQ(frag->lightImpactDuration, 31);
    EXPECT_EQ(ammo_GetDef(0)->effectCount, 8);
}

TEST_F(SamplesTest, TheWeaponsLoadAfterTheAmmunitionWithAScopedRifle) {
    ammo_LoadDefs("ammo.def", kDefReadKey);
    wpn_InitTypes();
    // Success is 0 here, while item_LoadDefs returns 1 for it.
    ASSERT_EQ(wpn_LoadDefs("weapon.def", kDefReadKey), 0);
    struct Expected {
        const char* name;
        int32_t clipsize, startrounds, ammoclass;
        const char* round;
    };
    // A clipsize of -1 is kept as read and marks a weapon without a clip: the scenario test finds
    // the Frag's two starting rounds in the pool and none in a clip.
    const Expected weapons[] = {{"M9", 15, 45, 9, "9mm"},
                                {"M16", 30, 90, 9, "556mm"},
                                {"M24", 5, 30, 6, "556mm"},
                                {"Frag", -1, 2, 10, "frag"}};
    for (const Expected& e : weapons) {
        SCOPED_TRACE(e.name);
        const WeaponType* w = wpn_FindType(e.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->clipsize, e.clipsize);
        EXPECT_EQ(w->startrounds, e.startrounds);
        EXPECT_EQ(w->ammoclass, e.ammoclass);
        EXPECT_EQ(w->unitsPerRound, 1);
        EXPECT_EQ(w->round_type, ammo_FindByName(e.round));
        // The definitions need not describe all states; the loader fills the others with default
        // actions, so code may follow these pointers without a null test.
        for (const ActionRecord* a : w->actions) EXPECT_NE(a, nullptr);
    }
    // Indexed by ammoclass: 9 is the class that the M9 and the M16 share.
    EXPECT_EQ(wpn_MaxCarry[9], 150);
    // A separate step after the load. Entry 4 then tells the scoped M24 from the M16, whose entry
    // stays 0.
    wpn_BuildScopeTables();
    EXPECT_GT(wpn_FindType("M24")->elevation[4], 0u);
    EXPECT_EQ(wpn_FindType("M16")->elevation[4], 0u);
    const std::string log = ErrorLog();
    // The log can't be required to be empty, because a good load also writes its default actions
    // and the table's check word. It is searched for words of failure instead.
    for (const char* fault : {"out of range", "unrecognized", "unknown", "invalid", "too few", "didn't"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
}

TEST_F(SamplesTest, AMissionLoadReadsTheAmmunitionThenTheWeaponsAndARestartKeepsThem) {
    ASSERT_EQ(item_LoadDefs("items.def", kDefReadKey), 1);
    wpn_LoadMission(0, kDefReadKey);
    ASSERT_EQ(ammo_Count, 5);
    // Index 3 for the third weapon of the sample, since index 0 belongs to the "null" record.
    ASSERT_EQ(wpn_FindTypeIndex("M24"), 3);
    EXPECT_EQ(wpn_GetType(3)->round_type, ammo_FindByName("556mm"));
    // The check word goes with the sample's weapon table, so a change to that table calls for a
    // new literal here.
    EXPECT_NE(ErrorLog().find("Weapon Table CRC: 9a3c51e7"), std::string::npos) << ErrorLog();
    // Counted after the first mission load, because that load itself adds the weapons' powerup
    // items.
    const int32_t items = itemdef_Count;
    const int32_t m9Item = wpn_GetType(1)->powerupItemId;
    EXPECT_STREQ(item_GetDef(item_IndexOfId(static_cast<uint32_t>(m9Item)))->name, "M9-pwrup");
    const AMMODEFS* first = ammo_GetDef(1);
    wpn_LoadMission(1, kDefReadKey);  // a restart reads nothing again
    // The same address shows that the table was kept and not read anew.
    EXPECT_EQ(ammo_GetDef(1), first);
    wpn_LoadMission(0, kDefReadKey);  // the next mission: the same items
    EXPECT_EQ(itemdef_Count, items);
    EXPECT_EQ(wpn_GetType(1)->powerupItemId, m9Item);
}

// The player's weapons come from the profile's loadout: each of its names
// is a weapon of the sample's table.
TEST_F(SamplesTest, TheProfilesLoadoutNamesSampleWeapons) {
    ASSERT_EQ(item_LoadDefs("items.def", kDefReadKey), 1);
    wpn_LoadMission(0, kDefReadKey);
    WeaponNameList list;
    plrsave_BuildNameList(&list, fe_GetProfileLoadout());
    const char* const names[] = {"M9", "M16", "Frag"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list.entries[i].present, 1) << i;
        EXPECT_STREQ(list.entries[i].name, names[i]);
        EXPECT_EQ(wpn_FindListedType(&list.entries[i]), wpn_FindTypeIndex(names[i])) << names[i];
        // A name that isn't found gives -1, and two of those would pass the comparison above;
        // index 0 is the "null" record.
        EXPECT_GT(wpn_FindListedType(&list.entries[i]), 0) << names[i];
    }
    EXPECT_EQ(list.entries[3].present, 0);
}

// A loadout text's names in order, empty ones skipped, each cut to what an
// entry holds, no more than the list holds.
TEST(ProfileLoadout, TheNameListTakesTheTextsNames) {
    const std::string longName(40, 'x');
    std::string many;
    // Five names more than the list has entries, so the surplus has to be dropped.
    for (int32_t i = 0; i < kWeaponTypes + 5; ++i) many += "M9,";
    const struct {
        std::string text;
        int32_t count;
        std::string first, last;
    } cases[] = {
        {"", 0, "", ""},
        {",,", 0, "", ""},
        {"M9,,M16,", 2, "M9", "M16"},
        {longName + ",Frag", 2, std::string(kWeaponNameSize - 1, 'x'), "Frag"},
        {many, kWeaponTypes, "M9", "M9"},
    };
    for (const auto& c : cases) {
        WeaponNameList list;
        // A stale value that is neither 0 nor 1: for the empty texts it survives unless the
        // builder clears the entries itself.
        list.entries[0].present = 7;
        plrsave_BuildNameList(&list, c.text.c_str());
        int32_t count = 0;
        while (count < kWeaponTypes && list.entries[count].present == 1) ++count;
        EXPECT_EQ(count, c.count) << c.text;
        for (int32_t i = count; i < kWeaponTypes; ++i) EXPECT_EQ(list.entries[i].present, 0) << c.text << " " << i;
        if (count == 0) continue;
        // The comparison reads up to the terminator, so the name of 40 letters must have been cut
        // to kWeaponNameSize - 1 and ended.
        EXPECT_EQ(list.entries[0].name, c.first) << c.text;
        EXPECT_EQ(list.entries[count - 1].name, c.last) << c.text;
    }
}

TEST_F(SamplesTest, EveryCharactersLooksArePeopleOfTheItems) {
    ASSERT_EQ(item_LoadDefs("items.def", kDefReadKey), 1);
    // Copied as plain text under its own name, since charattr_Load takes neither a name nor a key.
    std::filesystem::copy_file(std::string(KESTREL_SAMPLE_DEFS) + "/charattr.def", "charattr.def");
    ASSERT_EQ(charattr_Load(), 1);
    int32_t characters = 0;
    for (const CharAttr& r : charattr_Table) {
        if (r.inUse == 0) continue;
        ++characters;
        for (int32_t look : {r.jungleCammo, r.desertCammo, r.arcticCammo}) {
            const int32_t index = item_IndexOfId(static_cast<uint32_t>(look));
            // The looks are item ids. Index 0 is refused as well, because item 0, "none", has id 0
            // and an unset look would find it.
            ASSERT_GT(index, 0) << "character " << int{r.character} << " look " << look;
            EXPECT_EQ(item_GetDef(index)->kind, ITEMDEF_KIND_PERSON) << look;
        }
    }
    // Also keeps the loop from passing on an empty table.
    EXPECT_EQ(characters, 10);
}

}  // namespace
