// Weapon types from weapon.def: the record's defaults and fields in their
// units, the lines that stop the file, the reports, the states' default
// actions and "auto" timings, and the sight elevations.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "combat_fixture.h"
#include "world/action.h"
#include "world/animmap.h"
#include "world/bone.h"

namespace {

// Before each test the table holds only "null" at index 0 and the ammo holds three entries, so a
// file's first weapon lands at index 1, while round_type 9mm reads as 1 and rifle as 2. The ammo
// has to be loaded ahead of the weapons, because round_type is looked up by name during the weapon
// read.
class WeaponTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        LoadAmmo({"ammo default", "velocity 380", "end", "ammo 9mm", "end", "ammo rifle", "velocity 900", "end"});
        wpn_InitTypes();
    }
    void TearDown() override {
        ammo_FreeDefs();
        CombatTest::TearDown();
    }
    // Gives 0 when the text was read to its end and nonzero when a line stopped it. A line whose
    // value is merely faulty is reported and still leaves 0.
    static int32_t Load(const std::vector<std::string>& lines) { return LoadWeapons(lines); }
};

TEST_F(WeaponTest, ARecordStartsFromItsDefaultsAndReadsItsFieldsInTheirUnits) {
    ASSERT_EQ(Load({"weapon M16", "category 2", "rank 3", "round_type 9mm", "ammoclass CLASS_9mm 0",
                    "pos 10 20 30 0 90 0", "tpos 1 2 3 0 0 45", "targetpitchmin 10", "targetyawrange 30",
                    "flags Scoped", "flags auto", "charfilter medic", "charfilter GUNNER", "classrounds zodira 40",
                    "error_up 0.5", "clipslot -3", "renderfov 75", "weapon_class secondary", "end"}),
              0);
    const int32_t index = wpn_FindTypeIndex("m16");
    ASSERT_EQ(index, 1);
    const WeaponType* w = wpn_GetType(index);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->category, 2);
    EXPECT_EQ(w->rank, 3);
    // The file has no clipsize or startrounds line, so 1 and -1 are the record's defaults.
    EXPECT_EQ(w->clipsize, 1);
    EXPECT_EQ(w->startrounds, -1);
    EXPECT_EQ(w->round_type, 1);
    EXPECT_EQ(w->ammoclass, 9);
    EXPECT_EQ(w->unitsPerRound, 1);  // 0 read, made 1 at the end
    // The first three numbers stay whole units and the last three become binary angles, a degree
    // being 11930464, which is 2^32 / 360 cut to an integer. So 90 degrees is 1073741760 and not
    // exactly 2^30.
    const int32_t pos[6] = {10, 20, 30, 0, 1073741760, 0};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(w->pos[i], pos[i]) << i;
        EXPECT_EQ(w->poseCopy[i], pos[i]) << i;
    }
    EXPECT_EQ(w->tpos[5], 45 * 11930464);
    // The file gives the downward limit as a positive 10, which is stored negated; the single yaw
    // range of 30 becomes a symmetric pair of limits.
    EXPECT_EQ(w->targetpitchmin, -10 * 11930464);
    EXPECT_EQ(w->targetyawmax, 30 * 11930464);
    EXPECT_EQ(w->targetyawmin, -30 * 11930464);
    // Repeated flags lines are combined, not replaced, and the names match in any case.
    EXPECT_EQ(w->flags, kWeaponScoped | kWeaponAuto);
    // Medic is bit 1 and gunner bit 3, so the two charfilter lines together give 2 + 8 = 0xA.
    EXPECT_EQ(w->charfilter, 0xAu);
    EXPECT_EQ(w->classrounds[2], 40);
    // Errors are 16.16 fixed point: 0.5 x 65536 = 32768.
    EXPECT_EQ(w->error_up, 32768);
    // The sign of clipslot is dropped, so -3 reads as 3.
    EXPECT_EQ(w->clipslot, 3);
    EXPECT_EQ(w->renderfov, 75.0f);
    EXPECT_EQ(w->weapon_class, 2);
    EXPECT_EQ(wpn_GetRoundType(index), 1);
    EXPECT_EQ(wpn_GetFlags(60), 0u);
    EXPECT_EQ(wpn_TypeIndexOf(w), 1);
    // An address inside a record, here 4 bytes past its start, maps to no index; only the exact
    // start of a record counts.
    EXPECT_EQ(wpn_TypeIndexOf(reinterpret_cast<const WeaponType*>(reinterpret_cast<const char*>(w) + 4)), -1);
    EXPECT_EQ(wpn_GetType(0), nullptr);  // "null" is no weapon
    EXPECT_EQ(wpn_FindTypeIndex("null"), 0);
}

