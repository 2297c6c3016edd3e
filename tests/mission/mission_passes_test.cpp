// The mission start's passes over the loaded objects, on the world's own
// code with its neighbours as fakes: the special objects' names and markers,
// the breakable parts' codes and the supports they give, the goal-side
// flags, the definition binding and the definitions' effects.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "anim_fixture.h"
#include "fake_calls.h"
#include "fakes/combat_fake.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "mission/mission_passes.h"
#include "mkstrtab/strtab_write.h"
#include "runtime/errlog.h"
#include "runtime/game_flags.h"
#include "runtime/mem.h"
#include "runtime/text.h"
#include "session/session.h"
#include "world/attach.h"
#include "world/obj_hull.h"
#include "world_3di.h"
#include "world_hulls.h"

namespace {

// One whole world unit in 16.16 fixed point. A position of 10 * kUnit is the 655360 that the
// effects test looks for in a recorded call.
constexpr int32_t kUnit = 65536;
// People, items, decorations and markers share one run of slot numbers in that order, so each
// array starts where the one before it ends. Item n has the world index kDcbPeople + n.
constexpr int32_t kItem0 = kDcbPeople;
constexpr int32_t kDecoration0 = kDcbPeople + kDcbItems;
constexpr int32_t kMarker0 = kDcbPeople + kDcbItems + kDcbDecorations;

// Shared ground for the pass tests. A test defines item definitions, places objects with Person,
// Item, Decoration or Marker, runs one mission pass and reads the objects back. The passes work on
// global arrays and counts, so what a test leaves in the globals must be cleared in TearDown or
// written afresh in SetUp.
class Passes : public World3diTest {
protected:
    void SetUp() override {
        World3diTest::SetUp();
        math_InitSineTable();
        // The default is a host in single player. TearDown does not put these two back, but SetUp
        // writes them before every test, so a test may change them freely.
        mp_IsHost = 1;
        mp_IsMultiplayer = 0;
    }
    void TearDown() override {
        animmap_FreeAll();
        // The table is freed here and the pointer cleared, so that the next test's TearDown does
        // not free the same block again.
        if (text_GameTable != nullptr) mem_FreeMem(text_GameTable);
        text_GameTable = nullptr;
        // The pointer may refer to the fixture's own localPlayer, which goes away with the
        // fixture, so it must not stay set for the next test.
        player_LocalObject = nullptr;
        mp_GameType = 0;
        game_Flags = 0;
        World3diTest::TearDown();
    }
    // An object of the definition in the n-th slot of an array, the array's
    // count raised to hold it.
    static DCB* In(int32_t first, int32_t* count, int32_t n, ItemDef* def) {
        DCB* d = Place(first + n, def, 100 + static_cast<uint32_t>(first + n));
        // The count only grows: placing slot 4 in an empty array makes it 5 and leaves slots 0 to
        // 3 unfilled, while placing slot 1 afterwards keeps it at 5. A test that wants a shorter
        // array has to reset the count itself.
        if (*count <= n) *count = n + 1;
        return d;
    }
    static DCB* Person(int32_t n, ItemDef* def) { return In(0, &dcb_PeopleCount, n, def); }
    static DCB* Item(int32_t n, ItemDef* def) { return In(kItem0, &dcb_ItemCount, n, def); }
    static DCB* Decoration(int32_t n, ItemDef* def) { return In(kDecoration0, &dcb_DecorationCount, n, def); }
    static DCB* Marker(int32_t n, ItemDef* def) { return In(kMarker0, &dcb_MarkerCount, n, def); }
    // Writes a string table with the single section "Overlays" to disk and reads it back through
    // the game's own loader. Call it once per test, since a second call would replace the pointer
    // without freeing the first table. A failed ASSERT leaves this helper but does not stop the
    // calling test.
    void LoadTexts(const std::vector<std::pair<std::string, std::string>>& overlays) {
        const std::vector<uint8_t> b = strtab_Write({StrtabSection{"Overlays", overlays}});
        WriteFile("g.bin", b);
        text_GameTable = text_LoadTable("g.bin", 0x1000);
        ASSERT_NE(text_GameTable, nullptr);
    }
    void WriteModel(const char* name, const std::string& description) {
        std::vector<uint8_t> bytes;
        // modelwrite_Build returns its error as text, so an empty string means the bytes are good
        // to write.
        ASSERT_EQ(modelwrite_Build(description, &bytes), "");
        WriteFile(name, bytes);
    }
    // The local player of a test that needs one, outside the world's arrays;
    // it outlives the test, whose end takes it away again.
    DCB localPlayer{};
};

// Goal objects by their team, listed item ids by the table; each array by
// its own count.
TEST_F(Passes, SpecialObjectsTakeTheirOverlayNamesAndMarkers) {
    // No text here belongs to item 4103, whose row below expects an empty name.
    LoadTexts({{"STROVER71", "Blue team objective"}, {"STROVER72", "Red goal"}, {"STROVER20", "Blue flag"},
               {"STROVER23", "Point A"}, {"STROVER24", "Point B"}, {"STROVER69", "Point X"}});
    // The values index the counters in n[3] below, so their order and number must fit that array.
    enum Where { kItem, kDecoration, kMarker };
    // Attribute 0x1000 marks a goal object: team 1 takes text 71 and marker 6, team 2 takes text
    // 72 and marker 4, and teams 0 and 3 change nothing. The other rows are found by item id. A
    // point's marker becomes 3 when it was 0, while a marker already set, such as 5, is kept.
    // "Blue team objective" is cut to its first 15 characters.
    const struct {
        Where where;
        uint32_t itemId, attributes;
        int32_t kind;
        int8_t team;
        uint32_t marker;
        const char* name;
        uint32_t wantMarker;
    } cases[] = {
        {kDecoration, 7001, 0x1000, ITEMDEF_KIND_BUILDING, 1, 0, "Blue team objec", 6},
        {kItem, 7002, 0x1000, ITEMDEF_KIND_OBJECT, 2, 0, "Red goal", 4},
        {kMarker, 7003, 0x1000, ITEMDEF_KIND_OBJECT, 0, 9, "own", 9},  // no team: the name stays
        {kItem, 7004, 0x1000, ITEMDEF_KIND_BUILDING, 3, 2, "own", 2},
        {kItem, 4091, 0, ITEMDEF_KIND_OBJECT, 1, 0, "Blue flag", 0},
        {kItem, 6026, 0, ITEMDEF_KIND_OBJECT, 0, 0, "Point A", 3},
        {kMarker, 6027, 0, ITEMDEF_KIND_OBJECT, 0, 5, "Point B", 5},
        {kDecoration, 6092, 0, ITEMDEF_KIND_OBJECT, 0, 0, "Point X", 3},
        {kItem, 4103, 0, ITEMDEF_KIND_OBJECT, 0, 0, "", 0},  // no text: empty
        {kItem, 5000, 0, ITEMDEF_KIND_OBJECT, 1, 0, "own", 0},
    };
    std::vector<DCB*> objects;
    int32_t n[3] = {0, 0, 0};
    for (const auto& c : cases) {
        // Each row gets a definition of its own, numbered by the objects made so far, so that no
        // row changes the id, attributes or kind of another.
        ItemDef* def = Define(kDefCount + static_cast<int32_t>(objects.size()), c.itemId, c.attributes, c.kind);
        // Slots are counted separately for each array. The rows therefore fill every array from 0
        // without gaps, whatever their order in the table.
        const int32_t slot = n[c.where]++;
        DCB* d = c.where == kItem ? Item(slot, def) : c.where == kDecoration ? Decoration(slot, def) : Marker(slot, def);
        // A name set beforehand tells the two outcomes apart: "own" means the pass left the object
        // alone, "" means it looked for a text and found none.
        std::strcpy(d->name, "own");
        d->team = c.team;
        d->markerWord = c.marker;
        objects.push_back(d);
    }
    // Past each array's count nothing is named: the arrays are walked by
    // their counts, not as one run of records after the items.
    ItemDef* flag = Define(kDefCount + 20, 4091);
    // Place is called directly because Item would raise the count and bring the slot into the
    // walk. Item 4091 is a listed id, so a walk that went one slot too far would name this object
    // "Blue flag".
    DCB* pastItems = Place(kItem0 + dcb_ItemCount, flag, 1);
    DCB* pastMarkers = Place(kMarker0 + dcb_MarkerCount, flag, 2);
    mission_NameSpecialObjects();
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_STREQ(objects[i]->name, cases[i].name) << i;
        EXPECT_EQ(objects[i]->markerWord, cases[i].wantMarker) << i;
    }
    EXPECT_STREQ(pastItems->name, "");
    EXPECT_STREQ(pastMarkers->name, "");
    // In debug mode every looked-up name is "&".
    game_Flags |= kGameFlagDebugText;
    mission_NameSpecialObjects();
    EXPECT_STREQ(objects[0]->name, "&");
    EXPECT_STREQ(objects[4]->name, "&");
    // Item 5000 is not listed, so no text is looked up for it and the debug flag changes nothing.
    EXPECT_STREQ(objects[9]->name, "own");
}

