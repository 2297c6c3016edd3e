// The item definitions: items.def keywords and their stored forms, the
// hit-point table, texts cut and numbers saturated, full arrays, the table
// that grows without moving, the pilot tables and the loose "*.nsi" files.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "combat/item.h"
#include "combat/player.h"
#include "combat_fixture.h"
#include "runtime/file.h"

namespace {

// Feeds definition text to the line parsers and compares the stored fields, then checks the table
// that holds the definitions: lookups, growth, its limit, loading from files and clearing at
// mission end. Most parsing tests go through One, which wraps a few body lines in a block and
// returns the resulting definition. It expects to fill an empty table, so a test that calls it
// again runs process_Reset first. Dropped entries and table growth are checked through the text of
// the error log.
class ItemTest : public CombatTest {
protected:
    // One definition of the lines between "begin" and "end".
    ItemDef* One(const std::vector<std::string>& body) {
        // The empty first block takes index 0, so the definition under test is at index 1 and the
        // count must be exactly 2.
        std::vector<std::string> lines{"begin none", "end", "begin thing"};
        lines.insert(lines.end(), body.begin(), body.end());
        lines.push_back("end");
        EXPECT_EQ(Read(Lines(lines), item_ParseLine), 0);
        EXPECT_EQ(itemdef_Count, 2);
        return item_GetDef(1);
    }
};

// Each case parses its body lines and reads one field back through a captureless lambda, widened
// to int64_t so that unsigned 32-bit values such as 0xFFFFFFFF compare without turning negative.
TEST_F(ItemTest, KeywordsStoreTheirValuesInTheDefinitionsUnits) {
    struct Case {
        std::vector<std::string> body;
        int64_t (*field)(const ItemDef*);
        int64_t expected;
    };
    // Times are stored at 62 units a second: destroy_timing 1 2 0.5 gives 62, 124 and 31, which
    // the lambda packs into 62124031. Scale is 16.16 fixed point, so 1.5 becomes 98304. Values out
    // of range stop at a limit, as hp 99999 does at 32767 and num_doors 40 at 30. first_door
    // counts from 1 in the text and from 0 in the field, with 0 staying 0. Unknown words are
    // skipped: NoSuch sets no bit, and type banana leaves the earlier marker kind in place.
    const Case cases[] = {
        {{"id 104500"}, [](const ItemDef* d) -> int64_t { return d->itemId; }, 4500},
        {{"attrib: Door"}, [](const ItemDef* d) -> int64_t { return d->kindWord & 0xFF; }, 1},
        {{"num_doors 2", "attrib: Door"}, [](const ItemDef* d) -> int64_t { return d->kindWord & 0xFF; }, 2},
        {{"num_doors 40"}, [](const ItemDef* d) -> int64_t { return d->kindWord & 0xFF; }, 30},
        {{"num_doors -3"}, [](const ItemDef* d) -> int64_t { return d->kindWord & 0xFF; }, 0},
        {{"first_door 0"}, [](const ItemDef* d) -> int64_t { return d->firstDoor; }, 0},
        {{"first_door 5"}, [](const ItemDef* d) -> int64_t { return d->firstDoor; }, 4},
        {{"first_door 5"}, [](const ItemDef* d) -> int64_t { return d->attributes; }, ITEMDEF_DOOR},
        {{"door_type 1 0 1"}, [](const ItemDef* d) -> int64_t { return d->doorType; }, 0xA},
        {{"door_dir 0 7"}, [](const ItemDef* d) -> int64_t { return d->doorDir; }, 0x4},
        {{"deathtime 0"}, [](const ItemDef* d) -> int64_t { return d->deathTime; }, 558},
        {{"deathtime 2"}, [](const ItemDef* d) -> int64_t { return d->deathTime; }, 186},
        {{"deathtime 1e30"}, [](const ItemDef* d) -> int64_t { return d->deathTime; }, 2147483647},
        {{"max_angle 90"}, [](const ItemDef* d) -> int64_t { return d->maxAngle; }, 1073741823},
        {{"max_angle 400"}, [](const ItemDef* d) -> int64_t { return d->maxAngle; }, 0xFFFFFFFF},
        {{"open_rate 2"}, [](const ItemDef* d) -> int64_t { return d->openRate; }, 65536 / 124},
        {{"open_rate 0"}, [](const ItemDef* d) -> int64_t { return d->openRate; }, 0},
        {{"armor 7"}, [](const ItemDef* d) -> int64_t { return d->armour2; }, 7},
        {{"armor 7 9"}, [](const ItemDef* d) -> int64_t { return d->armour * 100 + d->armour2; }, 709},
        {{"hp 99999"}, [](const ItemDef* d) -> int64_t { return d->hitPoints; }, 32767},
        {{"score -99999"}, [](const ItemDef* d) -> int64_t { return d->score; }, -32768},
        {{"unit_type 300"}, [](const ItemDef* d) -> int64_t { return d->unitType; }, 255},
        {{"type vehicle"}, [](const ItemDef* d) -> int64_t { return d->kind; }, 1},
        {{"type foliage"}, [](const ItemDef* d) -> int64_t { return d->kind; }, 2},
        {{"type marker", "type banana"}, [](const ItemDef* d) -> int64_t { return d->kind; }, 4},
        {{"scale 1.5"}, [](const ItemDef* d) -> int64_t { return d->scale; }, 98304},
        {{"destroy_timing 1 2 0.5"},
         [](const ItemDef* d) -> int64_t { return d->destroyTiming * 1000000 + d->destroyTiming2 * 1000 + d->destroyTiming3; },
         62124031},
        {{"attrib: Good NoSuch EWeap noHUD"}, [](const ItemDef* d) -> int64_t { return d->attributes; },
         0x1 | 0x8000 | 0x80000000LL},
        {{"attrib: Parent"}, [](const ItemDef* d) -> int64_t { return d->parent * 10 + d->attributes; }, 10},
        {{"default_aip x", "powerupdef medkit"}, [](const ItemDef* d) -> int64_t { return d->attributes; }, 0x24},
        {{"foliagedebris pinedeb"}, [](const ItemDef* d) -> int64_t { return d->debrisKind; }, 5},
        {{"foliagedebris oakdeb"}, [](const ItemDef* d) -> int64_t { return d->debrisKind; }, 0},
        {{"random_size 3", "fire_timer 2", "hp 5"}, [](const ItemDef* d) -> int64_t { return d->hitPoints; }, 5},
    };
    for (const Case& c : cases) {
        // Empties the table again, since One insists on finding exactly two definitions.
        process_Reset();
        EXPECT_EQ(c.field(One(c.body)), c.expected) << c.body[0];
    }
}

TEST_F(ItemTest, RotorAndAuxiliaryPartsInterleave) {
    const ItemDef* d = One({"rotor_parts 1 2 3 4", "aux_parts 5 6 7 8"});
    // The four rotor values land in slots 0, 1, 4 and 5. The auxiliary values fill the gaps with
    // their pairs swapped: 7 and 8 go to slots 2 and 3, 5 and 6 to slots 6 and 7.
    EXPECT_EQ(std::vector<int>(d->partBytes, d->partBytes + 8), (std::vector<int>{1, 2, 7, 8, 3, 4, 5, 6}));
}

TEST_F(ItemTest, TheHuskSwapPointIsAFractionUntilItsSecondsAreGiven) {
    // Without seconds the number is a percentage, so 50 is stored as 0.5.
    EXPECT_FLOAT_EQ(One({"husk_swap_at 50"})->huskSwapAt, 0.5f);
    process_Reset();
    // The order of the lines matters: once the seconds are known, husk_swap_at is read as seconds
    // too, and 3 becomes 3 * 62 = 186 instead of 0.03.
    const ItemDef* d = One({"husk_swap_at_sec 2", "husk_swap_at 3"});
    EXPECT_FLOAT_EQ(d->huskSwapAt, 186.0f);
    EXPECT_FLOAT_EQ(d->huskSwapAtSec, 124.0f);
    process_Reset();
    // Zero seconds is raised to 1, so the stored time is never zero here.
    EXPECT_FLOAT_EQ(One({"husk_swap_at_sec 0"})->huskSwapAtSec, 1.0f);
}

TEST_F(ItemTest, TextsAreCutToTheirFields) {
    const std::string longText(80, 'x');
    // Each text is longer than its field, and the numbers after the long texts must still be read:
    // 50 becomes the fraction 0.5 and 104150 becomes item id 4150. That shows the cut applies to
    // the stored copy and not to the line.
    ItemDef* d = One({"sid ABCDEFGHIJKL", "graphic " + longText, "particlefx " + longText + " " + longText,
                      "deathfx " + longText + " " + longText + " 50", "addeweap " + longText + " 104150",
                      "SSAudio6 " + longText});
    EXPECT_STREQ(d->sid, "ABCDEFGH");
    EXPECT_EQ(std::strlen(d->graphic), sizeof d->graphic - 1);
    EXPECT_EQ(std::strlen(d->particleFxPoint), sizeof d->particleFxPoint - 1);
    EXPECT_EQ(std::strlen(d->deathFx[0].point), sizeof d->deathFx[0].point - 1);
    EXPECT_FLOAT_EQ(d->deathFx[0].fraction, 0.5f);
    EXPECT_EQ(std::strlen(d->weapons[0].attachName), 10u);
    EXPECT_EQ(d->weapons[0].itemId, 4150);
    EXPECT_EQ(std::strlen(d->soundNames[15]), sizeof d->soundNames[15] - 1);
    process_Reset();
    ASSERT_EQ(Read(Lines({"begin " + longText, "end"}), item_ParseLine), 0);
    // The parser keeps 30 characters of a name, one fewer than the 31 that item_LoadNames keeps.
    EXPECT_EQ(std::string(item_GetDef(0)->name), std::string(30, 'x'));
}

TEST_F(ItemTest, AFifthWeaponAndAnEighthSoundLoopAreDroppedAndLoggedASixthDeathEffectReusesTheFirst) {
    std::vector<std::string> body;
    // One entry more than the definition holds is given for each list: four weapons, seven sound
    // loops and five death effects fit.
    for (int i = 0; i < 5; ++i) body.push_back("addeweap GUN" + std::to_string(i) + " 10415" + std::to_string(i));
    for (int i = 0; i < 8; ++i) body.push_back("soundloop loop" + std::to_string(i));
    for (int i = 0; i < 6; ++i) body.push_back("deathfx fx" + std::to_string(i) + " pt 10");
    const ItemDef* d = One(body);
    EXPECT_STREQ(d->weapons[3].attachName, "GUN3");
    EXPECT_STREQ(d->soundLoopNames[6], "loop6");
    // Death effects wrap around instead of being dropped: the sixth, fx5, overwrites slot 0, while
    // fx4 stays in slot 4.
    EXPECT_STREQ(d->deathFx[0].effect, "fx5");
    EXPECT_STREQ(d->deathFx[4].effect, "fx4");
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("items.def: addeweap in item thing: no free entry, dropped"), std::string::npos) << log;
    EXPECT_NE(log.find("items.def: soundloop in item thing: no free entry, dropped"), std::string::npos) << log;
}

