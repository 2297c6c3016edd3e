// Object set-up and the link order of a loaded mission.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fakes/gfx_fake.h"
#include "fakes/render_fake.h"
#include "render/render.h"
#include "world_fake_fixture.h"

namespace {

using ObjectSetup = WorldFolderTest;

// Each row gives dcb_SetBox a minimum, a maximum and a scale, and states the centre and box radius
// expected back. In the first row the half extents are 1, 2 and 1 units, whose length is sqrt(6) =
// 2.449; the expected 159744 is 39 sixteenths of a unit, 2.4375, just under it. Scale 0 means
// unscaled, while 0x20000 doubles centre and radius. With the extreme bounds the sum is -1 and
// halves to -1, not 0, so the halving rounds down, and the radius stops at INT32_MAX.
TEST_F(ObjectSetup, TheBoxOfAModelsBoundsIsTakenIn64Bits) {
    const struct {
        FixVec min, max;
        int32_t scale;
        FixVec centre;
        int32_t boxRadius;
    } cases[] = {
        {{-0x10000, -0x20000, 0}, {0x10000, 0x20000, 0x20000}, 0, {0, 0, 0x10000}, 159744},
        {{-0x10000, -0x20000, 0}, {0x10000, 0x20000, 0x20000}, 0x20000, {0, 0, 0x20000}, 319488},
        // Bounds at the ends of their words: no sum or difference wraps.
        {{INT32_MIN, INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX, INT32_MAX}, 0, {-1, -1, -1}, INT32_MAX},
        // Minimums above 0x40000000 and maximums below its negative are held there.
        {{0x50000000, 0, 0}, {-0x50000000, 0, 0}, 0, {0, 0, 0}, 0x40000000},
    };
    for (const auto& c : cases) {
        DCB d{};
        dcb_SetBox(&d, c.min, c.max, 0x30000, c.scale);
        EXPECT_EQ(d.boxCentre.x, c.centre.x);
        EXPECT_EQ(d.boxCentre.y, c.centre.y);
        EXPECT_EQ(d.boxCentre.z, c.centre.z);
        EXPECT_EQ(d.boxRadius, c.boxRadius);
        // The radius passed in is scaled first and the margin of 0x4000, a quarter unit, is added
        // after. At scale 2.0 that makes 0x60000 + 0x4000 = 0x64000; scaling the sum instead would
        // give 0x68000.
        EXPECT_EQ(d.radius, (c.scale ? 0x60000 : 0x30000) + 0x4000);
    }
}

// The set-up reads its object's model: the box of its bounds, its radius and
// its definition's attach points, unscaled and at scale 2.0.
TEST_F(ObjectSetup, TheModelGivesTheBoxRadiusAndAttachPoints) {
    FakeModel model{{-0x10000, -0x20000, 0}, {0x10000, 0x20000, 0x20000}, 0x30000, {"LOOK", "WHEEL", "TARGET", "GUN"}};
    const struct {
        int32_t scale;
        FixVec centre;
        int32_t boxRadius, radius;
    } cases[] = {{0, {0, 0, 0x10000}, 159744, 0x34000}, {0x20000, {0, 0, 0x20000}, 319488, 0x64000}};
    ItemDef* carrier = &itemdef_Table[kDefCarrier];
    for (const auto& c : cases) {
        // Both passes share this definition, and set-up leaves nonzero target and look points as
        // they are. Without the reset the second pass would only see what the first one cached.
        carrier->targetPoint = carrier->lookPoint = 0;
        DCB* d = Place(kDcbPeople, carrier, 1);
        d->hitPoints = 5;
        d->scale = c.scale;
        fake_UseModel(d, &model);
        dcb_SetupObject(d);
        EXPECT_EQ(d->boxCentre.x, c.centre.x);
        EXPECT_EQ(d->boxCentre.y, c.centre.y);
        EXPECT_EQ(d->boxCentre.z, c.centre.z);
        EXPECT_EQ(d->boxRadius, c.boxRadius) << c.scale;
        EXPECT_EQ(d->radius, c.radius) << c.scale;
        // Attach points are numbered from 1 in the order of the model's list, which leaves 0 to
        // mean none: LOOK is 1, WHEEL 2, TARGET 3 and GUN 4.
        EXPECT_EQ(carrier->lookPoint, 1);
        EXPECT_EQ(carrier->targetPoint, 3);
        EXPECT_EQ(carrier->weapons[0].attachPoint, 4);  // "GUN"
    }
    // An object without a model keeps the radius of its record.
    DCB* bare = Place(kDcbPeople + 1, carrier, 2);
    bare->radius = 0x12345;
    // With no model there are no bounds to read, so the box radius is 0 and the record's radius
    // does not get the 0x4000 margin either.
    dcb_SetupObject(bare);
    EXPECT_EQ(bare->radius, 0x12345);
    EXPECT_EQ(bare->boxRadius, 0);
}

TEST_F(ObjectSetup, FlagsSignaturesAndPosesByTheDefinition) {
    ItemDef* crate = &itemdef_Table[kDefCrate];
    crate->attributes = ITEMDEF_NO_TARGET | ITEMDEF_EASY;
    crate->heatSig = 101;
    crate->radarSig = 7;
    // The crate carries ITEMDEF_EASY in both passes, so the game mode alone makes the difference.
    // Under -1 both signatures are halved; the odd values show that the half is rounded down, 101
    // to 50 and 7 to 3. Under 0 they are taken whole.
    const struct {
        int32_t mode;
        uint16_t heat, radar;
    } modes[] = {{-1, 50, 3}, {0, 101, 7}};
    for (const auto& m : modes) {
        mission_Rules.gameModeWord = m.mode;
        DCB* d = Place(kDcbPeople, crate, 1);
        // Zero hit points at set-up are what make the object dead and a husk. The person further
        // down has hit points and a control update, and gets neither the dead nor the static flag.
        d->hitPoints = 0;
        d->radius = 0x12345;  // no model: the record's radius stays
        d->pos = {0x10000, 0x20000, 0x30000};
        d->yaw = 0x40000000;
        dcb_SetupObject(d);
        EXPECT_EQ(d->heatSig, m.heat);
        EXPECT_EQ(d->radarSig, m.radar);
        EXPECT_EQ(d->flags & (DCB_DEAD | DCB_HUSK | DCB_NO_TARGET | DCB_STATIC),
                  DCB_DEAD | DCB_HUSK | DCB_NO_TARGET | DCB_STATIC);
        EXPECT_EQ(d->containerSlot, 255);
        EXPECT_EQ(d->radius, 0x12345);
        EXPECT_EQ(d->prevPose.pos.y, 0x20000);
        EXPECT_EQ(d->prevPose.yaw, 0x40000000u);
        // A fixed-point matrix keeps its translation in column 3, so m[1][3] is the object's y.
        // The test sets only pos and yaw; set-up builds the matrix and the previous pose from
        // them.
        EXPECT_EQ(d->matrix.m[1][3], 0x20000);
    }
    // A person with a control update moves; its extension keeps its pose.
    DCB* person = Place(0, &itemdef_Table[kDefSoldier], 2);
    person->hitPoints = 10;
    person->controlUpdate = itemdef_Table[kDefSoldier].update;
    person->pos = {5, 6, 7};
    person->yaw = 9;
    // The extension has to be attached before set-up runs, because set-up writes the position and
    // yaw into its storedPos and storedYaw.
    ASSERT_NE(dcb_AttachPersonExt(person), nullptr);
    dcb_SetupObject(person);
    EXPECT_EQ(person->flags & (DCB_STATIC | DCB_DEAD), 0u);
    EXPECT_EQ(person->person->storedPos.z, 7);
    EXPECT_EQ(person->person->storedYaw, 9u);
}

// Each row gives the state before set-up, what the fakes will answer, and the calls and values
// expected after it. An object asks for a caster once its texture is found; a person skips the
// texture and also gets a face. A nonzero shadow or face counts as already given and is not asked
// for again, though an object with a caster still loads its texture. The fake logs
// shadow_AddCaster with 0 for the crate and 1 for the soldier.
TEST_F(ObjectSetup, ShadowCastersAndFacesWhileShadowsAreOn) {
    ItemDef* crate = &itemdef_Table[kDefCrate];
    ItemDef* building = &itemdef_Table[kDefBuilding];
    ItemDef* soldier = &itemdef_Table[kDefSoldier];
    std::strcpy(crate->shadowName, "crate_shd");
    std::strcpy(soldier->graphic, "soldier");
    // This name must not lead to a load. The person rows expect no shadow_LoadTexture call, and
    // the first of them gets its caster even though the fake would find no texture.
    std::strcpy(soldier->shadowName, "unused");
    const struct {
        const char* what;
        int32_t setting, slot;
        ItemDef* def;
        uint16_t shadowBefore, faceBefore;
        int32_t textureFound;
        uint16_t casterFree;
        std::vector<std::string> calls;
        uint16_t shadow, face;
    } cases[] = {
        {"shadows off", 0, kDcbPeople, crate, 0, 0, 1, 1, {}, 0, 0},
        {"object", 1, kDcbPeople, crate, 0, 0, 1, 5, {"shadow_LoadTexture(crate_shd)", "shadow_AddCaster(0)"}, 5, 0},
        {"setting above 1", 3, kDcbPeople, crate, 0, 0, 1, 5,
         {"shadow_LoadTexture(crate_shd)", "shadow_AddCaster(0)"}, 5, 0},
        {"no texture named", 1, kDcbPeople, building, 0, 0, 1, 5, {}, 0, 0},
        {"texture missing", 1, kDcbPeople, crate, 0, 0, 0, 5, {"shadow_LoadTexture(crate_shd)"}, 0, 0},
        {"caster kept", 1, kDcbPeople, crate, 9, 0, 1, 5, {"shadow_LoadTexture(crate_shd)"}, 9, 0},
        {"caster table full", 1, kDcbPeople, crate, 0, 0, 1, 0,
         {"shadow_LoadTexture(crate_shd)", "shadow_AddCaster(0)"}, 0, 0},
        {"person", 1, 0, soldier, 0, 0, 0, 5, {"shadow_AddCaster(1)", "face_Create(soldier)"}, 5, 0x8001},
        {"person set up before", 1, 0, soldier, 9, 0x8003, 1, 5, {}, 9, 0x8003},
        {"person off", 0, 0, soldier, 0, 0, 1, 5, {}, 0, 0},
    };
    for (const auto& c : cases) {
        shadow_Setting = c.setting;
        render_Fake.shadowTextureFound = c.textureFound;
        render_Fake.shadowCaster = c.casterFree;
        // A definition keeps its texture once loaded, so without clearing it the rows after the
        // first load would log no shadow_LoadTexture call.
        for (ItemDef& def : itemdef_Table) def.shadowTexture = nullptr;
        DCB* d = Place(c.slot, c.def, 1);
        d->shadow = c.shadowBefore;
        d->face = c.faceBefore;
        // Cleared after Place, so that the calls compared below are those of dcb_SetupObject
        // alone.
        fake_ResetLog();
        dcb_SetupObject(d);
        std::vector<std::string> calls;
        for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i) calls.emplace_back(fake_Log.call[i]);
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(d->shadow, c.shadow) << c.what;
        EXPECT_EQ(d->face, c.face) << c.what;
    }
    // The texture loads once per definition; the link forgets it first.
    shadow_Setting = 1;
    render_Fake.shadowCaster = 1;
    render_Fake.shadowTextureFound = 1;
    WriteFile("m.bms", Mission("item 4200 object=1\nitem 4200 object=2\n"));
    ASSERT_EQ(mission_LoadBms("m.bms", 0), 1);
    crate->shadowTexture = nullptr;
    // Two crates share one definition, so a pass loads the texture for the first crate and reuses
    // it for the second. A count of 2 would mean the texture is not kept in the definition, and 0
    // in the second pass that the link did not forget it.
    for (int pass = 0; pass < 2; ++pass) {
        fake_ResetLog();
        mission_LinkObjects();
        int loads = 0;
        for (int i = 0; i < fake_Log.count; ++i) loads += std::strcmp(fake_Log.call[i], "shadow_LoadTexture(crate_shd)") == 0;
        EXPECT_EQ(loads, 1) << pass;
    }
    // The fake hands out rising caster numbers from 1. After two passes the crates still hold 1
    // and 2, since a nonzero caster is kept and not requested again.
    EXPECT_EQ(dcb_Items[0].shadow, 1);
    EXPECT_EQ(dcb_Items[1].shadow, 2);
}