TEST_F(Passes, GoalSideFlagsSayWhoseTheFirstGoalIs) {
    // The local player is on team 1. In game type 6 both bits 0x30000000 are cleared first, then a
    // goal of the player's own team sets 0x20000000 and one of another team sets 0x10000000. So
    // 0x10000005 with a team 1 goal becomes 5 and then 0x20000005. Without a goal both bits stay
    // clear, and in the other game types listed the word is not touched.
    const struct {
        int32_t gameType;
        int8_t decorationGoal, itemGoal;  // the goal's team, -1 no such goal
        uint32_t in, want;
    } cases[] = {
        {6, 1, -1, 0x10000005, 0x20000005},
        {6, -1, 2, 0x20000000, 0x10000000},
        {6, 2, 1, 0, 0x10000000},  // the decoration is found first
        {6, -1, 1, 0x10000000, 0x20000000},
        {6, -1, -1, 0x30000001, 0x00000001},
        {5, 1, -1, 0x10000000, 0x10000000},
        {2, -1, -1, 0x30000000, 0x30000000},
    };
    ItemDef* goal = Define(kDefCount, 7001, 0x1000);
    // An object that is no goal stands in slot 0 of both arrays, so the pass has to look past the
    // first slot to find the goal in slot 1.
    ItemDef* plain = Define(kDefCount + 1, 7002);
    localPlayer.team = 1;
    player_LocalObject = &localPlayer;
    for (const auto& c : cases) {
        // The helpers never lower a count, so both are reset here. Otherwise a row without a goal
        // would still have the count of 2 from an earlier row.
        dcb_ItemCount = dcb_DecorationCount = 0;
        Decoration(0, plain);
        Item(0, plain);
        if (c.decorationGoal >= 0) Decoration(1, goal)->team = c.decorationGoal;
        if (c.itemGoal >= 0) Item(1, goal)->team = c.itemGoal;
        mp_GameType = c.gameType;
        uint32_t flags = c.in;
        mission_SetGoalSideFlags(&flags);
        EXPECT_EQ(flags, c.want) << c.gameType << " " << int{c.decorationGoal} << " " << int{c.itemGoal};
        // Slot 1 is emptied in both arrays after each row, so that a goal does not remain for the
        // next one. Slot 0 needs no such step, as every row places it again.
        dcb_FreeSlot(dcb_FromIndex(kDecoration0 + 1));
        dcb_FreeSlot(dcb_FromIndex(kItem0 + 1));
    }
}

