// The shooting scenario on the real flight and hull code: the terrain
// writer's sample world with water in its low ramp, a tent of cloth and a
// house with a glass window written by the model writer, a soldier to shoot
// at; the player fires a rifle through the tent into the window, at the
// soldier's head, into the water, and a grenade launcher at the ground. As
// single player, as a multiplayer host and as a client, which changes no
// hit points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/round.h"
#include "combat/weapon.h"
#include "combat/weapon_types.h"
#include "combat/wpn_state.h"
#include "combat/wpnslots.h"
#include "combat_hulls.h"
#include "fakes/round_effects_fake.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "hull_world.h"
#include "mk3di/model_write.h"
#include "mkterrain/terrain_write.h"
#include "render/render.h"
#include "session/session.h"
#include "sound/sndtrig_game.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_maps.h"
#include "testkit/scratch.h"
#include "world/action.h"

namespace {

constexpr int32_t U = kFixOne;
int32_t units(double v) { return static_cast<int32_t>(std::lround(v * U)); }
double asUnits(int32_t v) { return static_cast<double>(v) / U; }

// A tent: a cloth box two units deep whose faces rounds pass on the way
// out; a house of walls with a glass pane (its part 1) a sixteenth of a unit
// before its front wall.
constexpr const char* kTent = "hullbox min=-1,-2,0 max=1,2,3 flags=0x800 surface=16\n";
constexpr const char* kHouse =
    "collision parts=2\n"
    "hullbox min=0,-5,0 max=10,5,6\n"
    "hullvertex -0.0625 -1 0.5 part=1\nhullvertex -0.0625 1 0.5 part=1\n"
    "hullvertex -0.0625 1 2.5 part=1\nhullvertex -0.0625 -1 2.5 part=1\n"
    "hullnormal -1 0 0 part=1\n"
    "hullface 0 1 2 normal=0 surface=15 part=1\nhullface 0 2 3 normal=0 surface=15 part=1\n";

enum : int32_t { kRifle = 1, kLauncher = 2 };  // weapon types
enum : int32_t { kRifleRound = 0, kGrenade = 1 };  // ammunition

struct Authority {
    const char* name;
    int32_t multiplayer, host;
};

class RoundScenarioTest : public HullWorldTest, public ::testing::WithParamInterface<Authority> {
protected:
    void SetUp() override {
        HullWorldTest::SetUp();
        folder = std::make_unique<ScratchFolder>("round_scenario");
        round_ResetAll();
        round_ResetEffectsFake();
        round_UseMaterialEffects();
        mp_IsMultiplayer = GetParam().multiplayer;
        mp_IsHost = GetParam().host;
        LoadTerrain();
        if (HasFatalFailure()) return;
        // The water fills the ramp's low columns and stays below the flat
        // quadrant where the scene stands.
        ground = polytrn_GetHeight(units(150), units(-100));
        shore = polytrn_GetHeight(units(2), units(-768));
        ASSERT_LT(shore + units(3), ground);
        env_WaterLevel = shore + units(2.5);
        Definitions();
        Scene();
    }
    void TearDown() override {
        gpm_UnloadAll();
        ammo_Defs = nullptr;
        ammo_Count = 0;
        env_WaterLevel = 0;
        round_ResetAll();
        for (EffectRow& r : ammo_DefaultRows) r = EffectRow{};
        round_ResetEffectsFake();
        mp_IsMultiplayer = 0;
        mp_IsHost = 1;
        for (int32_t w : {kRifle, kLauncher}) wpn_Types[w].actions[kWeaponStateFire] = nullptr;
        folder.reset();
        HullWorldTest::TearDown();
    }

    void LoadTerrain() {
        TerrainSet set;
        ASSERT_TRUE(terrain_MakeSet(1, "default", &set));
        for (const auto& [name, bytes] : set) WriteFile(name, bytes);
        polytrn_ReadTerrainFile("sample", "sample", nullptr);
        polytrn_TakeConfig(&polytrn_Read.config);
        polytrn_LoadHeightMap();
        ASSERT_NE(polytrn_Maps.heights, nullptr);
        ASSERT_EQ(polytrn_BuildBounds(), 0);
    }
    static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static ModelRecord* Model(const char* name, const char* description) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(modelwrite_Build(description, &bytes), "");
        WriteFile(std::string(name) + ".3DI", bytes);
        int32_t isNew = 0;
        ModelHandle h = gpm_LoadModel(name, &isNew);
        EXPECT_NE(h, nullptr) << name;
        return h != nullptr ? gpm_RecordOf(h) : nullptr;
    }