TEST_F(WeaponTest, AFaultyValueIsReportedWithWeaponKeywordAndParam) {
    struct Case {
        const char* line;
        const char* report;
    };
    // None of these lines stops the file. The report names the weapon, the keyword and the param,
    // and the field keeps or returns to a neutral value.
    const Case cases[] = {
        {"rank 18", "weapon.def: M16 in item rank with param 18: rank out of range, reset to zero"},
        {"category -1", "weapon.def: M16 in item category with param -1: category out of range, reset to zero"},
        {"flags Bogus", "weapon.def: M16 in item flag with param Bogus: unrecognized flag"},
        {"ammoclass CLASS_NONE 3", "weapon.def: M16 in item ammoclass with param CLASS_NONE: unrecognized ammo class"},
        {"charfilter pilot", "weapon.def: M16 in item charfilter with param pilot: unrecognized character type"},
        {"round_type laser", "weapon.def: M16 in item round_type with param laser: unknown round"},
        {"action sprint", "weapon.def: M16 in item action with param sprint: invalid action"},
        {"pos 1 2 3", "weapon.def: M16 in item pos: too few params"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Clears what the case before left behind, so a report found below can only come from this
        // case's line. Logging is switched on again after the reset and the type table rebuilt
        // before the read.
        process_Reset();
        errlog_Enable(1);
        wpn_InitTypes();
        // Category 5 and rank 7 are set first, so that "reset to zero" can be told from a line
        // that was just skipped: "rank 18" must turn the 7 into 0, while the other cases must
        // leave it.
        ASSERT_EQ(Load({"weapon M16", "category 5", "rank 7", c.line, "end"}), 0);
        EXPECT_NE(ErrorLog().find(std::string(c.report) + " - "), std::string::npos) << ErrorLog();
        const WeaponType* w = wpn_GetType(1);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rank, std::strncmp(c.line, "rank", 4) == 0 ? 0 : 7);
        EXPECT_EQ(w->category, std::strncmp(c.line, "category", 8) == 0 ? 0 : 5);
        // An unknown round leaves -1, the same value as a weapon with no round_type line.
        EXPECT_EQ(w->round_type, -1);
        // "pos 1 2 3" has three of six numbers and is dropped whole; had it been taken in part,
        // this would be 1.
        EXPECT_EQ(w->pos[0], 0);
    }
}

TEST_F(WeaponTest, ASecondWeaponLineOrTheNameNullStopsTheFile) {
    // M9 is still open when M16 begins. The read ends there, so neither M16 nor the well-formed M4
    // behind it gets a record, though M9 keeps index 1.
    EXPECT_NE(Load({"weapon M9", "weapon M16", "end", "weapon M4", "end"}), 0);
    EXPECT_NE(ErrorLog().find("weapon.def: M9 in item weapon with param M16: weapon didn't have an end"),
              std::string::npos);
    EXPECT_EQ(wpn_FindTypeIndex("M16"), -1);
    EXPECT_EQ(wpn_FindTypeIndex("M4"), -1);
    EXPECT_EQ(wpn_GetType(1)->actions[0], nullptr);  // left open and unfinished

    wpn_InitTypes();
    // "Null" matches the reserved record in any case, and that record can't be redefined from a
    // file.
    EXPECT_NE(Load({"weapon Null", "end", "weapon M4", "end"}), 0);
    EXPECT_NE(ErrorLog().find("need more space in table"), std::string::npos);
    EXPECT_EQ(wpn_FindTypeIndex("M4"), -1);
}