// A name is looked up in the model's list and its position, counted from 1, is stored in the
// definition. ROCKET is the fifth entry and gives 5; MISSING is not in the list and gives 0.
TEST_F(ObjectSetup, AttachPointsAreCachedByListPosition) {
    static const char* const kPoints[] = {"LOOK", "WHEEL", "TARGET", "GUN", "ROCKET"};
    gfx_GameFake.attachPoints = kPoints;
    gfx_GameFake.attachPointCount = 5;
    ItemDef* carrier = &itemdef_Table[kDefCarrier];
    std::strcpy(carrier->weapons[1].attachName, "ROCKET");
    std::strcpy(carrier->weapons[2].attachName, "MISSING");
    carrier->weapons[3].attachPoint = 7;  // no name: the slot is left alone
    static char model;                    // stands for a loaded model; never read
    DCB* d = Place(kDcbPeople, carrier, 1);
    d->model = reinterpret_cast<ModelRecord*>(&model);
    dcb_SetupObject(d);
    EXPECT_EQ(carrier->targetPoint, 3);
    EXPECT_EQ(carrier->lookPoint, 1);
    EXPECT_EQ(carrier->weapons[0].attachPoint, 4);
    EXPECT_EQ(carrier->weapons[1].attachPoint, 5);
    EXPECT_EQ(carrier->weapons[2].attachPoint, 0);
    EXPECT_EQ(carrier->weapons[3].attachPoint, 7);
    // Cached target and look points stay; the weapon slots are looked up again.
    carrier->targetPoint = 9;
    // With an empty list a new lookup can only fail, which tells kept values from fresh ones: the
    // target point keeps its planted 9, while GUN drops from 4 to 0.
    gfx_GameFake.attachPointCount = 0;
    fake_ResetLog();
    dcb_SetupObject(d);
    EXPECT_EQ(carrier->targetPoint, 9);
    EXPECT_EQ(carrier->lookPoint, 1);
    EXPECT_EQ(carrier->weapons[0].attachPoint, 0);
    // One lookup for each of the three named weapon slots, GUN, ROCKET and MISSING. The cached
    // target and look points and the unnamed slot add none.
    EXPECT_EQ(fake_Log.count, 3);
}

