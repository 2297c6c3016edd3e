// What weapon.def loads besides numbers: the models (the alternative, depth
// options, tags, one load a name), icons, sights and texts; the pass after
// the mission's models and sounds; the name lists peers send; the queries
// the world reads.
#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/item.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "combat_fixture.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "mk3di/model_write.h"
#include "session/session.h"
#include "world/action.h"
#include "world/dcb_manage.h"
#include "world/objclass.h"

namespace {

// Reads short weapon definitions written in the tests and checks what the loader attaches to the
// records: models, pictures, animation objects, listed names and powerup items. SetUp loads the
// ammunition and clears the weapon types, then a test makes the files it needs, calls Load and
// reads the records, which count from 1 after the "null" record. Load returns 0 even when a model
// or picture is missing, so such failures are looked for in the error log. Attach points get their
// numbers only in the later wpn_ResolveTypes pass.
class WeaponAssetsTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        // The order sets the indexes that the tests use: default 0, 9mm 1, satchel 2, kz_Bite 3.
        LoadAmmo({"ammo default", "velocity 380", "end", "ammo 9mm", "end", "ammo satchel", "end", "ammo kz_Bite",
                  "end"});
        wpn_InitTypes();
    }
    void TearDown() override {
        // A global that one test sets; left at 1 it would reach the tests that run after it.
        mp_IsMultiplayer = 0;
        ammo_FreeDefs();
        CombatTest::TearDown();
    }
    static int32_t Load(const std::vector<std::string>& lines) { return LoadWeapons(lines); }
    // A box model with the attach points and the header's four class tags.
    static void Model(const char* name, const std::vector<std::string>& points,
                      const std::array<const char*, 4>& tags = {"", "", "", ""}) {
        // The order of the points matters, because the loader numbers them from 1 in this order:
        // {"muzzle", "eject"} makes eject point 2.
        std::string description = "box min=-1,-1,-1 max=1,1,1\n";
        for (const std::string& p : points) description += "attach " + p + "\n";
        std::vector<uint8_t> bytes;
        // The builder returns its error text, so an empty string means success.
        ASSERT_EQ(modelwrite_Build(description, &bytes), "");
        // The tags are written into the finished bytes, as four 32-bit words from
        // kModelHdrClassTags on; an empty tag is stored as 0.
        for (size_t i = 0; i < 4; ++i)
            gpm_WriteU32(bytes.data() + kModelHdrClassTags + 4 * i, tags[i][0] != '\0' ? tagclass_Pack(tags[i]) : 0);
        std::ofstream(std::string(name) + ".3DI", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        // The search goes on one character after the last hit, so overlapping hits count too: "aa"
        // is found twice in "aaa".
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
};

TEST_F(WeaponAssetsTest, ModelsLoadOnceWithTheirOptionsAndTagsAndTheAlternativeByAppearance) {
    Model("view", {"muzzle", "eject"});
    Model("world", {"grip", "flash", "scope"}, {"trcr", "bone", "", "trcr"});
    Model("alta", {});
    Model("altb", {});
    mp_IsMultiplayer = 1;  // appearance 0: the ordinary alternative
    // The hands model has no file and the head sound is unknown, yet the load must succeed and
    // leave just those two unset. M4 names the same world model again to test the sharing.
    ASSERT_EQ(Load({"weapon M16", "gfx3 world nocheckdepth", "gfx1 view", "gfx1a alta", "gfx1b altb",
                    "gfxhands nothere", "launchuserpoint flash", "soundhead nosuchsound", "special_hold 1",
                    "action fire", "particleuserpoint eject", "end", "action recoil", "delaystart 3", "delayend 9",
                    "end", "end", "weapon M4", "gfx3 world", "end"}),
              0);
    const WeaponType* w = wpn_GetType(1);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->gfx3, nullptr);
    ASSERT_NE(w->gfx1, nullptr);
    ASSERT_NE(w->gfx1Alt, nullptr);
    EXPECT_STREQ(w->gfx3->name, "world.3DI");
    EXPECT_STREQ(w->gfx1Alt->name, "alta.3DI");
    EXPECT_EQ(w->gfxhands, nullptr);
    // "nocheckdepth" for its model only.
    EXPECT_EQ(w->gfx3->loadFlags, 0x300000u);
    EXPECT_EQ(w->gfx1->loadFlags, 0u);
    const std::array<const char*, 4> tags = {"trcr", "bone", "", "trcr"};
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t tag = tags[i][0] != '\0' ? tagclass_Pack(tags[i]) : 0;
        TagDrawFn draw = nullptr;
        TagPreDrawFn preDraw = nullptr;
        // The expected functions come from the same lookup the game uses, so this loop checks the
        // binding and not the functions' identity. The empty third tag is looked up as 0.
        objclass_FindByTag(tag, &draw, &preDraw);
        // The first index is the weapon's; row 2 is the one that gfx3 fills.
        EXPECT_EQ(wpn_ModelParts[1].tags[2][i], tag) << i;
        EXPECT_EQ(wpn_ModelParts[1].draw[2][i], draw) << i;
        EXPECT_EQ(wpn_ModelParts[1].preDraw[2][i], preDraw) << i;
    }
    // The second weapon shares the loaded model, and its tags stay unbound.
    EXPECT_EQ(wpn_GetType(2)->gfx3, w->gfx3);
    // Stays 0 although the shared model's first tag is "trcr": the tags were bound for M16, whose
    // line loaded the file.
    EXPECT_EQ(wpn_ModelParts[2].tags[2][0], 0u);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("weapon.def: M16 in item gfxhands with param nothere: load failed"), std::string::npos) << log;
    // Sharing a model is logged as well, so this line doesn't mean that M4 went without one.
    EXPECT_NE(log.find("weapon.def: M4 in item gfx3 with param world: gfx already loaded"), std::string::npos);
    EXPECT_EQ(log.find("altb"), std::string::npos);

    // Turns the point names into numbers, which needs the models loaded. The world model gives
    // grip 1, flash 2 and scope 3; a name that isn't found gives 0.
    wpn_ResolveTypes();
    EXPECT_EQ(w->launchPoint, 2);  // flash
    EXPECT_EQ(w->scopePoint, 3);
    EXPECT_EQ(w->actions[kWeaponStateFire]->fpUserPoint, 2);  // eject in gfx1
    EXPECT_EQ(w->actions[kWeaponStateFire]->userPoint, 0);    // not in gfx3
    EXPECT_EQ(w->soundHead, nullptr);
    EXPECT_STREQ(w->loadout_menu_textid, "M16");  // no game text: the name
    EXPECT_EQ(wpn_GetType(2)->scopePoint, 3);
    // M4 has no launchuserpoint line, so the flash point of the shared model isn't taken for it,
    // while the scope point above is found without being named.
    EXPECT_EQ(wpn_GetType(2)->launchPoint, 0);
    // What the world reads of the record.
    EXPECT_EQ(wpn_GetWorldModel(w), w->gfx3);
    EXPECT_EQ(wpn_GetViewModel(w), w->gfx1);
    EXPECT_EQ(wpn_GetHoldKind(w), 1);
    // Equals the recoil action's two delays added, 3 + 9.
    EXPECT_EQ(wpn_GetHeatIncrement(w), 12);
    // These queries accept a null weapon and answer 0 or null.
    EXPECT_EQ(wpn_GetHeatIncrement(nullptr), 0);
    EXPECT_EQ(wpn_GetWorldModel(nullptr), nullptr);
    EXPECT_EQ(wpn_KnownAmmo[kAmmoSatchel], ammo_GetDef(2));
    EXPECT_EQ(wpn_KnownAmmo[kAmmoKzBite], ammo_GetDef(3));
    // An ammunition that the definitions lack leaves its entry null, so users must test it.
    EXPECT_EQ(wpn_KnownAmmo[kAmmoClaymore], nullptr);
    // This fixture's TearDown doesn't unload models itself. It comes last because the records
    // point at the loaded models.
    gpm_UnloadAll();
}