// Adds a building definition, a crate that is no building, and hull builders for the breakable
// part tests. The decoration slot given to House matters, because it becomes the building number
// in the part codes.
class Parts : public Passes {
protected:
    void SetUp() override {
        Passes::SetUp();
        building = Define(kDefCount, 4310, 0, ITEMDEF_KIND_BUILDING);
        crate = Define(kDefCount + 1, 4311);
    }
    // A building decoration in slot n with the model, standing at the origin.
    DCB* House(int32_t n, HullModel* model) {
        DCB* h = Decoration(n, building);
        h->model = model != nullptr ? model->record() : nullptr;
        // The radius of 64 units is larger than the 40 units given for the floor's extent.
        h->radius = 64 * kUnit;
        return h;
    }
    // The flags given to a floor are the value expected later in mission_PartStates under that
    // floor's part number. Different flags per floor therefore show which floor received which
    // number.
    static TestHull Floor(uint32_t flags = 4) { return hull_Box(kHullFloor, 0, 0, 0, 40 * kUnit, 40 * kUnit, 4 * kUnit, flags); }
    // A hull that is not a floor and gets no part number. It is placed 100 units off, away from
    // the origin where the objects stand.
    static TestHull Solid() { return hull_Box(kHullConvex, 100 * kUnit, 0, 0, kUnit, kUnit, kUnit); }
    // Copies all the room words, so a comparison also fails on a word written beyond the expected
    // ones.
    static std::vector<uint32_t> Words(const DCB* h) {
        return std::vector<uint32_t>(h->kind.building.roomWords, h->kind.building.roomWords + kDcbRoomWords);
    }
    ItemDef* building = nullptr;
    ItemDef* crate = nullptr;
};