TEST_F(ItemTest, AnUnknownKeywordEndsTheFileAndLinesOutsideABlockAreIgnored) {
    // hp 5 comes before any block and is ignored without an error. bogus stops the reading with a
    // non-zero result, so hp 9 and the whole of block b are never reached, but the open definition
    // keeps its hp 7.
    EXPECT_NE(Read(Lines({"hp 5", "begin a", "hp 7", "bogus 1", "hp 9", "end", "begin b", "end"}), item_ParseLine), 0);
    ASSERT_EQ(itemdef_Count, 1);
    EXPECT_EQ(item_GetDef(0)->hitPoints, 7);
}

TEST_F(ItemTest, TheHitPointTableReplacesTheFirstDefinitionOfItsId) {
    ASSERT_EQ(Read(Lines({"begin none", "end", "begin a", "id 104500", "hp 1", "end", "begin b", "id 104500", "end"}),
                   item_ParseLine),
              0);
    // The columns are id, hit points, armour, armour2 and score, and ids here carry an extra
    // 1000000, not the 100000 of items.def. The row for 1009999 matches nothing and is no error.
    // The last row is too short and must not replace the 120 set before it.
    EXPECT_EQ(Read(Lines({"0,1,2,3,4", "1004500,120,7,9,50", "1009999,1,1,1,1", "1004500,1"}),
                   item_ParseHitPointLine),
              0);
    const ItemDef* a = item_GetDef(1);
    EXPECT_EQ(a->hitPoints, 120);
    EXPECT_EQ(a->armour, 7);
    EXPECT_EQ(a->armour2, 9);
    EXPECT_EQ(a->score, 50);
    // The second definition with id 4500 stays untouched, because only the first match is filled
    // in.
    EXPECT_EQ(item_GetDef(2)->hitPoints, 0);
    EXPECT_EQ(item_GetDef(0)->hitPoints, 0);
}