    void Definitions() {
        while (itemdef_Count < 5) item_NewDef();
        const struct {
            int32_t index, kind;
            const char* render;
            int16_t hitPoints;
        } defs[] = {{1, ITEMDEF_KIND_OBJECT, "gnrc", 100},
                    {2, ITEMDEF_KIND_BUILDING, "bldg", 500},
                    {3, ITEMDEF_KIND_PERSON, "gnrc", 100},
                    {4, ITEMDEF_KIND_PERSON, "gnrc", 100}};
        for (const auto& d : defs) {
            ItemDef* def = item_GetDef(d.index);
            def->kind = d.kind;
            std::memcpy(def->render_function, d.render, 4);
            def->hitPoints = d.hitPoints;
        }
        ammo[kRifleRound].velocity = 900;  // units a second
        ammo[kRifleRound].bullet_mass = U / 10;
        ammo[kRifleRound].impact_damage = 25;
        ammo[kRifleRound].impact_AI_damage = 5;
        ammo[kGrenade].velocity = 124;  // two units a step
        ammo[kGrenade].flags = kRoundM406he;
        ammo[kGrenade].kztype = 3;
        ammo[kGrenade].kz_damage = 40;
        ammo[kGrenade].arm_age = 4;
        for (AMMODEFS& a : ammo) {
            a.drag = U;
            a.max_age = 100;
        }
        ammo_Defs = ammo;
        ammo_Count = 2;
        const struct {
            int32_t index, round;
            const char* name;
            int32_t statid;
        } weapons[] = {{kRifle, kRifleRound, "rifle", 11}, {kLauncher, kGrenade, "launcher", 12}};
        for (const auto& w : weapons) {
            WeaponType& t = wpn_Types[w.index];
            std::strcpy(t.name, w.name);
            t.round_type = w.round;
            t.statid = w.statid;
            t.error_hip = t.error_up = 3 * U;  // spread the game's options leave off
            t.clipsize = kClip;
            t.clipslot = 0;
            // The fire state alone: the shot is all the scenario watches.
            ActionRecord& fire = fireActions[w.index];
            fire = ActionRecord{};
            fire.handler = wpn_std_fire;
            fire.anim = -1;
            fire.delay = 1;
            t.actions[kWeaponStateFire] = &fire;
        }
    }

    DCB* Place(DCB* d, int32_t def, ModelRecord* model, double x, double y, double radius) {
        d->defIndex = static_cast<uint32_t>(def);
        d->def = item_GetDef(def);
        d->model = model;
        d->pos = FixVec{units(x), units(y), ground};
        d->radius = units(radius);
        d->hitPoints = d->def->hitPoints;
        return d;
    }
    void Scene() {
        tent = Place(&dcb_Decorations[0], 1, Model("tent", kTent), 111, -100, 4);
        house = Place(&dcb_Decorations[1], 2, Model("house", kHouse), 140, -100, 12);
        dcb_DecorationCount = 2;
        player = Place(&dcb_People[0], 3, nullptr, 100, -100, 1);
        player->flags = DCB_PLAYER;
        player->team = 1;
        player->group = 1;
        player_LocalObject = player;
        // The soldier's head is its bone 14, 1.6 units up; the other bones
        // lie low and small.
        std::vector<TestBone> bones;
        for (int i = 0; i < 14; ++i) bones.push_back({0.0, 0.0, 0.05 * i, 0.05});
        bones.push_back({0.0, 0.0, 1.6, 0.3});
        skeleton = std::make_unique<BoneModel>(bones);
        soldier = Place(&dcb_People[1], 4, skeleton->record(), 100, -130, 2);
        soldier->team = 2;
        soldier->group = 2;
        dcb_PeopleCount = 2;
        sound_Listener.pos = FixVec{units(-900), units(-900), 0};
    }