TEST_F(Parts, FloorPartsAreNumberedIntoTheirBuildingsRoomWordsAndGiveTheSupports) {
    // A room word is building << 20 | group << 12 | part. Part numbers start at 1 and run on from
    // building to building, and a hull that is no floor uses none. Here the floors of building 3
    // are parts 1 and 2, though a solid lies between them.
    HullModel first(HullGroups{{Solid()}, {}, {Floor(4), Solid(), Floor(7)}});
    HullModel second(HullGroups{{Floor(5)}});
    std::vector<std::vector<TestHull>> many(40);
    many[33] = {Floor()};  // past the 32 part groups
    many[1] = {Floor(9)};
    HullModel wide(many);
    House(3, &first);
    House(4, nullptr);  // no model: nothing numbered
    DCB* notHouse = Decoration(5, crate);
    // Slot 5 comes before building 6, which has the same model. Were this floor counted, it would
    // be part 3 and the one in building 6 would be part 4 instead of the 0x600003 expected below.
    notHouse->model = second.record();  // not a building: its floors are not parts
    House(6, &second);
    House(8, &wide);
    DCB* box = Item(0, crate);
    // One unit from the origin, where buildings 3, 6 and 8 each have a floor. The contact expected
    // below is the first floor of building 3.
    box->pos = FixVec{kUnit, 0, 0};
    DCB* person = Person(0, crate);
    person->pos = FixVec{kUnit, 0, 0};
    mission_IndexBreakableParts();
    std::vector<uint32_t> want(kDcbRoomWords, 0);
    want[0] = 0x302001;  // building 3, group 2, part 1
    want[1] = 0x302002;
    EXPECT_EQ(Words(&dcb_Decorations[3]), want);
    EXPECT_EQ(Words(&dcb_Decorations[4]), std::vector<uint32_t>(kDcbRoomWords, 0));
    EXPECT_EQ(Words(notHouse), std::vector<uint32_t>(kDcbRoomWords, 0));
    want = std::vector<uint32_t>(kDcbRoomWords, 0);
    want[0] = 0x600003;
    EXPECT_EQ(Words(&dcb_Decorations[6]), want);
    // Building 8, group 1, part 4. The floor in group 33 would have been the next part, and its
    // state entry is checked to be still 0 below.
    want[0] = 0x801004;
    EXPECT_EQ(Words(&dcb_Decorations[8]), want);
    EXPECT_EQ(mission_PartStates[1], 4);
    EXPECT_EQ(mission_PartStates[2], 7);
    EXPECT_EQ(mission_PartStates[3], 5);
    EXPECT_EQ(mission_PartStates[4], 9);
    EXPECT_EQ(mission_PartStates[5], 0);
    // Items and other decorations find the floor they stand on, with its
    // room word; people are left to their own step.
    EXPECT_TRUE(box->flags & DCB_ON_FLOOR);
    EXPECT_EQ(box->floorContacts[0], 0x302001u);
    EXPECT_TRUE(notHouse->flags & DCB_ON_FLOOR);
    EXPECT_FALSE(person->flags & DCB_ON_FLOOR);
    EXPECT_EQ(person->floorContacts[0], 0u);
}

