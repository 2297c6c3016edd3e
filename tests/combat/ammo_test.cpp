// Ammunition definitions: defaults and inheritance from the first record,
// the effect rows and their fall-back to the first record's, the values'
// units, the 75-record limit and the reports.
#include <cstring>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat_fixture.h"
#include "sound/sndtrig.h"
#include "sound/sndtrig_game.h"

namespace {

class AmmoTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        std::strcpy(sounds[0].name, "hit_dirt");
        std::strcpy(sounds[1].name, "whizz");
        sounds[1].range = 80;
        std::strcpy(sounds[2].name, "hit_own");
        sound_GameBank.entries = sounds;
        sound_GameBank.entryCount = 3;
    }
    void TearDown() override {
        ammo_FreeDefs();
        sound_GameBank.entries = nullptr;
        sound_GameBank.entryCount = 0;
        CombatTest::TearDown();
    }
    void Load(const std::vector<std::string>& lines) {
        std::string text = Lines(lines);
        std::vector<char> data(text.begin(), text.end());
        data.push_back('\0');
        ammo_LoadDefsBuffer(data.data(), static_cast<uint32_t>(text.size()), 0);
    }
    SoundEntry sounds[3] = {};
};

const std::vector<std::string> kTwo = {
    "ammo first", "velocity 900", "max_age 2", "bullet_mass 0.5", "drag 0.25", "frndlyTrcrID 0",
    "effects_table", "dirt none hit_dirt 0", "zip none whizz 0", "move none none 0", "end", "end",
    "ammo second", "kz_pieslice 91", "light_impact 2 255 128 1 0", "effects_table", "dirt none hit_own 5",
    "end", "end",
    "ammo third", "velocity 10", "max_age 0.5", "bullet_mass 2", "end"};

TEST_F(AmmoTest, UnsetFlightValuesInheritFromTheFirstRecordAndTheRestKeepTheirDefaults) {
    Load(kTwo);
    ASSERT_EQ(ammo_Count, 3);
    const AMMODEFS* first = ammo_GetDef(0);
    const AMMODEFS* second = ammo_GetDef(1);
    EXPECT_EQ(first->velocity, 900);
    EXPECT_EQ(first->max_age, 124);
    EXPECT_EQ(first->bullet_mass, 32768);
    EXPECT_EQ(second->velocity, 900);
    EXPECT_EQ(second->max_age, 124);
    EXPECT_EQ(second->bullet_mass, 32768);
    EXPECT_EQ(second->drag, 65536);  // never inherited
    EXPECT_EQ(second->recoil, 24);
    EXPECT_EQ(second->kz_pieslice, 536870880);
    EXPECT_EQ(first->kz_pieslice, 0x7FFFFFFF);
    EXPECT_EQ(second->turnrate_maxpit, -1);
    EXPECT_EQ(ammo_GetDef(2)->velocity, 10);
    EXPECT_EQ(ammo_GetDef(2)->max_age, 31);
    EXPECT_EQ(ammo_GetDef(99), first);
    EXPECT_EQ(ammo_GetDef(-1), first);
    EXPECT_EQ(ammo_FindByName("SECOND"), 1);
    EXPECT_EQ(ammo_FindByName("none such"), 0);
}

TEST_F(AmmoTest, RowsFallBackToTheFirstRecordsAndTheZipRowSetsTheWhizzDistance) {
    Load(kTwo);
    const AMMODEFS* first = ammo_GetDef(0);
    const AMMODEFS* second = ammo_GetDef(1);
    const AMMODEFS* third = ammo_GetDef(2);
    EXPECT_EQ(first->whizzDistance, 3276800);  // range 80, at most 50.0
    EXPECT_EQ(ammo_GetImpactRow(second, 5)->sound, &sounds[2]);
    EXPECT_EQ(ammo_GetImpactRow(second, 3)->sound, &sounds[1]);  // missing row: the first record's
    EXPECT_EQ(ammo_GetImpactRow(third, 5)->sound, &sounds[0]);   // no table
    EXPECT_EQ(ammo_GetImpactRow(third, 6), nullptr);
    EXPECT_EQ(ammo_GetImpactRow(second, 30), ammo_GetImpactRow(second, 4));
    EXPECT_EQ(ammo_GetDirtImpactSound(1), &sounds[2]);
    EXPECT_EQ(ammo_GetDirtImpactSound(2), &sounds[0]);
    EXPECT_EQ(ammo_GetDirtImpactSound(7), nullptr);
    EXPECT_EQ(second->lightImpactColour, 0xFF8001u);
    EXPECT_EQ(second->lightImpactRadius, 2 * 65536);
    EXPECT_EQ(second->lightImpactDuration, 10);
}