TEST_F(WeaponAssetsTest, IconsSightsAndTextsNeedTheirFiles) {
    // One letter is no picture: the loader checks only that the file exists.
    for (const char* name : {"clip.tga", "rnd.tga", "sight.tga"}) std::ofstream(name) << "x";
    const std::string longIcon(40, 'i');
    std::ofstream(longIcon) << "x";
    ASSERT_EQ(Load({"weapon M9", "crosshair gone.tga", "hudclipgfx 4 5 clip.tga", "hudclipgfx 7 7 gone.tga",
                    "hudrndgfx 1 2 3 4 300 rnd.tga", "sights gone.tga 1 2 3 4", "sights sight.tga 0 0 512 384 add",
                    "loadout_menu_icon " + longIcon, "loadout_menu_icon gone.tga", "end"}),
              0);
    const WeaponType* w = wpn_GetType(1);
    // The numbers are stored from index 1. The second hudclipgfx line, 7 7, names a missing file
    // and must not replace the first line's values.
    EXPECT_EQ(w->hudclipgfx[1], 4);
    EXPECT_EQ(w->hudclipgfx[2], 5);
    EXPECT_EQ(w->hudrndgfx[4], 4);
    // 300 doesn't fit a byte and is held at 255, not wrapped to 44.
    EXPECT_EQ(w->hudrndgfxByte, 255);
    // The sight whose file is missing takes no entry, so sight.tga comes first.
    EXPECT_EQ(w->sightsCount, 1);
    EXPECT_EQ(w->sights[0].x1, 512);
    // The name has 40 letters and the record keeps 32 with a terminator after them. The later line
    // with a missing file leaves this icon in place.
    EXPECT_EQ(std::string(w->loadout_menu_icon), longIcon.substr(0, 32));
    const std::string log = ErrorLog();
    // One each for the crosshair, the second hudclipgfx, the first sights and the second
    // loadout_menu_icon.
    EXPECT_EQ(Count(log, ": could not find file"), 4u) << log;
    EXPECT_NE(log.find("weapon.def: M9 in item hudclipgfx with param gone.tga: could not find file"), std::string::npos);
    EXPECT_NE(log.find("weapon.def: M9 in item sights with param gone.tga: could not find file"), std::string::npos);
}

