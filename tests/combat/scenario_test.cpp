// A player's first weapons from the sample pack: start-up reads the items,
// a mission load the ammunition and weapons (with a world model that has a
// scope and a launch point), and the weapon set is filled, given its
// starting rounds and its clips loaded.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/item.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "combat/wpnslots.h"
#include "combat_fixture.h"
#include "gfx/model_manager.h"
#include "mission/mission.h"
#include "mk3di/model_write.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/keys.h"
#include "runtime/pff.h"

namespace {

class ScenarioTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        std::filesystem::copy_file(std::string(KESTREL_GAME_DIR) + "/demores.pff", "demores.pff");
        pack = pff_Open("demores.pff");
        ASSERT_NE(pack, nullptr);
        file_SetPackSlot(0, pack);
        // The model lies loose beside the pack, read first as a start-up
        // from folders reads; the definitions are the pack's alone.
        file_SetLooseFirst(1);
        game_Shell.defReadKey = kDefReadKey;
        std::vector<uint8_t> model;
        ASSERT_EQ(modelwrite_Build("box min=-1,-1,-1 max=1,1,1\nattach grip\nattach muzzle\nattach scope\n", &model), "");
        std::ofstream("m24.3DI", std::ios::binary)
            .write(reinterpret_cast<const char*>(model.data()), static_cast<std::streamsize>(model.size()));
    }
    void TearDown() override {
        gpm_UnloadAll();
        ammo_FreeDefs();
        file_SetLooseFirst(0);
        file_SetPackSlot(0, nullptr);
        if (pack != nullptr) pff_Close(pack);
        CombatTest::TearDown();
    }
    PffArchive* pack = nullptr;
};

TEST_F(ScenarioTest, TheFirstWeaponsGetTheirStartingRoundsAndFullClips) {
    // Start-up's definition steps, then the mission load's weapon step (the
    // whole load needs a mission file and its terrain).
    ASSERT_EQ(item_LoadDefs("items.def", game_Shell.defReadKey), 1);
    item_LoadHitPointTable("hparmdta.csv", game_Shell.defReadKey);
    wpn_LoadMission(0, game_Shell.defReadKey);
    wpn_ResolveTypes();
    const WeaponType* rifle = wpn_FindType("M24");
    ASSERT_NE(rifle, nullptr);
    ASSERT_NE(rifle->gfx3, nullptr) << ErrorLog();
    EXPECT_EQ(rifle->launchPoint, 2);  // muzzle, after grip
    EXPECT_EQ(rifle->scopePoint, 3);

    WeaponSet& set = player_WeaponSet;
    set.character = 1;
    wpnslots_ClearAll(set.slots, DcbRef{});
    WeaponNameList list{};
    for (const char* name : {"M9", "M16", "Frag"}) {
        WeaponNameEntry* entry = &list.entries[wpn_FindTypeIndex(name)];
        entry->present = 1;
        std::strncpy(entry->name, name, sizeof entry->name);
    }
    wpnslots_loadall(set.slots, DcbRef{}, &list);
    wpnslots_StartAmmoByClass(set.slots, set.pools, set.character);
    wpnslots_UpdateClipStates(set.clips, set.slots, DcbRef{});

    const int32_t nineMm = wpn_FindType("M9")->ammoclass;
    ASSERT_EQ(wpn_FindType("M16")->ammoclass, nineMm);
    EXPECT_EQ(wpn_MaxCarry[nineMm], 150);
    EXPECT_EQ(set.pools[nineMm], 45 + 90 - 15 - 30);
    EXPECT_EQ(set.pools[wpn_FindType("Frag")->ammoclass], 2);
    EXPECT_EQ(wpnslots_FindByType(wpn_FindType("M9"), set.slots)->roundsInClip, 15);
    EXPECT_EQ(wpnslots_FindByType(wpn_FindType("M16"), set.slots)->roundsInClip, 30);
    EXPECT_EQ(wpnslots_FindByType(wpn_FindType("Frag"), set.slots)->roundsInClip, 0);
    EXPECT_EQ(wpnslots_FindByType(wpn_FindType("M24"), set.slots), nullptr);
    for (int32_t c : set.clips) EXPECT_EQ(c, 0);

    // The log holds the states' default actions and the table's check word.
    std::ifstream log("_errlog.txt");
    for (std::string line; std::getline(log, line);) {
        const bool expected = line.find(": generating default action - ") != std::string::npos ||
                              line.find(": assigning default fcn - ") != std::string::npos ||
                              line.rfind("Weapon Table CRC: ", 0) == 0;
        EXPECT_TRUE(expected) << line;
    }
}

}  // namespace