// The spawn handler takes nothing but the object, so it leaves its results here, in the order of
// the calls. The test clears the list after the load, so that it holds the link's spawns alone.
std::vector<std::string> s_spawns;
// Names the kind of object from its address, which relies on people, items, decorations and
// markers lying in that order in memory.
void spawn_Record(DCB* d) {
    // Every object of the arrays set up before it was spawned is static or
    // moving; a set-up object has its previous pose.
    const char* array = d < dcb_Items ? "person" : d < dcb_Decorations ? "item" : d < dcb_Markers ? "decoration" : "marker";
    bool itemsReady = true;
    // Set-up copies pos into prevPose, so an item whose two x values differ has not been set up
    // yet. The suffix added below then makes the order comparison fail and shows which spawn came
    // too early.
    for (int32_t i = 0; i < dcb_ItemCount; ++i) itemsReady = itemsReady && dcb_Items[i].prevPose.pos.x == dcb_Items[i].pos.x;
    s_spawns.push_back(std::string(array) + (itemsReady ? "" : " before the items"));
}

TEST_F(ObjectSetup, LinkingSetsUpDecorationsAndItemsBeforeTheirSpawnsAndPeopleLast) {
    for (int32_t i = 1; i < kDefCount; ++i) itemdef_Table[i].spawn = spawn_Record;
    WriteFile("m.bms", Mission());
    ASSERT_EQ(mission_LoadBms("m.bms", 0), 1);
    s_spawns.clear();
    mission_LinkObjects();
    EXPECT_EQ(s_spawns, (std::vector<std::string>{"decoration", "item", "item", "item", "marker", "marker", "marker",
                                                  "person", "person"}));
    EXPECT_NE(dcb_Decorations[0].flags & DCB_STATIC, 0u);
}