    // The player's shot through its weapon's states: a loaded slot of the
    // weapon, the trigger pulled, stepped until the round leaves. The shot
    // leaves from the player's aim, so the player stands at eye height.
    void Fire(int32_t weapon, double x, double y, double eye, BinAngle yaw, BinAngle pitch) {
        player->pos = FixVec{units(x), units(y), polytrn_GetHeight(units(x), units(y)) + units(eye)};
        player->yaw = yaw;
        player->pitch = pitch;
        player->weaponIndex = weapon;
        wpnslots_InitSlot(&slot, &wpn_Types[weapon], dcb_MakeRef(player));
        slot.roundsInClip = kClip;
        player->weapon = &slot;
        ASSERT_EQ(wpn_PullTrigger(&slot), 1);
        for (int i = 0; i < 4 && slot.roundsInClip == kClip; ++i) wpn_StepSlot(&slot);
        ASSERT_EQ(slot.roundsInClip, kClip - 1);
        ASSERT_EQ(slot.requestedState, kWeaponStateRecoil);
    }
    static Round* LastRound() { return &round_GetRounds()[round_Pool.ring]; }
    static bool Live(const Round* r) { return round_Pool.active[r - round_GetRounds()] != 0; }
    // Steps until no round is left (at most the rounds' age).
    static void FlyOut() {
        for (int i = 0; i < 120; ++i) {
            bool any = false;
            for (int32_t k = 0; k < kRoundPool; ++k) any = any || round_Pool.active[k] != 0;
            if (!any) return;
            round_StepAll();
        }
    }
    bool Authoritative() const { return GetParam().multiplayer == 0 || GetParam().host != 0; }

    static constexpr int32_t kClip = 5;
    std::unique_ptr<ScratchFolder> folder;
    AMMODEFS ammo[2]{};
    ActionRecord fireActions[3]{};
    WeaponSlot slot{};
    std::unique_ptr<BoneModel> skeleton;
    int32_t ground = 0, shore = 0;
    DCB* tent = nullptr;
    DCB* house = nullptr;
    DCB* player = nullptr;
    DCB* soldier = nullptr;
};

constexpr BinAngle kYawPlusY = 0x40000000, kYawMinusY = static_cast<BinAngle>(0xC0000000);

TEST_P(RoundScenarioTest, ARifleRoundSlowsThroughTheTentBreaksTheWindowAndStops) {
    ASSERT_NO_FATAL_FAILURE(Fire(kRifle, 100, -100, 1.5, 0, 0));
    Round* r = LastRound();
    ASSERT_TRUE(Live(r));
    EXPECT_EQ(r->velocity.x, 951329);  // 900 units a second, no spread
    EXPECT_EQ(r->velocity.y, 0);
    round_StepAll();
    // Through the tent's cloth ten units ahead, out through its back.
    ASSERT_TRUE(Live(r));
    EXPECT_EQ(r->velocity.x, 856335);
    EXPECT_NEAR(asUnits(r->pos.x), 110.0, 0.05);
    round_StepAll();
    EXPECT_EQ(r->velocity.x, 856335);
    EXPECT_GT(r->pos.x, units(112));
    FlyOut();
    EXPECT_FALSE(Live(r));
    EXPECT_EQ(house->hiddenParts, 1u << 1);  // the pane is gone
    EXPECT_EQ(house->hitPoints, Authoritative() ? 475 : 500);  // the window's hit
    EXPECT_EQ(tent->hiddenParts, 0u);
    EXPECT_EQ(round_Impacts.count, 0);
    // The round stopped at the window, not inside the house.
    EXPECT_NEAR(asUnits(r->pos.x), 140.0 - 0.0625, 0.05);
    // The cloth and the glass each played their material's effect.
    std::vector<int32_t> effects;
    for (int32_t i = 0; i < round_EffectsFake.spawnCount; ++i) effects.push_back(round_EffectsFake.spawns[i].effect);
    EXPECT_EQ(effects, (std::vector<int32_t>{kRoundFakeEffectBase + 16 + 4, kRoundFakeEffectBase + 15 + 4}));
}