// At most 16 parts a building; at part 16384 the table is full: that
// building's part takes its code and numbering stops for it, as for every
// building after it.
TEST_F(Parts, TheRoomWordsAndThePartStateTableKeepTheirLimits) {
    // One floor more than a building has room words for.
    HullModel seventeen(HullGroups{std::vector<TestHull>(17, Floor(1))});
    HullModel sixteen(HullGroups{std::vector<TestHull>(16, Floor(2))});
    HullModel three(HullGroups{std::vector<TestHull>(3, Floor(3))});
    House(0, &seventeen);
    // Building 0 and these 1023 buildings number 16 floors each, 1024 * 16 = 16384 in all. The
    // last floor of building 1023 is thus exactly the part at which the table is full.
    for (int32_t i = 1; i <= 1023; ++i) House(i, &sixteen);
    DCB* more = House(1024, &three);
    mission_IndexBreakableParts();
    EXPECT_EQ(dcb_Decorations[0].kind.building.roomWords[15], 0x000010u);  // part 16
    EXPECT_EQ(dcb_Decorations[1].kind.building.roomWords[0], 0x100011u);   // the 17th floor is not numbered
    // Parts 1..16 for building 0, then 16 each: building 1023 holds
    // 16369 .. 16383 and, as its last word, 16384 (low bits 0).
    const DCB* last = &dcb_Decorations[1023];
    // The part field is 12 bits wide, so it keeps only the part number modulo 4096: 16369 is
    // stored as 0xFF1 and the whole word is 0x3FF00FF1. Beyond part 4095 the low bits alone do not
    // tell which part is meant.
    EXPECT_EQ(last->kind.building.roomWords[0], (1023u << 20) | (16369u & 0xFFF));
    EXPECT_EQ(last->kind.building.roomWords[14], (1023u << 20) | (16383u & 0xFFF));
    EXPECT_EQ(last->kind.building.roomWords[15], 1023u << 20);
    // The building after it: its first word, then nothing.
    EXPECT_EQ(more->kind.building.roomWords[0], 1024u << 20);
    // This building has three floors, so an empty second word shows that numbering ended after the
    // first.
    EXPECT_EQ(more->kind.building.roomWords[1], 0u);
    // Part 16 is the last one of building 0, with state 1, and part 17 the first of building 1,
    // with state 2. The states change over at the same number as the words do.
    EXPECT_EQ(mission_PartStates[16], 1);
    EXPECT_EQ(mission_PartStates[17], 2);
    EXPECT_EQ(mission_PartStates[16383], 2);
}