TEST_F(ItemTest, LookupsByIdAndNameAnswerTheFirstMatchOrNone) {
    ASSERT_EQ(Read(Lines({"begin none", "end", "begin Rifle", "id 104500", "end", "begin rifle", "id 104500", "end"}),
                   item_ParseLine),
              0);
    EXPECT_EQ(item_IndexOfId(4500), 1);
    // A missing id answers 0, the index of the placeholder definition, while a missing name
    // answers -1. Callers have to test the two results differently.
    EXPECT_EQ(item_IndexOfId(4501), 0);
    EXPECT_EQ(item_IndexOfName("RIFLE"), 1);
    EXPECT_EQ(item_IndexOfName("pistol"), -1);
    EXPECT_EQ(item_GetDef(3), nullptr);
    EXPECT_EQ(item_GetDef(-1), nullptr);
}

TEST_F(ItemTest, TheThousandthDefinitionGrowsTheTableWithoutMovingAnyDefinition) {
    std::vector<ItemDef*> made;
    // The table grows in steps of 50 as soon as the count reaches the capacity, so 999 definitions
    // cause no growth and the thousandth does.
    for (int i = 0; i < 999; ++i) made.push_back(item_NewDef());
    EXPECT_EQ(ErrorLog().find("expanded"), std::string::npos);
    made.push_back(item_NewDef());
    EXPECT_NE(ErrorLog().find("Items: item memory expanded, allocated 1050, used 1000"), std::string::npos);
    // Sixty more bring the count to 1060. The step to 1100 happens at the 1050th definition.
    for (int i = 0; i < 60; ++i) made.push_back(item_NewDef());
    EXPECT_NE(ErrorLog().find("Items: item memory expanded, allocated 1100, used 1050"), std::string::npos);
    EXPECT_EQ(itemdef_Capacity, 1100);
    ASSERT_EQ(itemdef_Count, 1060);
    for (int i = 0; i < 1060; ++i) {
        // Pointers handed out before either growth must still be the ones the table returns,
        // because objects hold on to their definition by pointer.
        ASSERT_EQ(item_GetDef(i), made[i]) << i;
        ASSERT_EQ(item_IndexOfDef(made[i]), i);
    }
    // Index 1055 lies in the part added by the second growth, so the search by id has to cover
    // added space as well.
    made[1055]->itemId = 77;
    EXPECT_EQ(item_IndexOfId(77), 1055);
    EXPECT_EQ(item_IndexOfDef(nullptr), -1);
}