TEST_F(WeaponTest, ARedefinitionResetsItsRecordAndAFullTableStops) {
    // The third block names the first weapon again in lower case. It reuses index 1, takes the new
    // spelling, and falls back to the defaults for clipsize and statid instead of keeping 30 and
    // 7.
    ASSERT_EQ(Load({"weapon M16", "clipsize 30", "statid 7", "end", "weapon M4", "end", "weapon m16", "rank 2", "end"}), 0);
    EXPECT_EQ(wpn_FindTypeIndex("M16"), 1);
    EXPECT_EQ(wpn_FindTypeIndex("M4"), 2);
    const WeaponType* w = wpn_GetType(1);
    EXPECT_STREQ(w->name, "m16");
    EXPECT_EQ(w->clipsize, 1);
    EXPECT_EQ(w->statid, 0);
    EXPECT_EQ(w->rank, 2);

    wpn_InitTypes();
    std::vector<std::string> lines;
    // Index 0 is taken by "null", which leaves 59 places: W59 gets the last one and W60 stops the
    // read.
    for (int32_t i = 1; i <= 60; ++i) {
        lines.push_back("weapon W" + std::to_string(i));
        lines.push_back("end");
    }
    EXPECT_NE(Load(lines), 0);
    EXPECT_EQ(wpn_FindTypeIndex("W59"), 59);
    EXPECT_EQ(wpn_FindTypeIndex("W60"), -1);
}

// The lookup by name follows every read, clear and redefinition: names in
// any case, the records of a cleared table gone, a cut name found only as
// the record holds it.
TEST_F(WeaponTest, TheTypesAreFoundByNameAfterEveryChange) {
    // Writes 59 empty weapons, enough to fill the table. Reversed, the numbers run from 59 down to
    // 1, so weapon k lands at index 60 - k.
    const auto lines = [](const char* prefix, bool reverse) {
        std::vector<std::string> l;
        for (int32_t k = 1; k <= 59; ++k) {
            l.push_back(std::string("weapon ") + prefix + std::to_string(reverse ? 60 - k : k));
            l.push_back("end");
        }
        return l;
    };
    ASSERT_EQ(Load(lines("W", false)), 0);
    for (int32_t i = 1; i <= 59; ++i) ASSERT_EQ(wpn_FindTypeIndex(("w" + std::to_string(i)).c_str()), i) << i;
    // Besides emptying the records this must empty the lookup by name; otherwise a W name would
    // still lead to an index that now holds a Rifle.
    wpn_InitTypes();
    EXPECT_EQ(wpn_FindTypeIndex("NULL"), 0);
    ASSERT_EQ(Load(lines("Rifle", true)), 0);
    for (int32_t i = 1; i <= 59; ++i) {
        ASSERT_EQ(wpn_FindTypeIndex(("W" + std::to_string(i)).c_str()), -1) << i;
        ASSERT_EQ(wpn_FindTypeIndex(("RIFLE" + std::to_string(i)).c_str()), 60 - i) << i;
    }
    // A second read redefines in place; the full table takes no new name.
    EXPECT_NE(Load({"weapon rifle7", "rank 3", "end", "weapon W1", "end"}), 0);
    // Rifle7 was written 53rd in the reversed list, 60 - 7, and keeps that index when redefined.
    // The W1 that follows is new and finds no place.
    EXPECT_EQ(wpn_FindTypeIndex("Rifle7"), 53);
    EXPECT_EQ(wpn_GetType(53)->rank, 3);
    EXPECT_EQ(wpn_FindTypeIndex("W1"), -1);

    wpn_InitTypes();
    const std::string longName(40, 'L');
    ASSERT_EQ(Load({"weapon " + longName, "end"}), 0);
    // The record holds the first 31 of the 40 letters and the searched name isn't cut to match, so
    // the full name misses and only its 31-letter start is found.
    EXPECT_EQ(wpn_FindTypeIndex(longName.c_str()), -1);
    EXPECT_EQ(wpn_FindTypeIndex(longName.substr(0, kWeaponNameSize - 1).c_str()), 1);
}