// Gives the binding pass real files to load: three small box models and the failsafe animation.
// The definitions refer to them by name, and the tests check that objects end up sharing the model
// their definition loaded.
class Binding : public Passes {
protected:
    void SetUp() override {
        Passes::SetUp();
        errlog_Enable(1);
        for (const char* name : {"crate", "body", "soldier"}) WriteModel((std::string(name) + ".3DI").c_str(), "box min=-1,-1,-1 max=1,1,1\n");
        // The failsafe file is written before animmap_Init runs. What the animation maps hold is
        // released by animmap_FreeAll in the base TearDown.
        WriteFile("failsafe.bad", anim_Build(anim_FailsafeText()));
        animmap_Init();
        crate = Define(kDefCount, 4201);
        std::strcpy(crate->graphic, "crate");
        // Three different values, so that a mix-up between the fields would show. secondMax is the
        // one that arrives in the object's mana.
        crate->hitPoints = 40;
        crate->armour = 7;
        crate->secondMax = 9;
        body = Define(kDefCount + 1, 4202, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON);
        std::strcpy(body->graphic, "body");
        body->hitPoints = 120;
        std::strcpy(body->animMapName, "body.3di");
        std::strcpy(itemdef_Table[kDefSoldier].graphic, "soldier");
    }
    ItemDef* crate = nullptr;
    ItemDef* body = nullptr;
};

TEST_F(Binding, ObjectsTakeTheirDefinitionsModelsAndValues) {
    DCB* box = Item(0, crate);
    // With the pointer cleared, the pass has to find the definition again through the object's
    // defIndex.
    box->def = nullptr;
    DCB* wall = Decoration(2, crate);
    DCB* man = Person(1, body);
    // A person like body but with no animation map named, which is why it is expected to have no
    // anim.
    ItemDef* plain = Define(kDefCount + 2, 4203, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON);
    DCB* still = Person(2, plain);
    DCB* stray = Item(1, crate);
    // The def pointer still refers to crate, but the index leads nowhere. The pass goes by the
    // index, so the object keeps its old pointer and gets no hit points.
    stray->defIndex = 900;  // names no definition
    // This number comes back as the first argument of the expected charattr_GetValue(3,10) call,
    // which shows whose character is asked for in single player.
    mission_Rules.localPlayer = 3;
    fake_ResetLog();
    mission_BindObjectDefinitions(1);
    ASSERT_NE(crate->model, nullptr);
    for (DCB* d : {box, wall}) {
        EXPECT_EQ(d->def, crate);
        EXPECT_EQ(d->model, crate->model);
        EXPECT_EQ(d->hitPoints, 40);
        EXPECT_EQ(d->armour, 7);
        EXPECT_EQ(d->mana, 9);
        EXPECT_EQ(d->changed, 1);
    }
    EXPECT_EQ(man->hitPoints, 120);
    ASSERT_NE(body->model, nullptr);
    EXPECT_EQ(man->model, body->model);
    EXPECT_NE(man->anim, nullptr);  // its definition names a map
    EXPECT_EQ(still->anim, nullptr);
    EXPECT_EQ(stray->def, crate);  // left as it was
    EXPECT_EQ(stray->hitPoints, 0);
    EXPECT_NE(itemdef_Table[kDefSoldier].model, nullptr);  // item 4520 is made ready
    const std::vector<std::string> calls = fake_Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "charattr_GetValue(3,10)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "farp_SetupItems"), calls.end());
}

TEST_F(Binding, TheCharacterTypesAreMadeReadyForEverySide) {
    combat_Fake.soldierItem = 4999.0f;
    // SetUp gives a graphic to the crate, the body and the soldier definition, but not to this
    // one. It needs a graphic here for its model to be loaded.
    std::strcpy(itemdef_Table[kDefPlayer].graphic, "soldier");
    mp_IsMultiplayer = 1;
    fake_ResetLog();
    mission_BindObjectDefinitions(0);
    std::vector<std::string> asked;
    // Other calls are filtered out and the order is kept. The comparison thus demands exactly four
    // queries, for 5, 6, 7 and 8 in turn, and none for the local player's own number.
    for (const std::string& c : fake_Calls())
        if (c.rfind("charattr_GetValue", 0) == 0) asked.push_back(c);
    EXPECT_EQ(asked, (std::vector<std::string>{"charattr_GetValue(5,10)", "charattr_GetValue(6,10)",
                                               "charattr_GetValue(7,10)", "charattr_GetValue(8,10)"}));
    EXPECT_NE(itemdef_Table[kDefPlayer].model, nullptr);
}