// A person's extension takes its controller, and org0 and org1 people join
// their group's team (none for group 0), org2 people team 1; nobody else
// joins, and a missing controller or team is no join.
TEST_F(ObjectSetup, APersonJoinsTheTeamItsControlCodeAndGroupGive) {
    // The 40 in the expected calls is the number given to Place below, and AddMember logs the team
    // before the person. Setting controllers or teams to 0 makes the fake answer that request with
    // nothing.
    const struct {
        const char* what;
        const char* code;
        int16_t group;
        int32_t controllers, teams;
        std::vector<std::string> calls;
        int32_t team;  // joined; -1 none
    } cases[] = {
        {"org0", "org0", 3, 1, 1, {"ai_GetController(40)", "ai_GetTeam(3)", "AITeam::AddMember(3,40)"}, 3},
        {"org1", "org1", 63, 1, 1, {"ai_GetController(40)", "ai_GetTeam(63)", "AITeam::AddMember(63,40)"}, 63},
        {"org1 of group 0", "org1", 0, 1, 1, {"ai_GetController(40)"}, -1},
        {"org2 of any group", "org2", 7, 1, 1, {"ai_GetController(40)", "ai_GetTeam(1)", "AITeam::AddMember(1,40)"}, 1},
        {"org2 of group 0", "org2", 0, 1, 1, {"ai_GetController(40)", "ai_GetTeam(1)", "AITeam::AddMember(1,40)"}, 1},
        {"another control code", "Null", 4, 1, 1, {"ai_GetController(40)"}, -1},
        {"no controller", "org1", 3, 0, 1, {"ai_GetController(40)"}, -1},
        {"no team", "org0", 3, 1, 0, {"ai_GetController(40)", "ai_GetTeam(3)"}, -1},
    };
    ItemDef* def = &itemdef_Table[kDefSoldier];
    for (const auto& c : cases) {
        mission_ResetWorld();
        ai_ResetFake();
        ai_Fake.controllers = c.controllers;
        ai_Fake.teams = c.teams;
        // The control code is bound before the person takes def->update; the other way round the
        // person would keep the handler of the row before.
        ctrlcode_BindHandlers(c.code, def);
        DCB* person = Place(5, def, 40);
        person->controlUpdate = def->update;
        person->group = c.group;
        fake_ResetLog();
        PersonExt* p = dcb_AttachPersonExt(person);
        ASSERT_NE(p, nullptr) << c.what;
        std::vector<std::string> calls;
        for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i) calls.emplace_back(fake_Log.call[i]);
        EXPECT_EQ(calls, c.calls) << c.what;
        // The controller must lead back to this person. In the row without one, the extension is
        // still handed out and the lookup gives null.
        EXPECT_EQ(ai_FakePersonOf(p->controller), c.controllers ? person : nullptr) << c.what;
        EXPECT_EQ(ai_FakeTeamOf(p->controller), c.team) << c.what;
    }
}