TEST_F(WeaponTest, TextsAreCutAndNumbersSaturate) {
    const std::string longName(80, 'n');
    ASSERT_EQ(Load({"weapon " + longName, "launchuserpoint " + longName, "soundhead " + longName,
                    "clipslot -2147483648", "pos 1 2 3 400000000 -400000000 0", "targetpitchmin -400000000",
                    "ammoclass CLASS_MANA -2147483648", "ammoclass_max_carry CLASS_HP -2147483648", "end"}),
              0);
    const WeaponType* w = wpn_GetType(1);
    ASSERT_NE(w, nullptr);
    // Each text is cut one short of its field's 32, 16 or 24 bytes, leaving room for the closing
    // zero.
    EXPECT_EQ(std::string(w->name), longName.substr(0, 31));
    EXPECT_EQ(std::string(w->launchuserpoint), longName.substr(0, 15));
    EXPECT_EQ(std::string(w->soundhead), longName.substr(0, 23));
    // Dropping the sign of -2147483648 would need 2147483648, one more than an int32_t holds, so
    // the result stops at the maximum. The units per round and the carry limit behave alike.
    EXPECT_EQ(w->clipslot, 2147483647);
    EXPECT_EQ(w->unitsPerRound, 2147483647);
    EXPECT_EQ(wpn_MaxCarry[2], 2147483647);
    // 400000000 degrees x 11930464 is far beyond 32 bits; the product is held at the limit on its
    // own side instead of wrapping to some unrelated angle.
    EXPECT_EQ(w->pos[3], 2147483647);
    EXPECT_EQ(w->pos[4], -2147483647 - 1);
    EXPECT_EQ(w->targetpitchmin, 2147483647);  // stored negated
}

TEST_F(WeaponTest, AFifthSightsLineIsIgnoredAndLogged) {
    // The four layers that count need files that exist. e.tga is not created, and its report is
    // about the number of layers, not the file.
    for (const char* name : {"a.tga", "b.tga", "c.tga", "d.tga"}) std::ofstream(name) << "x";
    ASSERT_EQ(Load({"weapon M24", "sights a.tga 0 0 512 384", "sights b.tga 1 2 3 4 blend scale", "sights c.tga",
                    "sights d.tga", "sights e.tga 9 9 9 9", "end"}),
              0);
    const WeaponType* w = wpn_GetType(1);
    EXPECT_EQ(w->sightsCount, 4);
    EXPECT_EQ(w->sights[0].x1, 512);
    EXPECT_EQ(w->sights[1].y1, 4);
    EXPECT_EQ(w->sights[1].scale, 1);
    EXPECT_EQ(w->sights[0].scale, 0);
    EXPECT_NE(ErrorLog().find("weapon.def: M24 in item sights with param e.tga: more than four sights layers, line ignored"),
              std::string::npos);
}