// On a client the objects the host reported dead die here; a player's
// object and every object on the host are left.
TEST_F(Binding, AClientKillsTheObjectsReportedDead) {
    // A kill takes the dead or husk bit off and leaves the other bits: DCB_DEAD | 0x40 becomes
    // 0x40. Rows that are not killed keep their flags whole and take the 40 hit points of the
    // crate.
    const struct {
        int32_t host;
        uint32_t flags, wantFlags;
        int32_t killed;
    } cases[] = {
        {0, DCB_DEAD | 0x40, 0x40, 1},
        {0, DCB_HUSK, 0, 1},
        {0, DCB_DEAD | DCB_PLAYER, DCB_DEAD | DCB_PLAYER, 0},
        {0, 0x40, 0x40, 0},
        {1, DCB_DEAD, DCB_DEAD, 0},
    };
    for (const auto& c : cases) {
        mp_IsHost = c.host;
        // Slot 4 is used again for every row. Placing it raises the item count to 5 with nothing
        // in slots 0 to 3, and its world index kItem0 + 4 is the number expected in the kill call.
        DCB* box = Item(4, crate);
        box->flags = c.flags;
        fake_ResetLog();
        mission_BindObjectDefinitions(0);
        EXPECT_EQ(box->flags, c.wantFlags) << std::hex << c.flags;
        EXPECT_EQ(box->hitPoints, c.killed ? 0 : 40) << std::hex << c.flags;
        const std::vector<std::string> calls = fake_Calls();
        const std::string kill = "client_KillPersonByIndex(" + std::to_string(kItem0 + 4) + ",0,1)";
        // Counting the calls, where a search would only find one, makes a second kill of the same
        // object fail too.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), kill), c.killed) << std::hex << c.flags;
    }
}

// Provides a model with three attach points, two of which differ only in the case of their name,
// and definitions that name an effect and a point. The recorded particle calls then show where
// each effect began.
class Effects : public Passes {
protected:
    void SetUp() override {
        Passes::SetUp();
        model = Model("kind M\nvertices 8\nattach fx\nattach GUN\nattach FX\nrmodel\nmaterial\nsegment items=0\n");
        const int32_t offsets[3][3] = {{kUnit, 0, 0}, {0, 0, 0}, {0, 0, 2 * kUnit}};
        // The offsets are copied over those in the loaded model, 12 bytes being three 32-bit
        // values. The first point lies one unit out along x, the second at the origin and the
        // third two units up z.
        for (int32_t i = 0; i < 3; ++i)
            std::memcpy(const_cast<uint8_t*>(model_GetAttachPoint(model, i)) + kAttachOffset, offsets[i], 12);
    }
    ItemDef* Effect(int32_t n, uint32_t attributes, const char* point, int32_t kind = ITEMDEF_KIND_OBJECT) {
        ItemDef* d = Define(kDefCount + n, 4400 + static_cast<uint32_t>(n), attributes, kind);
        std::strcpy(d->particleFx, "Effect_Smoke");
        std::strcpy(d->particleFxPoint, point);
        return d;
    }
    ModelRecord* model = nullptr;
};