TEST_F(ItemTest, TheTableStopsAtItsLimitWithALogLine) {
    // The limit itself is usable: the last definition that fits has index kItemDefLimit - 1, and
    // the next request gets null and leaves the count alone.
    for (int i = 0; i < kItemDefLimit; ++i) ASSERT_NE(item_NewDef(), nullptr) << i;
    EXPECT_EQ(item_NewDef(), nullptr);
    EXPECT_EQ(itemdef_Count, kItemDefLimit);
    EXPECT_NE(ErrorLog().find("Items: item memory full, definition dropped"), std::string::npos);
    EXPECT_EQ(item_IndexOfDef(item_GetDef(kItemDefLimit - 1)), kItemDefLimit - 1);
}

TEST_F(ItemTest, ObjectIdsCountFromZeroUntilAllAreTaken) {
    for (int32_t i = 0; i < kItemObjectIds; ++i) ASSERT_EQ(item_NewObjectId(), i);
    EXPECT_EQ(item_NewObjectId(), -1);
    // Running out is lasting: a second request fails the same way and does not start again from 0.
    EXPECT_EQ(item_NewObjectId(), -1);
}

TEST_F(ItemTest, PilotCodesFindTheirRowsIgnoringCaseAndOthersThePilotRow) {
    ItemDef d{};
    item_BindPilotHandlers("Null", &d);
    EXPECT_EQ(d.commandHandler, item_ObjectPilotTable[0].command);
    EXPECT_EQ(d.commandHandler(1, 2, 3, 4, 0), 0);
    item_BindPilotHandlers("TROOP", &d);
    EXPECT_EQ(d.commandHandler, &player_HandleCommand);
    EXPECT_EQ(d.eyePose, &item_ObjectEyePose);
    // An unknown code must replace the handlers left in d by TROOP, not keep them.
    item_BindPilotHandlers("whatever", &d);
    EXPECT_EQ(d.commandHandler, &heli_PilotCommand);
    EXPECT_EQ(d.eyePose, &heli_PilotEyePose);
    // No row of either table may have a gap in these three handlers, so code that picks a row can
    // call them without a null check.
    for (const PilotHandlerRow* table : {item_PilotTable, item_ObjectPilotTable})
        for (int i = 0; i < (table == item_PilotTable ? kPilotRows : kObjectPilotRows); ++i) {
            EXPECT_NE(table[i].command, nullptr);
            EXPECT_NE(table[i].input, nullptr);
            EXPECT_NE(table[i].eyePose, nullptr);
        }
}

