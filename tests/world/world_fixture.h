// The world's test fixture: a process at its start with its heaps and the
// object block, the definitions of the default mission made in code,
// missions written by the mission writer into a scratch game folder, models
// made in code for the set-up to read, and the terrain writer's sample set
// with its heights loaded.
//
// The fixture knows no fake: each program that runs it says how its
// neighbours go back to their start (worldtest_ResetNeighbours). The
// world's own tests reset their fakes and forget the models made in code
// (world_neighbours.cpp); a program that runs the real neighbours resets
// the process.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "gfx/mission_gfx.h"
#include "mkbms/bms_write.h"
#include "mkterrain/terrain_write.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_maps.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"
#include "world/bms.h"
#include "world/person_ext.h"
#include "world/world.h"

// The definitions of the default mission, by index.
enum FixtureDef {
    kDefCarrier = 1,  // 4100, a vehicle with a mounted weapon on "GUN"
    kDefGun,          // 4150, the mounted weapon
    kDefCrate,        // 4200
    kDefBuilding,     // 4300, two doors
    kDefWaypoint,     // 6005
    kDefMarker,       // 6088
    kDefPlayer,       // 4999: the player's soldier (5305 with local player 0)
    kDefSoldier,      // 4520
    kDefFourTeam,     // 4600, "4Team"
    kDefCount
};

// A model as the set-up reads one: its bounds and radius (16.16), and its
// attach-point names in list order. The graphics layer's model queries
// answer from the one an object's model pointer is (fake_UseModel), and a
// pointer that is no such model has no size, as before the models exist.
struct FakeModel {
    FixVec min, max;
    int32_t radius;
    std::vector<const char*> attachPoints;
};
// The model given to the object: its pointer, and the attach-point names the
// graphics fake answers with (one list for every model, so the last given).
void fake_UseModel(DCB* object, FakeModel* model);
// No model known any more (each test's start).
void fake_ForgetModels();
// The collision faces the bounce reads of a model: part 0's face normals
// (16-bit components), for the model pointer given.
struct FakeCollision {
    std::vector<FixVec> faceNormals;
};
void fake_UseCollision(const ModelRecord* model, FakeCollision* collision);

// The neighbours of the world back to their start, at each test's start
// and end; each program that runs the fixture defines it.
void worldtest_ResetNeighbours();

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        worldtest_ResetNeighbours();
        heaps = std::make_unique<GlobalHeaps>(0x800000);
        dcb_AllocArrays();
    }
    void TearDown() override {
        heaps.reset();
        worldtest_ResetNeighbours();
    }

    // Definition i with an item id, attributes and kind.
    static ItemDef* Define(int32_t i, uint32_t itemId, uint32_t attributes = 0, int32_t kind = ITEMDEF_KIND_OBJECT) {
        while (itemdef_Count <= i) item_NewDef();
        ItemDef* d = item_GetDef(i);
        d->itemId = itemId;
        d->attributes = attributes;
        d->kind = kind;
        return d;
    }
    // A record in use in slot `slot` of the block, with the definition.
    static DCB* Place(int32_t slot, ItemDef* definition, uint32_t objectId) {
        DCB* d = dcb_FromIndex(slot);
        d->def = definition;
        d->defIndex = static_cast<uint32_t>(item_IndexOfDef(definition));
        d->objectId = objectId;
        return d;
    }
    static void DefineDefaultMission() {
        ItemDef* carrier = Define(kDefCarrier, 4100, 0, ITEMDEF_KIND_VEHICLE);
        carrier->weapons[0].defIndex = kDefGun;
        std::strcpy(carrier->weapons[0].attachName, "GUN");
        Define(kDefGun, 4150, ITEMDEF_EWEAP);
        Define(kDefCrate, 4200);
        ItemDef* building = Define(kDefBuilding, 4300, ITEMDEF_DOOR, ITEMDEF_KIND_BUILDING);
        building->kindWord = 2;
        building->openRate = 0x800;
        building->maxAngle = 0x40000000;
        Define(kDefWaypoint, kItemWaypoint);
        Define(kDefMarker, kItemNamedMarker);
        Define(kDefPlayer, 4999, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON);
        Define(kDefSoldier, 4520, ITEMDEF_AIDATA, ITEMDEF_KIND_PERSON);
        Define(kDefFourTeam, 4600, ITEMDEF_4TEAM);
        for (int32_t i = 1; i < kDefCount; ++i) {
            objclass_BindHandlers("Null", &itemdef_Table[i]);
            ctrlcode_BindHandlers(i == kDefPlayer ? "org2" : i == kDefSoldier ? "org1" : "Null", &itemdef_Table[i]);
        }
    }

    // A mission of the description, or the default, as bytes.
    static std::vector<uint8_t> Mission(const std::string& description = kBmsDefaultDescription) {
        BmsWriteMission m;
        EXPECT_EQ(bmswrite_Parse(description, &m), "");
        return bmswrite_Write(m);
    }
    // The bytes as a loose file of the scratch game folder.
    void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
        std::FILE* f = std::fopen(name, "wb");
        ASSERT_NE(f, nullptr);
        if (!bytes.empty()) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::fclose(f);
    }

    std::unique_ptr<GlobalHeaps> heaps;
};

// A WorldTest whose working folder is a scratch game folder.
class WorldFolderTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        folder = std::make_unique<ScratchFolder>("world");
        DefineDefaultMission();
    }
    void TearDown() override {
        folder.reset();
        WorldTest::TearDown();
    }
    std::unique_ptr<ScratchFolder> folder;
};

// A WorldFolderTest whose game folder holds the terrain writer's sample set
// (seed 1, "sample.trn" and the files it names), its heights loaded as the
// mission start loads them: the keyword file, then the height map and its
// bounds. The world's main heap holds them (about 3.5 MB at the load's
// peak: the map, the depth file, then the bounds).
class WorldTerrainTest : public WorldFolderTest {
protected:
    void SetUp() override {
        WorldFolderTest::SetUp();
        if (HasFatalFailure()) return;
        TerrainSet set;
        ASSERT_TRUE(terrain_MakeSet(1, "default", &set));
        for (const auto& [name, bytes] : set) {
            WriteFile(name.c_str(), bytes);
            if (HasFatalFailure()) return;
        }
        polytrn_ReadTerrainFile("sample", "sample", nullptr);
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_LoadHeightMap();
        ASSERT_NE(polytrn_Maps.heights, nullptr);
        ASSERT_EQ(polytrn_BuildBounds(), 0);
    }
};