TEST_F(WeaponAssetsTest, APendingAnimationMapThatDoesNotLoadIsReported) {
    // M4 gives two animation lines before its end; just one name is pending at a time, so the
    // later one, y, is the one reported.
    ASSERT_EQ(Load({"weapon M9", "animadm gun.adm", "end", "weapon M4", "animcal x", "animadm y", "end"}), 0);
    EXPECT_EQ(wpn_GetType(1)->animObject, nullptr);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("weapon.def: M9 in item animadm with param gun.adm: failed to initialiaze anim object"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("weapon.def: M4 in item animadm with param y: failed"), std::string::npos);  // the last name
    // A record that already has its object keeps it.
    WeaponType* w = wpn_GetType(1);
    AnimObject held{};
    w->animObject = &held;
    // Sets up by hand the state of a record still open with a file name pending, which is where
    // wpn_LoadPendingAnim starts.
    std::strcpy(wpn_Parse.animFile, "gun.adm");
    wpn_Parse.reports = true;
    wpn_Parse.open = w;
    wpn_LoadPendingAnim(w);
    EXPECT_EQ(w->animObject, &held);
    EXPECT_NE(ErrorLog().find("Bad Parser State while initializing anim object"), std::string::npos);
    // The parser state is global and points at this record, so it is emptied before another load
    // can use it.
    wpn_Parse = WeaponParse{};
    // The object is a local of this test; the record must not keep its address after the test
    // returns.
    w->animObject = nullptr;
}

TEST_F(WeaponAssetsTest, NameListsAreWrittenInTableOrderAndReadWithinTheirBytes) {
    ASSERT_EQ(Load({"weapon M9", "end", "weapon M16", "end", "weapon Frag", "end"}), 0);
    WeaponNameList list;
    // Filled with garbage so that the checks on entry 3 show that the unused entries are cleared
    // and not just left alone.
    std::memset(&list, 0x5A, sizeof list);
    // Returns the number of names. The "null" record isn't listed, so entry 0 is the M9, table
    // index 1, and entry 1 the M16.
    ASSERT_EQ(wpn_ListNames(&list), 3);
    EXPECT_STREQ(list.entries[1].name, "M16");
    EXPECT_EQ(list.entries[2].present, 1);
    EXPECT_EQ(list.entries[3].present, 0);
    EXPECT_EQ(list.entries[3].name[0], '\0');
    struct Case {
        uint8_t present;
        std::string name;  // written into the 32 bytes, unterminated when 32 long
        int32_t index;
    };
    // Case doesn't matter, a nonzero present byte such as 7 counts, and "null" is refused although
    // the table has that record. 32 letters without a terminator must find nothing.
    const Case cases[] = {{1, "m16", 2},
                          {0, "M16", -1},
                          {1, "null", -1},
                          {1, "AK47", -1},
                          {1, std::string(32, 'M'), -1},
                          {7, "frag", 3}};
    for (const Case& c : cases) {
        WeaponNameEntry e;
        // The bytes behind the name are letters, not zeros, so a comparison that runs past the
        // terminator or the field would meet more text.
        std::memset(&e, 'M', sizeof e);
        e.present = c.present;
        std::memcpy(e.name, c.name.data(), c.name.size());
        if (c.name.size() < sizeof e.name) e.name[c.name.size()] = '\0';
        EXPECT_EQ(wpn_FindListedType(&e), c.index) << c.name;
    }
    EXPECT_EQ(wpn_FindListedType(nullptr), -1);
}