TEST_P(RoundScenarioTest, AHeadShotTakesTwiceTheImpactDamage) {
    ASSERT_NO_FATAL_FAILURE(Fire(kRifle, 100, -100, 1.6, kYawMinusY, 0));
    Round* r = LastRound();
    for (int i = 0; i < 10 && !(soldier->flags & 0x8000); ++i) round_StepAll();
    ASSERT_NE(soldier->flags & 0x8000, 0u);  // marked a head shot either way
    EXPECT_EQ(soldier->hitPoints, Authoritative() ? 50 : 100);
    EXPECT_EQ(round_GetHitInfo()->part, 14);
    EXPECT_EQ(round_GetHitInfo()->object, soldier);
    EXPECT_EQ(round_GetHitInfo()->damage, Authoritative() ? 50 : 0);
    EXPECT_EQ(soldier->lastHitBy, player);
    // Flesh slows the round, which flies on past the soldier.
    EXPECT_TRUE(Live(r));
    EXPECT_LT(-r->velocity.y, 951329 / 2);
    FlyOut();
    EXPECT_EQ(soldier->hitPoints, Authoritative() ? 50 : 100);
    EXPECT_EQ(round_Impacts.count, 0);
}

TEST_P(RoundScenarioTest, AnArmedGrenadeLeavesOneKillZoneWhereItLands) {
    ASSERT_NO_FATAL_FAILURE(Fire(kLauncher, 100, -100, 1.5, kYawPlusY, static_cast<BinAngle>(-0x02000000)));
    Round* r = LastRound();
    FixVec last = r->pos;
    int32_t steps = 0;
    while (Live(r) && steps < 100) {
        last = r->pos;
        round_StepAll();
        ++steps;
    }
    ASSERT_FALSE(Live(r));
    EXPECT_GT(steps, 4);  // armed before it landed
    ASSERT_EQ(round_Impacts.count, 1);
    const ImpactRecord& rec = round_Impacts.records[0];
    EXPECT_EQ(rec.kzType, 3);
    EXPECT_EQ(rec.ammo, kGrenade);
    EXPECT_EQ(rec.tag, 12);
    EXPECT_EQ(dcb_Resolve(rec.owner), player);
    EXPECT_EQ(dcb_Resolve(rec.object), nullptr);
    // On the ground ahead, within the last step.
    EXPECT_NEAR(asUnits(rec.pos.x), 100.0, 0.01);
    EXPECT_GT(rec.pos.y, last.y);
    EXPECT_LE(rec.pos.y, last.y + units(2.5));
    EXPECT_NEAR(asUnits(rec.pos.z), asUnits(polytrn_GetHeight(rec.pos.x, rec.pos.y)), 0.3);
}

TEST_P(RoundScenarioTest, AShotIntoTheWaterSplashes) {
    // From the shallows of the ramp, half a unit above the surface and
    // pitched down: the round meets the water in its first step, short of
    // the ground.
    ASSERT_NO_FATAL_FAILURE(Fire(kRifle, 2, -768, 3.0, kYawPlusY, static_cast<BinAngle>(-0x04000000)));
    Round* r = LastRound();
    round_StepAll();
    EXPECT_FALSE(Live(r));
    ASSERT_EQ(round_EffectsFake.spawnCount, 1);
    EXPECT_EQ(round_EffectsFake.spawns[0].effect, kRoundFakeEffectBase + 11);
    EXPECT_NEAR(asUnits(round_EffectsFake.spawns[0].pos.z), asUnits(env_WaterLevel), 0.1);
    EXPECT_GT(round_EffectsFake.spawns[0].pos.y, units(-768 + 4));
    EXPECT_EQ(round_Impacts.count, 0);
}

INSTANTIATE_TEST_SUITE_P(Authority, RoundScenarioTest,
                         ::testing::Values(Authority{"SinglePlayer", 0, 1}, Authority{"Host", 1, 1},
                                           Authority{"Client", 1, 0}),
                         [](const ::testing::TestParamInfo<Authority>& i) { return std::string(i.param.name); });

}  // namespace