TEST_F(AmmoTest, MaterialIndicesOutsideTheTablePlayTheObjRow) {
    Load({"ammo a", "effects_table", "obj none hit_dirt 0", "end", "end"});
    for (int32_t m : {4, 24, 30, 1000000, -1}) EXPECT_EQ(ammo_GetImpactRow(ammo_GetDef(0), m)->sound, &sounds[0]) << m;
}

TEST_F(AmmoTest, EightyRecordsKeepSeventyFiveAndReportTheRest) {
    std::vector<std::string> lines;
    for (int i = 0; i < 80; ++i) {
        lines.push_back("ammo a" + std::to_string(i) + " p" + std::to_string(i));
        lines.push_back("end");
    }
    Load(lines);
    ASSERT_EQ(ammo_Count, 75);
    EXPECT_STREQ(ammo_GetDef(74)->name, "a74");
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("ammodef: Attempted to allocate too many AMMODEFS"), std::string::npos) << log;
    EXPECT_NE(log.find("Used up ammo def slots"), std::string::npos);
    EXPECT_NE(log.find("ammo.def(151): a75 with param p75: no more space, increase alloc"), std::string::npos) << log;
}

TEST_F(AmmoTest, BadLinesAreReportedAndDroppedASecondAmmoInsideARecordStopsTheFile) {
    Load({"ammo a", "flag silenced", "flag bogus", "flag shotgun", "kztype rounds_kz_null", "kztype rounds_kz_C4",
          "wobble 3", "frndlyTrcrID 123456", "effects_table", "dirt none", "tar none none 0", "dirt none none 0",
          "dirt none hit_dirt 0", "end", "ammo b", "end"});
    ASSERT_EQ(ammo_Count, 2);
    const AMMODEFS* a = ammo_GetDef(0);
    EXPECT_EQ(a->flags, 0x20u | 0x200000u);
    EXPECT_EQ(a->kztype, 5);
    EXPECT_EQ(a->frndlyTrcrID, 0);
    EXPECT_EQ(ammo_GetImpactRow(a, 5)->sound, &sounds[0]);
    EXPECT_EQ(a->effectCount, 1);
    EXPECT_STREQ(ammo_GetDef(1)->name, "");  // never reached
    const std::string log = ErrorLog();
    for (const char* line :
         {"ammo.def(3): a at bogus: unrecognized flag", "ammo.def(5): a at rounds_kz_null: bad kill zone type",
          "ammo.def(7): a at wobble: unrecognized token",
          "ammo.def(8): a at frndlyTrcrID: couldn't find ammodef frndlyTrcrID",
          "ammo.def(10): a at dirt: wrong number of columns", "ammo.def(11): a at tar: unknown effect tag",
          "ammo.def(13): a at dirt: redefining the effect", "ammo.def(15): a: definition missing end"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(AmmoTest, HostileTextsLoadCleanly) {
    const std::string longName(200, 'n');
    Load({"ammo " + longName, "velocity 99999999999999", "max_age 1e30", "kz_pieslice -2147483648",
          "kz_damage 99999", "recoil -5", "light_impact 1e30 999 -1 7 -1e30", "end"});
    ASSERT_EQ(ammo_Count, 1);
    const AMMODEFS* a = ammo_GetDef(0);
    EXPECT_EQ(std::strlen(a->name), 31u);
    EXPECT_EQ(a->velocity, 2147483647);
    EXPECT_EQ(a->max_age, 2147483647);
    EXPECT_EQ(a->kz_damage, 65535);
    EXPECT_EQ(a->recoil, 0);
    EXPECT_EQ(a->lightImpactColour, 0xFF0007u);
    Load({});
    EXPECT_EQ(ammo_Count, 0);
    EXPECT_EQ(ammo_GetDef(0), nullptr);
}

}  // namespace
