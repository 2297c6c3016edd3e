// The rounds' tests: the combat process with the object arrays, the sine
// table, an empty pool, four item definitions, a person shooter in the first
// people slot, and an ammunition table the test fills in place.
#pragma once

#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/round.h"
#include "combat_fixture.h"
#include "fakes/round_neighbours_fake.h"
#include "render/render.h"
#include "world/dcb.h"

class RoundPoolTest : public CombatTest {
protected:
    static constexpr int32_t kUnit = 65536;

    void SetUp() override {
        CombatTest::SetUp();
        dcb_AllocArrays();
        math_InitSineTable();
        round_ResetAll();
        round_ResetNeighboursFake();
        while (itemdef_Count < 4) item_NewDef();
        shooter = &dcb_People[0];
        shooter->def = item_GetDef(1);
        shooter->defIndex = 1;
        shooter->def->kind = ITEMDEF_KIND_PERSON;
        shooter->team = 1;
    }
    void TearDown() override {
        ammo_Defs = nullptr;
        ammo_Count = 0;
        env_WaterLevel = 0;
        round_ResetAll();
        dcb_FreeArrays();
        CombatTest::TearDown();
    }
    // n records, each as fill leaves it, as the loaded table.
    template <typename Fill>
    void UseAmmo(int32_t n, Fill fill) {
        ammo.assign(static_cast<size_t>(n), AMMODEFS{});
        for (AMMODEFS& a : ammo) fill(a);
        ammo_Defs = ammo.data();
        ammo_Count = n;
    }
    std::vector<AMMODEFS> ammo;
    DCB* shooter = nullptr;
};