TEST_F(ItemTest, LooseNsiFilesAreListedIgnoringCaseAndReadBeforeTheDefinitionFile) {
    // b.NSI is written before a.nsi so that the sorted result differs from the order of creation.
    // c.nsi.txt only contains the extension and must not be listed.
    for (const char* name : {"b.NSI", "a.nsi", "c.nsi.txt", "items.def"}) {
        std::ofstream f(name, std::ios::binary);
        if (std::strcmp(name, "items.def") == 0) {
            f << "begin fromdef\r\nid 100002\r\nend\r\n";
        } else {
            f << "begin " << name << "\r\nid 100001\r\nend\r\n";
        }
    }
    char names[4][kItemNsiNameBytes];
    ASSERT_EQ(item_ListNsiFiles(".", names, 4), 2);
    EXPECT_STREQ(names[0], "a.nsi");
    EXPECT_STREQ(names[1], "b.NSI");
    // The result is the number of files found, not the number stored, so a caller with a short
    // array must limit its own loop: here 2 is returned with room for 1.
    EXPECT_EQ(item_ListNsiFiles(".", names, 1), 2);

    // With loose files first, the two listed files are read ahead of items.def, giving three
    // definitions. Both loose ones use id 100001, and the duplicate is kept.
    file_SetLooseFirst(1);
    EXPECT_EQ(item_LoadDefs("items.def", 0), 1);
    ASSERT_EQ(itemdef_Count, 3);
    EXPECT_STREQ(item_GetDef(0)->name, "a.nsi");
    EXPECT_STREQ(item_GetDef(1)->name, "b.NSI");
    EXPECT_STREQ(item_GetDef(2)->name, "fromdef");
    file_SetLooseFirst(0);
    // Loading starts from an empty table: the count is 1, not 4. With the switch off, the loose
    // files are not read.
    EXPECT_EQ(item_LoadDefs("items.def", 0), 1);
    ASSERT_EQ(itemdef_Count, 1);
    // A missing file still returns 1, so the return value does not tell whether any definitions
    // were read; the count does.
    EXPECT_EQ(item_LoadDefs("missing.def", 0), 1);
    EXPECT_EQ(itemdef_Count, 0);
}

TEST_F(ItemTest, TheMissionsModelsAndRunWordsAreClearedAtItsEnd) {
    ASSERT_EQ(Read(Lines({"begin none", "end", "begin a", "end"}), item_ParseLine), 0);
    ItemDef* d = item_GetDef(1);
    // The definition's own address is used as a non-null marker and is never read as a model.
    d->model = reinterpret_cast<ModelRecord*>(d);
    d->huskModel = d->model3 = d->model;
    d->runWord = 5;
    // Definitions outlive the mission, but the models they point to do not, so all three pointers
    // must go back to null along with runWord.
    item_ClearModels();
    EXPECT_EQ(d->model, nullptr);
    EXPECT_EQ(d->huskModel, nullptr);
    EXPECT_EQ(d->model3, nullptr);
    EXPECT_EQ(d->runWord, 0);
}

}  // namespace