TEST_F(Effects, AnEffectStartsAtItsNamedPointsOrByNameAtTheObject) {
    enum Where { kPerson, kItem, kDecoration };
    // An effect starts once at every attach point with the given name. If none matches, or the
    // name is empty, it starts once by name at the object's position. ITEMDEF_POWERUP stops it for
    // people and items but not for decorations.
    const struct {
        Where where;
        uint32_t attributes;
        const char* point;
        int32_t atPoints, byName;
    } cases[] = {
        {kItem, 0, "fx", 2, 0},  // both points named so, in any case
        {kItem, 0, "none", 0, 1},
        {kItem, ITEMDEF_POWERUP, "fx", 0, 0},
        {kPerson, ITEMDEF_POWERUP, "fx", 0, 0},
        {kPerson, 0, "GUN", 1, 0},
        {kDecoration, ITEMDEF_POWERUP, "fx", 2, 0},
        {kDecoration, 0, "", 0, 1},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        ItemDef* def = Effect(n, c.attributes, c.point);
        DCB* d = c.where == kPerson ? Person(n, def) : c.where == kItem ? Item(n, def) : Decoration(n, def);
        d->model = model;
        d->pos = FixVec{10 * kUnit, 0, 0};
        // A quarter of the full 32-bit turn, or 90 degrees.
        d->yaw = 0x40000000u;
        fake_ResetLog();
        mission_AttachObjectEffects();
        int32_t atPoints = 0, byName = 0;
        for (const std::string& call : fake_Calls()) {
            int32_t mode = 0, effect = 0, x = 0, y = 0, z = 0, keep = 0;
            // sscanf returns 6 only when the name and all six numbers match, so a
            // particle_SpawnEffectByName call is not counted here.
            if (std::sscanf(call.c_str(), "particle_SpawnEffect(%d,%d,%d,%d,%d,%d)", &mode, &effect, &x, &y, &z, &keep) ==
                6) {
                ++atPoints;
                EXPECT_EQ(mode, 2);
                EXPECT_EQ(effect, 13);  // the fake's handle of "Effect_Smoke"
                // The point's offset turned by the object's yaw: x goes to y.
                EXPECT_NEAR(x, 10 * kUnit, 64) << call;
                // The first point ends one unit along y, the other two at 0. The tolerance of 64
                // is about a thousandth of a unit and leaves room for fixed-point rounding.
                EXPECT_TRUE(std::abs(y - kUnit) < 64 || std::abs(y) < 64) << call;
            }
            if (call == "particle_SpawnEffectByName(655360,0,0,Effect_Smoke)") ++byName;
        }
        EXPECT_EQ(atPoints, c.atPoints) << n;
        EXPECT_EQ(byName, c.byName) << n;
        const bool started = c.atPoints + c.byName > 0;
        EXPECT_EQ(d->particles != nullptr, started) << n;
        EXPECT_EQ(d->changed, started ? 1 : 0) << n;
        // Without this the object would start its effect again in the next row and spoil that
        // row's counts.
        dcb_FreeSlot(d);
        ++n;
    }
    // No effect named: nothing starts.
    ItemDef* none = Define(kDefCount + 20, 4500);
    DCB* d = Item(0, none);
    d->model = model;
    fake_ResetLog();
    mission_AttachObjectEffects();
    EXPECT_EQ(fake_Log.count, 0);
    EXPECT_EQ(d->changed, 0);
}

TEST_F(Effects, LightsAreMadeForPeopleAndDecorations) {
    gsys_Scene.caps.drawPrimTLVertex = gsys_Scene.caps.dx6Level = gsys_Scene.caps.dx7Level = 1;
    ModelRecord* lamp = Model("kind M\nvertices 2\nlight entries=2\n");
    for (int32_t i = 0; i < 2; ++i) {
        const float radius = 3.5f;
        // The radius is written into each light entry of the loaded model after it was built.
        std::memcpy(gpm_LightEntries(&lamp->header) + i * kModelLightEntrySize + kLightPointRadius, &radius, 4);
    }
    ItemDef* def = Define(kDefCount, 4600);
    DCB* objects[3] = {Person(0, def), Item(0, def), Decoration(0, def)};
    for (DCB* o : objects) o->model = lamp;
    mission_CreateModelLights();
    // Two light entries for the person and two for the decoration. Lights for the item as well
    // would make 6.
    EXPECT_EQ(light_Table.count, 4u);
    EXPECT_NE(objects[0]->light, 0);
    EXPECT_EQ(objects[1]->light, 0);
    EXPECT_NE(objects[2]->light, 0);
}

}  // namespace
