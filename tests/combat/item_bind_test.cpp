// An object taking its definition, the definitions' stock debris effects
// found at mission load, and the translated names from a string table.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "combat/item.h"
#include "combat_fixture.h"
#include "mkstrtab/strtab_write.h"
#include "runtime/text.h"
#include "world/dcb.h"

namespace {

using ItemBindTest = CombatTest;

// Checks how item definitions feed the rest of the game: an object copies fields from the
// definition its defIndex selects, debris kinds become effect numbers through a lookup callback,
// and a string table replaces names by item id. The callbacks leave their traces in file globals
// that the tests compare afterwards: a set-up count with the last object seen, and the list of
// effect names asked for. Definitions are made directly with item_NewDef in the binding test and
// parsed from text lines in the other two.
int32_t g_setUps = 0;
DCB* g_setUpObject = nullptr;
void countSetUp(DCB* object) {
    ++g_setUps;
    g_setUpObject = object;
}
void think(DCB*, int32_t, int32_t) {}
void update(DCB*) {}

TEST_F(ItemBindTest, AnObjectTakesItsDefinitionAndRunsItsSetUpOnce) {
    // Uses up index 0, which binds nothing, so that d gets index 1 and self gets index 2.
    item_NewDef();
    ItemDef* d = item_NewDef();
    d->message = think;
    d->update = update;
    // The addresses of the two globals stand in as distinct non-null model pointers that are only
    // compared. huskModel is left unset, so the object must end up with null there.
    d->model = reinterpret_cast<ModelRecord*>(&g_setUps);
    d->model3 = reinterpret_cast<ModelRecord*>(&g_setUpObject);
    d->destroyTiming = 77;
    d->hitPoints = 120;
    d->secondMax = 45;
    d->spawn = countSetUp;
    ItemDef* self = item_NewDef();
    self->spawn = item_BindObject;
    self->hitPoints = 5;

    DCB object{};
    object.defIndex = 1;
    item_BindObject(&object);
    EXPECT_EQ(object.def, d);
    EXPECT_EQ(object.classThink, think);
    EXPECT_EQ(object.controlUpdate, update);
    EXPECT_EQ(object.model, d->model);
    EXPECT_EQ(object.huskModel, nullptr);
    EXPECT_EQ(object.model3, d->model3);
    EXPECT_EQ(object.destroyTiming, 77);
    EXPECT_EQ(object.hitPoints, 120);
    EXPECT_EQ(object.mana, 45);
    EXPECT_EQ(object.changed, 1);
    EXPECT_EQ(g_setUps, 1);
    EXPECT_EQ(g_setUpObject, &object);

    DCB other{};
    other.defIndex = 2;  // its set-up is this operation: run once, not again
    item_BindObject(&other);
    EXPECT_EQ(other.def, self);
    EXPECT_EQ(other.hitPoints, 5);
    EXPECT_EQ(g_setUps, 1);

    // Index 0 (none) and indices past the table bind nothing.
    for (uint32_t index : {0u, 3u, 0xFFFFFFFFu}) {
        // With three definitions in the table, 3 is the first index past the end, and 0xFFFFFFFF
        // would be -1 if read as signed. changed staying 0 shows that a failed bind leaves no mark
        // on the object.
        DCB none{};
        none.defIndex = index;
        item_BindObject(&none);
        EXPECT_EQ(none.def, nullptr) << index;
        EXPECT_EQ(none.changed, 0) << index;
    }
    // A null object must be accepted; returning at all is the whole check.
    item_BindObject(nullptr);
}

std::vector<std::string> g_asked;
int32_t findEffect(const char* name) {
    g_asked.emplace_back(name);
    // The result records the order of the calls: the first name asked for gets 101, the second
    // 102.
    return static_cast<int32_t>(g_asked.size()) + 100;
}

TEST_F(ItemBindTest, DebrisKindsFindTheirStockEffectsAtMissionLoad) {
    // MRSHDEB in capitals must match like a lower-case word. rockdeb is not a known word, so the
    // third definition must cause no lookup.
    const char* lines[] = {"begin cactus", "foliagedebris cactdeb", "end", "begin marsh", "foliagedebris MRSHDEB", "end",
                           "begin rock", "foliagedebris rockdeb", "end"};
    std::vector<std::string> text(std::begin(lines), std::end(lines));
    item_ResetParse();
    Read(Lines(text), item_ParseLine);
    ASSERT_EQ(itemdef_Count, 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(item_GetDef(i)->debrisEffect, 0) << "none while reading";
    // Resolving has to write 0 where there is no stock effect, or this number would carry over
    // into the new mission.
    item_GetDef(2)->debrisEffect = 9;  // what a previous mission left
    g_asked.clear();
    item_ResolveDebrisEffects(findEffect);
    EXPECT_EQ(g_asked, (std::vector<std::string>{"Effect_pover_cact", "Effect_pover_mrsh"}));
    EXPECT_EQ(item_GetDef(0)->debrisEffect, 101);
    EXPECT_EQ(item_GetDef(1)->debrisEffect, 102);
    EXPECT_EQ(item_GetDef(2)->debrisEffect, 0);
    // Kinds count from 1 while this array counts from 0, hence kind - 1 below. The kinds on either
    // side of the range, 0 and 9, must give null.
    const char* names[] = {"Effect_pover_cact", "Effect_pover_palm", "Effect_pover_scrb", "Effect_pover_bana",
                           "Effect_pover_pine", "Effect_pover_cbls", "Effect_pover_spin", "Effect_pover_mrsh"};
    for (int32_t kind = 1; kind <= 8; ++kind) EXPECT_STREQ(item_DebrisEffectName(kind), names[kind - 1]);
    EXPECT_EQ(item_DebrisEffectName(0), nullptr);
    EXPECT_EQ(item_DebrisEffectName(9), nullptr);
}

TEST_F(ItemBindTest, TranslatedNamesReplaceTheNamesOfTheirItemIds) {
    const std::string longName(40, 'x');
    // Ids in the definition text carry an extra 100000, so STR_ITM4500 renames id 104500 and
    // STR_ITM0042 renames id 100042. STR_ITM9999 has no definition to rename, and STR_ITM0007 lies
    // outside Item Names, so seven keeps its parsed name.
    const std::vector<StrtabSection> sections = {
        {"Item Names", {{"STR_ITM4500", "Humvee"}, {"STR_ITM0042", longName}, {"STR_ITM9999", "nobody"}}},
        {"Other", {{"STR_ITM0007", "wrong section"}}}};
    const std::vector<uint8_t> bytes = strtab_Write(sections);
    {
        // The inner scope closes the stream, so the bytes are written out before text_LoadTable
        // opens the file.
        std::ofstream out("names.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    TextTable* table = text_LoadTable("names.bin", 0x1000);
    ASSERT_NE(table, nullptr);
    text_MissionTable = table;  // released with the others
    item_ResetParse();
    Read(Lines({"begin jeep", "id 104500", "end", "begin small", "id 100042", "end", "begin seven", "id 100007", "end"}),
         item_ParseLine);
    ASSERT_EQ(itemdef_Count, 3);
    item_LoadNames(table);
    EXPECT_STREQ(item_GetDef(0)->name, "Humvee");
    EXPECT_EQ(std::string(item_GetDef(1)->name), longName.substr(0, 31));  // cut to its field
    EXPECT_STREQ(item_GetDef(2)->name, "seven");
    // A null table must leave the names already loaded as they are.
    item_LoadNames(nullptr);
    EXPECT_STREQ(item_GetDef(0)->name, "Humvee");
    text_ReleaseTables();
}

}  // namespace