// The load joins each person as it converts its record.
TEST_F(ObjectSetup, TheLoadJoinsEachPersonToItsTeam) {
    WriteFile("m.bms", Mission());
    fake_ResetLog();
    ASSERT_EQ(mission_LoadBms("m.bms", 0), 1);
    std::vector<std::string> joins;
    for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i)
        if (std::strncmp(fake_Log.call[i], "AITeam::", 8) == 0) joins.emplace_back(fake_Log.call[i]);
    // The player's soldier (org2) joins team 1, the org1 soldier of group 2
    // its group's team.
    EXPECT_EQ(joins, (std::vector<std::string>{"AITeam::AddMember(1,7)", "AITeam::AddMember(2,8)"}));
    EXPECT_EQ(ai_FakeTeamOf(dcb_People[0].person->controller), 1);
    EXPECT_EQ(ai_FakeTeamOf(dcb_People[1].person->controller), 2);
}

// The pool holds kPersonExtCount extensions. One request more returns null and leaves the object's
// person pointer null, as does no harm to the call with a null object, which also returns null.
// Callers therefore have to check the result.
TEST_F(ObjectSetup, PersonExtensionsRunOutCleanly) {
    for (int32_t i = 0; i < kPersonExtCount; ++i) ASSERT_NE(dcb_AttachPersonExt(dcb_FromIndex(i)), nullptr);
    DCB* extra = dcb_FromIndex(kPersonExtCount);
    EXPECT_EQ(dcb_AttachPersonExt(extra), nullptr);
    EXPECT_EQ(extra->person, nullptr);
    EXPECT_EQ(dcb_AttachPersonExt(nullptr), nullptr);
    // Resetting the world takes the extensions back from their owners and puts the placeholder
    // name into the mission header.
    mission_ResetWorld();
    EXPECT_EQ(personext_Table[0].owner, nullptr);
    EXPECT_STREQ(mission_World.header.name, "No Name Loaded");
}

}  // namespace