TEST_F(WeaponAssetsTest, PowerupItemsTakeTheirIdsPastTakenOnesOnceARun) {
    // The first read of the run made "null"'s item at 9900; id 9901 is taken.
    ItemDef* pole = item_NewDef();
    std::strcpy(pole->name, "flagpole");
    pole->itemId = 9901;
    Model("view", {});
    Model("world", {});
    const std::vector<std::string> file = {"weapon M9", "gfx1 view", "gfx3 world", "end", "weapon M16", "gfx1 view",
                                           "end", "weapon M24", "end"};
    ASSERT_EQ(Load(file), 0);
    const int32_t items = itemdef_Count;
    const int32_t ids[] = {9902, 9903, 9904};
    // "null" has 9900 and the flagpole 9901, so M9 moves up to 9902 and the next two weapons
    // follow on from there.
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(wpn_GetType(i)->powerupItemId, ids[i - 1]) << i;
    EXPECT_NE(ErrorLog().find("weapon2: M9 unable to assign type_id 9901, item flagpole was there, trying higher"),
              std::string::npos);
    const ItemDef* m9 = item_GetDef(item_IndexOfId(9902));
    ASSERT_NE(m9, nullptr);
    EXPECT_STREQ(m9->name, "M9-pwrup");
    EXPECT_EQ(m9->attributes, ITEMDEF_MOVECB | ITEMDEF_POWERUP);
    EXPECT_EQ(m9->kind, ITEMDEF_KIND_OBJECT);
    EXPECT_EQ(m9->armour, -1);
    EXPECT_EQ(m9->armour2, -1);
    EXPECT_EQ(m9->powerupWord, -1);
    EXPECT_EQ(m9->update, powerup_Think);
    EXPECT_EQ(m9->spawn, powerup_InitObject);
    // The world model is preferred; M16, which has just a view model, gets that one, and M24 with
    // neither gets null.
    EXPECT_EQ(m9->model, wpn_GetType(1)->gfx3);  // gfx3 first
    EXPECT_EQ(m9->huskModel, wpn_GetType(1)->gfx3);
    EXPECT_EQ(item_GetDef(item_IndexOfId(9903))->model, wpn_GetType(2)->gfx1);
    EXPECT_EQ(item_GetDef(item_IndexOfId(9904))->model, nullptr);
    EXPECT_EQ(item_GetDef(item_IndexOfName("null-pwrup"))->itemId, 9900u);

    // The next mission: the same ids, no second set, a redefinition keeps its item.
    wpn_InitTypes();
    // M16 now comes before M9, so an item must be matched by weapon name and not by position. "m9"
    // redefines M9 instead of taking a new index, which leaves index 3 to AK47.
    ASSERT_EQ(Load({"weapon M16", "end", "weapon M9", "end", "weapon m9", "end", "weapon AK47", "end"}), 0);
    EXPECT_EQ(itemdef_Count, items);
    EXPECT_EQ(wpn_GetType(1)->powerupItemId, 9903);
    EXPECT_EQ(wpn_GetType(2)->powerupItemId, 9902);
    // Items are made on the first read only; a weapon that first appears in a later mission has id
    // 0.
    EXPECT_EQ(wpn_GetType(3)->powerupItemId, 0);  // made no item
    // The item lives on between missions while models are unloaded, so its pointer must be set
    // anew, here to null because M9 now names no model.
    EXPECT_EQ(item_GetDef(item_IndexOfId(9902))->model, nullptr);  // this mission's models
    gpm_UnloadAll();
}

TEST_F(WeaponAssetsTest, PowerupIdsStopAtTheEndOfTheirRange) {
    // These three lie just before the end of the range, so the search for a higher id runs out.
    for (uint32_t id : {9996u, 9997u, 9998u}) item_NewDef()->itemId = id;
    // Moves the start close to the end so that ten weapons are enough: W1 gets 9991 and W5 gets
    // 9995.
    wpn_Powerups.base = 9990;
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= 10; ++i) {
        lines.push_back("weapon W" + std::to_string(i));
        lines.push_back("end");
    }
    ASSERT_EQ(Load(lines), 0);
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(wpn_GetType(i)->powerupItemId, 9990 + i) << i;
    EXPECT_EQ(wpn_GetType(6)->powerupItemId, 0);  // 9996..9998 taken, then 9999 is the end
    // The weapons after the first failure get no id either, and the load as a whole still returned
    // 0.
    EXPECT_EQ(wpn_GetType(10)->powerupItemId, 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("weapon2: gave up trying to find a type id"), std::string::npos) << log;
    EXPECT_NE(log.find("weapon2: error, exceeded allocated item.def range for weapons"), std::string::npos);
}

}  // namespace