TEST_F(WeaponTest, EveryStateGetsItsRecordAndStandardAction) {
    // The first "end" closes the action and the second the weapon.
    ASSERT_EQ(Load({"weapon M16", "action fire", "delaystart 3", "delayend 9", "end", "end"}), 0);
    const WeaponType* w = wpn_GetType(1);
    // The order of these arrays is the order of the state numbers, so fire is index 2, and a
    // generated record is named after the weapon and the state.
    const ActionFn handlers[kWeaponActions] = {wpn_std_idle,     wpn_std_emptyidle,  wpn_std_fire,
                                               wpn_std_recoil,   wpn_std_reload,     wpn_std_empty,
                                               wpn_std_switchto, wpn_std_switchfrom, wpn_std_switchrank};
    const char* names[kWeaponActions] = {"M16_idle",  "M16_emptyidle", "M16_fire",       "M16_recoil",    "M16_reload",
                                         "M16_empty", "M16_switchto",  "M16_switchfrom", "M16_switchrank"};
    for (int32_t i = 0; i < kWeaponActions; ++i) {
        ASSERT_NE(w->actions[i], nullptr) << i;
        EXPECT_EQ(w->actions[i]->handler, handlers[i]) << i;
        EXPECT_STREQ(w->actions[i]->name, names[i]);
    }
    EXPECT_EQ(w->actions[2]->delayStart, 3);
    EXPECT_EQ(w->actions[2]->delay, 9);
    EXPECT_NE(ErrorLog().find("weapon.def: M16 in item idle: generating default action"), std::string::npos);
    // The null record's states exist too; a second weapon takes its own.
    EXPECT_EQ(wpn_Types[0].actions[0]->handler, wpn_std_idle);
}

TEST_F(WeaponTest, WithTheActionTableFullAStateTakesItsFallbackRecord) {
    // A record with a name counts as taken, so naming every one leaves none to hand out.
    for (int32_t i = 0; i < kActionRecords; ++i) std::snprintf(action_Words.records[i].name, kActionNameSize, "taken%d", i);
    ASSERT_EQ(Load({"weapon M16", "end"}), 0);
    const WeaponType* w = wpn_GetType(1);
    for (int32_t i = 0; i < kWeaponActions; ++i) {
        const ActionRecord* a = w->actions[i];
        ASSERT_NE(a, nullptr);
        // The fallback lies outside the table, so no record taken by another action is overwritten
        // or shared.
        EXPECT_TRUE(a < action_Words.records || a >= action_Words.records + kActionRecords) << i;
        EXPECT_EQ(a->delayStart, 0);
        EXPECT_EQ(a->delay, 0);
    }
    EXPECT_EQ(w->actions[2]->handler, wpn_std_fire);
    EXPECT_NE(ErrorLog().find("weapon.def: M16 in item fire: no free action record, using the fallback"),
              std::string::npos);
}

TEST_F(WeaponTest, AutoTimingsComeFromTheAnimationsLength) {
    // 24 frames at 30 a second: round(24 x 62.5 / 30) + 1.
    EXPECT_EQ(wpn_AutoTiming(24, 30.0f), 51);
    // A rate of 0 gives 0 instead of dividing by it.
    EXPECT_EQ(wpn_AutoTiming(24, 0.0f), 0);

    BoneData bones{};
    bones.fps = 30;
    bones.frames = 24;
    AnimMapEntry entry{};
    entry.data = &bones;
    AnimMapEntry* slots[kAnimMapSlots] = {};
    const int32_t id = animmap_GetAnimId("anim_idle");
    ASSERT_GE(id, 0);
    slots[id] = &entry;
    AnimObject anim{};
    anim.slots = slots;
    ASSERT_EQ(Load({"weapon M16", "end"}), 0);
    WeaponType* w = wpn_GetType(1);
    for (ActionRecord* a : w->actions) {
        std::strcpy(a->animName, "anim_idle");
        a->delayStart = a->delay = kActionAuto;
    }
    w->animObject = &anim;
    // wpn_FinishType is called directly here, outside a file read, so the flag is set by hand for
    // the reports checked below.
    wpn_Parse.reports = true;
    std::strcpy(w->actions[8]->animName, "anim_nothing");
    wpn_FinishType(w);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(w->actions[i]->delayStart, 51) << i;
        EXPECT_EQ(w->actions[i]->delay, 51) << i;
        EXPECT_EQ(w->actions[i]->anim, id);
    }
    // An animation that can't be found turns "auto" into 0; the marker kActionAuto must not stay
    // behind as a delay.
    EXPECT_EQ(w->actions[8]->delayStart, 0);
    EXPECT_NE(ErrorLog().find("could not find anim"), std::string::npos);

    // An animation name but no animation object: 0, reported.
    for (ActionRecord* a : w->actions) a->delayStart = a->delay = kActionAuto;
    w->animObject = nullptr;
    wpn_FinishType(w);
    EXPECT_EQ(w->actions[0]->delayStart, 0);
    EXPECT_NE(ErrorLog().find("Error, need to define a anim adm"), std::string::npos);
}

TEST_F(WeaponTest, AMissionStartSetsAnimationOneOnEveryAnimationObject) {
    BoneData bones{};
    bones.fps = 30;
    bones.frames = 24;
    AnimMapEntry entry{};
    entry.data = &bones;
    entry.next = &entry;  // a ring of one variant
    AnimMapEntry* slots[kAnimMapSlots] = {};
    slots[1] = &entry;
    AnimMapEntry* empty[kAnimMapSlots] = {};
    AnimObject started{}, other{}, without{};
    started.slots = other.slots = slots;
    without.slots = empty;
    ASSERT_EQ(Load({"weapon M16", "end", "weapon M4", "end", "weapon M9", "end"}), 0);
    AnimObject* objects[3] = {&started, &other, &without};
    for (int32_t i = 0; i < 3; ++i) {
        // 7 differs from the 1 that the reset sets, which shows the objects it changed and the one
        // it skipped.
        objects[i]->currentId = 7;
        wpn_GetType(i + 1)->animObject = objects[i];
    }
    wpn_ResetAnimObjects();
    EXPECT_EQ(started.currentId, 1);
    EXPECT_EQ(other.currentId, 1);
    EXPECT_EQ(other.currentEntry, &entry);
    EXPECT_EQ(without.currentId, 7);  // no animation 1 in its map
    // The animation objects are locals of this test, so the table must let go of them before they
    // end.
    for (int32_t i = 1; i <= 3; ++i) wpn_GetType(i)->animObject = nullptr;
}

TEST_F(WeaponTest, TheScopeTableFollowsTheRoundsDrop) {
    ASSERT_EQ(Load({"weapon M24", "round_type rifle", "flags Scoped", "end", "weapon M4", "round_type rifle",
                    "end"}),
              0);
    WeaponType* scoped = wpn_GetType(1);
    ASSERT_EQ(scoped->round_type, 2);
    // The range and the drop are 16.16 units. At 62.5 steps a second a round at 900 covers 14.4
    // units a step, and 100 / 14.4 is 6.9, hence 7 steps. The elevation equals the angle whose
    // tangent is 4676 / 6553600, with 2^32 to a full turn.
    int32_t drop = 0;
    // 100 units at 900 a second: 7 steps, 167 x (1 + ... + 7).
    EXPECT_EQ(wpn_ElevationForRange(scoped, 100 * 65536, &drop), 487724u);
    EXPECT_EQ(drop, 4676);
    wpn_BuildScopeTables();
    // Entries lie 25 units apart, so entry 4 is the 100 units worked out above.
    for (int32_t i = 0; i < kWeaponElevations; ++i)
        EXPECT_EQ(scoped->elevation[i], wpn_ElevationForRange(scoped, 25 * i * 65536, nullptr)) << i;
    EXPECT_EQ(scoped->elevation[4], 487724u);
    EXPECT_EQ(scoped->elevation[0], 0u);
    // M4 fires the same round but has no Scoped flag, so its table stays zero.
    for (BinAngle e : wpn_GetType(2)->elevation) EXPECT_EQ(e, 0u);
    WeaponType none{};
    none.round_type = -1;
    // Without a round there is no drop to make up for; drop is also written, clearing the 4676
    // left from the first call.
    EXPECT_EQ(wpn_ElevationForRange(&none, 100 * 65536, &drop), 0u);
    EXPECT_EQ(drop, 0);
}

}  // namespace
